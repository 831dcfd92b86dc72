// The clipboard through data control: every selection that another program sets is read
// (with the same caps, deadlines and secret hint as on X11) and reported; ours is served
// as UTF-8 text; when the selection is cleared, our newest text is offered again.
#pragma once

#include "display/driver.h"
#include "display/wayland/event_loop.h"

#include <functional>
#include <memory>
#include <string>

struct wl_display;
struct wl_seat;
struct zwlr_data_control_manager_v1;

namespace win16::display::wayland {

class DataControlClipboard {
  public:
    using ChangedHandler = std::function<void(const ClipboardText&)>;

    // `changed` is called, from inside the loop's handlers and the display's dispatch,
    // for each change another program made, in order. The manager is bound at version
    // min(2, offered). Destroy this before the display is disconnected.
    DataControlClipboard(EventLoop& loop, wl_display* display,
                         zwlr_data_control_manager_v1* manager, wl_seat* seat,
                         ChangedHandler changed);
    ~DataControlClipboard();

    // Our content (ANSI, CR LF) becomes the selection.
    void Export(const std::string& ansiText);
    // A change of another program's is still being read.
    bool Reading() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace win16::display::wayland
