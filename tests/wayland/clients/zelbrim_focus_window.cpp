// Another program's window for the tests to come from and go back to: an xdg toplevel of
// one plain colour that says on standard output, a line at a time, when its keyboard focus
// comes ("enter") and goes ("leave"), and each key it receives ("key Return"), decoded
// through the keymap the compositor gave it.
//   zelbrim_focus_window [TITLE [RRGGBB]]
#include "xdg-shell-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Connects to the compositor, shows one maximized toplevel and prints keyboard events until it is
// told to close. The registry handler fills a Window with the bound globals, and that same Window
// is the data pointer of the handlers that need state. Painting is driven by configures:
// ToplevelConfigure stores the size, then SurfaceConfigure acknowledges and calls Paint, so
// nothing is drawn before the first configure. Keys go another way: Capabilities gets the
// keyboard, Keymap builds the xkb state, Modifiers keeps it current and KeyEvent reads names from
// it.
struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_buffer* buffer = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    uint32_t colour = 0xFF336699;
    int32_t width = 0, height = 0; // as the compositor configured it; 0 ours to choose
    bool closed = false;
};

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Into a pipe stdout is fully buffered, so without the flush a waiting reader would see no
    // line until the buffer filled or the program ended.
    std::fflush(stdout);
}

void BufferRelease(void*, wl_buffer* b) {
    // Each buffer is attached once, so its release by the compositor is the end of its use; Paint
    // makes a new one instead of reusing it.
    wl_buffer_destroy(b);
}
const wl_buffer_listener kBufferListener = {BufferRelease};

// A new buffer of the window's size in its one colour, attached and committed.
void Paint(Window& w) {
    // A configured 0 leaves the size to us: 320 by 240 gives a stride of 1280 and a buffer of
    // 307200 bytes.
    int32_t width = w.width > 0 ? w.width : 320, height = w.height > 0 ? w.height : 240;
    int32_t stride = width * 4;
    size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    int fd = memfd_create("zelbrim-focus-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::perror("zelbrim_focus_window: buffer");
        std::exit(1);
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        std::perror("zelbrim_focus_window: mmap");
        std::exit(1);
    }
    auto* p = static_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < size / 4; ++i)
        p[i] = w.colour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(w.shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, nullptr);
    wl_surface_attach(w.surface, buffer, 0, 0);
    wl_surface_damage(w.surface, 0, 0, width, height);
    wl_surface_commit(w.surface);
}

void Ping(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {Ping};

void SurfaceConfigure(void* data, xdg_surface* xdg, uint32_t serial) {
    auto& w = *static_cast<Window*>(data);
    // The ack must come before the commit in Paint, which is then the answer to this configure;
    // the size was stored already, as the toplevel's configure precedes this one.
    xdg_surface_ack_configure(xdg, serial);
    Paint(w);
}
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto& w = *static_cast<Window*>(data);
    w.width = width;
    w.height = height;
}
void ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<Window*>(data)->closed = true;
}
// Bound at version 1: no bounds or capabilities come.
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr,
                                                 nullptr};

void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& w = *static_cast<Window*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap =
                xkb_keymap_new_from_string(w.context, static_cast<const char*>(text),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            // A keymap that does not compile leaves the former keymap and state in use.
            if (keymap) {
                if (w.state)
                    xkb_state_unref(w.state);
                if (w.keymap)
                    xkb_keymap_unref(w.keymap);
                w.keymap = keymap;
                w.state = xkb_state_new(keymap);
            }
        }
    }
    // The descriptor is ours whatever the format, so it is closed on every path.
    close(fd);
}
void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    Say("enter");
}
void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    Say("leave");
}
void KeyEvent(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto& w = *static_cast<Window*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !w.state)
        return;
    char name[64];
    // Wayland sends evdev codes and xkb keycodes are 8 higher: Return is 28 on the wire, 36 in the
    // keymap. The state also holds the modifiers, so A with Shift is named "A", without it "a".
    xkb_keysym_get_name(xkb_state_key_get_one_sym(w.state, key + 8), name, sizeof name);
    Say(std::string("key ") + name);
}
void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
               uint32_t locked, uint32_t group) {
    auto& w = *static_cast<Window*>(data);
    // The group goes in as the locked layout, with the depressed and latched layouts 0, since the
    // event carries only one effective group.
    if (w.state)
        xkb_state_update_mask(w.state, depressed, latched, locked, 0, 0, group);
}
// Empty but needed: libwayland aborts on an event whose listener entry is null.
void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {Keymap,   Enter,     Leave,
                                                KeyEvent, Modifiers, RepeatInfo};

void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto& w = *static_cast<Window*>(data);
    // The headless seat has a keyboard only while a virtual one exists.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !w.keyboard) {
        w.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(w.keyboard, &kKeyboardListener, &w);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && w.keyboard) {
        wl_keyboard_release(w.keyboard);
        // Null again, so that the next keyboard the seat offers is fetched and sends its keymap
        // anew.
        w.keyboard = nullptr;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {Capabilities, SeatName};

void Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    auto& w = *static_cast<Window*>(data);
    if (!std::strcmp(iface, wl_compositor_interface.name)) {
        w.compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    } else if (!std::strcmp(iface, wl_shm_interface.name)) {
        w.shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    } else if (!std::strcmp(iface, wl_seat_interface.name) && !w.seat) {
        w.seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 5));
        wl_seat_add_listener(w.seat, &kSeatListener, &w);
    } else if (!std::strcmp(iface, xdg_wm_base_interface.name)) {
        w.shell = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(w.shell, &kShellListener, &w);
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

} // namespace

int main(int argc, char** argv) {
    Window w;
    const char* title = argc > 1 ? argv[1] : "focus window";
    // RRGGBB is read as hex: FF0000 becomes 0xFFFF0000, and text without hex digits gives 0, which
    // is black.
    if (argc > 2)
        w.colour = 0xFF000000u | static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16));
    wl_display* dpy = wl_display_connect(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "zelbrim_focus_window: no Wayland compositor\n");
        return 1;
    }
    w.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry* registry = wl_display_get_registry(dpy);
    wl_registry_add_listener(registry, &kRegistryListener, &w);
    // One roundtrip is enough for the globals, which are sent before its callback; the seat's
    // capabilities come later, in the loop below.
    wl_display_roundtrip(dpy);
    if (!w.compositor || !w.shm || !w.shell || !w.seat) {
        std::fprintf(stderr, "zelbrim_focus_window: the compositor lacks xdg-shell or a seat\n");
        return 1;
    }
    w.surface = wl_compositor_create_surface(w.compositor);
    w.xdg = xdg_wm_base_get_xdg_surface(w.shell, w.surface);
    xdg_surface_add_listener(w.xdg, &kSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdg);
    xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, title);
    xdg_toplevel_set_app_id(w.toplevel, "zelbrim-focus-window");
    // Over the whole screen where the compositor places windows itself (KWin); sway tiles it.
    xdg_toplevel_set_maximized(w.toplevel);
    // This first commit must carry no buffer: it asks for the first configure, and
    // SurfaceConfigure paints in reply.
    wl_surface_commit(w.surface);
    // Each turn also flushes queued requests, then blocks for events; it ends on close or when the
    // connection fails.
    while (!w.closed && wl_display_dispatch(dpy) >= 0) {
    }
    wl_display_disconnect(dpy);
    return 0;
}
