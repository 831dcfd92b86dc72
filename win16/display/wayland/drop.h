// File drops through the core drag and drop (wl_data_device): a text/uri-list dropped on a
// surface that accepts files becomes the native paths of the files it names.
#pragma once

#include "display/driver.h"
#include "display/wayland/event_loop.h"
#include "display/wayland/scale.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_display;
struct wl_seat;
struct wl_surface;
struct wl_data_device_manager;

namespace win16::display::wayland {

class DropTarget {
  public:
    // A surface of ours that takes files, where its top-left corner is on the screen, and
    // the scale its logical pixels have (scale.h).
    struct Site {
        SurfaceId id = 0;
        int left = 0, top = 0;
        int scale = kScaleUnit;
    };
    struct Hooks {
        // The site of a wl_surface, when it is ours and accepts files now.
        std::function<std::optional<Site>(wl_surface*)> accepting;
        // Files dropped at a screen point.
        std::function<void(SurfaceId, int x, int y, const std::vector<std::string>&)> dropped;
    };

    DropTarget(EventLoop& loop, wl_display* display, wl_data_device_manager* manager, wl_seat* seat,
               Hooks hooks);
    ~DropTarget();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace win16::display::wayland
