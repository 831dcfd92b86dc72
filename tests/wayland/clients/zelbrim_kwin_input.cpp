// The tests' keyboard and mouse on KWin, which offers no virtual keyboard or pointer but its
// own fake input: the same lines on standard input as zelbrim_input reads on sway (see
// input_lines.h). KWin hears evdev codes through its own keymap, which kwin-headless pins to
// "us", and keeps the modifiers itself.
#include "fake-input-client.h"
#include "input_lines.h"
#include "xdg-output-unstable-v1-client.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Globals {
    wl_output* output = nullptr;
    zxdg_output_manager_v1* outputs = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;
    input_lines::OutputSize size;
    int32_t x = 0, y = 0, logicalWidth = 0, logicalHeight = 0; // where it is in KWin's space
};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* g = static_cast<Globals*>(data);
    g->x = x;
    g->y = y;
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
    auto* g = static_cast<Globals*>(data);
    g->logicalWidth = w;
    g->logicalHeight = h;
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {LogicalPosition, LogicalSize, XdgOutputDone,
                                                    XdgOutputName, XdgOutputDescription};

void Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (!std::strcmp(iface, wl_output_interface.name) && !g->output) {
        g->output = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 2));
        wl_output_add_listener(g->output, &input_lines::kOutputListener, &g->size);
    } else if (!std::strcmp(iface, zxdg_output_manager_v1_interface.name)) {
        g->outputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(r, name, &zxdg_output_manager_v1_interface, 2));
    } else if (!std::strcmp(iface, org_kde_kwin_fake_input_interface.name) && version >= 4) {
        // Version 4 brings the keyboard.
        g->fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 4));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

class FakeInput : public input_lines::Devices {
  public:
    explicit FakeInput(Globals& g) : g_(g) {}

    void Key(uint32_t code, bool down) override {
        org_kde_kwin_fake_input_keyboard_key(
            g_.fake, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    void Modifiers(xkb_state*) override {}

    // The pixels are the output's; KWin places the pointer in its logical space, which a
    // fractional or integer scale makes smaller.
    std::string MoveTo(int x, int y) override {
        if (g_.size.width <= 0 || g_.size.height <= 0 || g_.logicalWidth <= 0 ||
            g_.logicalHeight <= 0)
            return "no output size";
        double lx = g_.x + static_cast<double>(x) * g_.logicalWidth / g_.size.width;
        double ly = g_.y + static_cast<double>(y) * g_.logicalHeight / g_.size.height;
        org_kde_kwin_fake_input_pointer_motion_absolute(g_.fake, wl_fixed_from_double(lx),
                                                        wl_fixed_from_double(ly));
        return "";
    }
    void Button(uint32_t button, bool down) override {
        org_kde_kwin_fake_input_button(g_.fake, button,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
    }
    // KWin passes the distance on; 15 is what one notch of a mouse wheel moves.
    void Wheel(int notches) override {
        org_kde_kwin_fake_input_axis(g_.fake, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_int(15 * notches));
    }

  private:
    Globals& g_;
};

} // namespace

int main() {
    wl_display* dpy = wl_display_connect(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "zelbrim_kwin_input: no Wayland compositor\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(dpy);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(dpy);
    if (!g.fake || !g.output || !g.outputs) {
        std::fprintf(stderr, "zelbrim_kwin_input: the compositor offers no fake input version 4 "
                             "(KWin with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1) or no output\n");
        return 1;
    }
    zxdg_output_v1* logical = zxdg_output_manager_v1_get_xdg_output(g.outputs, g.output);
    zxdg_output_v1_add_listener(logical, &kXdgOutputListener, &g);
    org_kde_kwin_fake_input_authenticate(g.fake, "zelbrim tests", "input for tests");
    wl_display_roundtrip(dpy);

    FakeInput devices(g);
    input_lines::Lines lines(dpy, devices);
    if (!lines.Open()) {
        std::fprintf(stderr, "zelbrim_kwin_input: no us keymap (xkb-data missing?)\n");
        return 1;
    }
    if (!lines.Serve())
        return 1;
    // KWin takes the fake devices off the seat when the client goes.
    org_kde_kwin_fake_input_destroy(g.fake);
    zxdg_output_v1_destroy(logical);
    zxdg_output_manager_v1_destroy(g.outputs);
    wl_output_destroy(g.output);
    wl_registry_destroy(registry);
    wl_display_disconnect(dpy);
    return 0;
}
