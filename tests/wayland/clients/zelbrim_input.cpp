// The tests' keyboard and mouse on sway: one virtual keyboard and one virtual pointer, kept for
// the client's whole life, driven by the lines of input_lines.h on standard input.
// A keyboard made per call (as wtype does) loses presses and re-sends its keymap: this one
// uploads the "us" keymap once and finds every key in it.
#include "input_lines.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Makes one virtual keyboard and one virtual pointer on the first seat and turns calls of the
// input_lines::Devices interface into protocol requests. The registry handler fills Globals, whose
// output size scales pointer moves. main then passes a VirtualDevices to input_lines::Lines,
// uploads the keymap that Lines opened through VirtualDevices::Open, and only then lets Serve run,
// because the key and pointer methods use objects which Open creates. The devices are destroyed
// and the requests flushed while the display is still connected.
struct Globals {
    wl_seat* seat = nullptr;
    wl_output* output = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    // Filled through the output's listener; MoveTo refuses to move while either side is not
    // positive.
    input_lines::OutputSize size;
};

void Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (!std::strcmp(iface, wl_seat_interface.name) && !g->seat) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    } else if (!std::strcmp(iface, wl_output_interface.name) && !g->output) {
        g->output = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 2));
        wl_output_add_listener(g->output, &input_lines::kOutputListener, &g->size);
    } else if (!std::strcmp(iface, zwp_virtual_keyboard_manager_v1_interface.name)) {
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (!std::strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name)) {
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

uint32_t Now() {
    using namespace std::chrono;
    // Milliseconds of a steady clock, cut to the protocol's 32 bits: the value wraps after about
    // 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class VirtualDevices : public input_lines::Devices {
  public:
    VirtualDevices(wl_display* dpy, Globals& g) : dpy_(dpy), g_(g) {}
    ~VirtualDevices() override {
        // The compositor takes the devices off the seat at once, not when it notices the end.
        if (keyboard_)
            zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointer_)
            zwlr_virtual_pointer_v1_destroy(pointer_);
        // Destroying only queues the requests; the flush sends them before main disconnects.
        wl_display_flush(dpy_);
    }
    VirtualDevices(const VirtualDevices&) = delete;
    VirtualDevices& operator=(const VirtualDevices&) = delete;

    // The keyboard, given `keymap`, and the pointer; empty, or why they cannot be had.
    std::string Open(xkb_keymap* keymap) {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        // The terminating zero is handed over too, so the size counts it.
        size_t size = std::strlen(text) + 1;
        int fd = memfd_create("zelbrim-input-keymap", MFD_CLOEXEC);
        // A short write counts as failure, as a cut-off keymap would not compile.
        bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
        std::free(text);
        if (!written) {
            if (fd >= 0)
                close(fd);
            return "cannot hand the keymap over";
        }
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_.keyboards, g_.seat);
        // The keymap has to be there before the first key: the protocol makes a key without one an
        // error.
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(size));
        close(fd);
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_.pointers, g_.seat);
        // The roundtrip returns once the compositor has handled both devices; a protocol error
        // from them shows up here as a failure.
        return wl_display_roundtrip(dpy_) >= 0 ? "" : "lost the compositor";
    }

    void Key(uint32_t code, bool down) override {
        // The code goes out unchanged, as an evdev number without xkb's offset of 8.
        zwp_virtual_keyboard_v1_key(keyboard_, Now(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // A virtual keyboard's modifiers are what its client says they are.
    void Modifiers(xkb_state* state) override {
        zwp_virtual_keyboard_v1_modifiers(
            keyboard_, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    }
    std::string MoveTo(int x, int y) override {
        if (g_.size.width <= 0 || g_.size.height <= 0)
            return "no output size";
        // The size goes along as the extent of x and y: 960, 540 in 1920 by 1080 is the middle.
        // Both are cast to unsigned, so they must not be negative.
        zwlr_virtual_pointer_v1_motion_absolute(
            pointer_, Now(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
            static_cast<uint32_t>(g_.size.width), static_cast<uint32_t>(g_.size.height));
        zwlr_virtual_pointer_v1_frame(pointer_);
        return "";
    }
    void Button(uint32_t button, bool down) override {
        zwlr_virtual_pointer_v1_button(pointer_, Now(), button,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
    // 15 is what one notch of a mouse wheel moves.
    void Wheel(int notches) override {
        zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        // Distance and notch count travel together: 2 notches give 30, which is 7680 in
        // wl_fixed_t's 1/256 steps, and the count 2. The frame joins them with the wheel source.
        zwlr_virtual_pointer_v1_axis_discrete(pointer_, Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(15 * notches), notches);
        zwlr_virtual_pointer_v1_frame(pointer_);
    }

  private:
    wl_display* dpy_;
    // A reference, so a size that arrives after construction is seen.
    Globals& g_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

} // namespace

int main() {
    wl_display* dpy = wl_display_connect(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "zelbrim_input: no Wayland compositor\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(dpy);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(dpy);
    // The first roundtrip brings the globals and binds them; the second brings the events of the
    // bound output, from which the size is taken.
    wl_display_roundtrip(dpy);
    // A missing output is let through here; it shows only when MoveTo finds no size.
    if (!g.seat || !g.keyboards || !g.pointers) {
        std::fprintf(stderr,
                     "zelbrim_input: the compositor offers no virtual keyboard or pointer\n");
        return 1;
    }
    bool served = false;
    {
        // Both objects end with this block, before the disconnect, since the destructor still
        // sends on dpy; lines, made last, goes first.
        VirtualDevices devices(dpy, g);
        input_lines::Lines lines(dpy, devices);
        xkb_keymap* keymap = lines.Open();
        if (!keymap) {
            std::fprintf(stderr, "zelbrim_input: no us keymap (xkb-data missing?)\n");
            return 1;
        }
        std::string why = devices.Open(keymap);
        if (!why.empty()) {
            std::fprintf(stderr, "zelbrim_input: %s\n", why.c_str());
            return 1;
        }
        served = lines.Serve();
    }
    wl_display_disconnect(dpy);
    return served ? 0 : 1;
}
