// A drag source for the drop tests: a window of its own, pressed by a virtual pointer of its
// own (KWin's fake input where there is none), drags a text/uri-list to a point of the screen
// and releases it there.
//
// usage: zelbrim_drag_source X Y LIST [stall|pad=BYTES]
// Serves LIST as text/uri-list; "pad=BYTES" adds that many bytes of comment lines and then
// the file /tmp/after padding. With "stall" it never writes, and holds the transfer open
// until the target stops reading (sway cancels a source that waits when another drag
// starts). Exits 0 when the target finished the drop, 2 when the drag was refused,
// cancelled or stalled, 1 on any other failure (told on stderr).
#include "fake-input-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One global holds all the state that the listeners and main share. The callbacks only record what
// the compositor said, and they run while Until or a roundtrip dispatches events; main then reads
// the flags to decide when to go on. The order is fixed: bind the globals, learn the output size,
// map a window, find it with the pointer, press, start the drag with that press's serial, move,
// release, then wait for the outcome. It is all one thread, so the flags need no lock.
struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_output* output = nullptr;
    xdg_wm_base* wm = nullptr;
    wl_data_device_manager* dnd = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;

    wl_surface* surface = nullptr;
    wl_pointer* pointer = nullptr;
    zwlr_virtual_pointer_v1* virtualPointer = nullptr;
    // The size is in pixels of the current mode until main divides it by the scale; from then on
    // it is in logical pixels.
    int outputWidth = 0, outputHeight = 0, outputScale = 1;
    bool configured = false;
    bool entered = false;
    uint32_t pressSerial = 0;
    bool pressed = false;

    std::string list;
    bool stall = false;
    // The write end of a transfer held open, or -1 while none is held.
    int stalled = -1;
    // served means that the list was asked for, not that it was all written: a stall and a broken
    // write set it too.
    bool served = false, finished = false, cancelled = false;
    bool cut = false; // the target stopped reading, or read and never finished
    bool accepted = false;
    // A counter rather than a clock: each virtual pointer event takes the next value, so
    // timestamps never repeat from one to the next.
    uint32_t time = 0;
};

Client c;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "zelbrim_drag_source: %s\n", what);
    std::exit(1);
}

// Dispatches events until `done` holds, for at most `ms`.
template <typename Done> bool Until(Done done, int ms = 5000) {
    // Fixed once, so a stream of unrelated events cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // Requests sit in a client buffer until flushed; sleeping on an unsent one would mean
        // waiting for an answer that cannot come.
        wl_display_flush(c.display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            return false;
        }
        // Non-zero means events are already queued. They are dispatched and `done` is tested again
        // before any sleep, as one of them may be the event awaited.
        if (wl_display_prepare_read(c.display) != 0) {
            wl_display_dispatch_pending(c.display);
            continue;
        }
        pollfd p{wl_display_get_fd(c.display), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0) {
            wl_display_read_events(c.display);
        } else {
            // A prepared read must end in either a read or a cancel, so a timeout has to withdraw
            // it here.
            wl_display_cancel_read(c.display);
        }
        // A failed read above also ends up here, since a display with a fatal error makes this
        // call return -1.
        if (wl_display_dispatch_pending(c.display) < 0) {
            Fail("lost the compositor");
        }
    }
    return true;
}

// Takes a point in logical pixels. The virtual pointer gets it as a share of the output's extent,
// so 640 of 1280 is the middle. The roundtrip lets the compositor handle each motion before the
// next is sent.
void MoveTo(int x, int y) {
    if (c.fake) {
        org_kde_kwin_fake_input_pointer_motion_absolute(c.fake, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        wl_display_roundtrip(c.display);
        return;
    }
    zwlr_virtual_pointer_v1_motion_absolute(
        c.virtualPointer, c.time++, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
        static_cast<uint32_t>(c.outputWidth), static_cast<uint32_t>(c.outputHeight));
    zwlr_virtual_pointer_v1_frame(c.virtualPointer);
    wl_display_roundtrip(c.display);
}

// Only flushes, as the callers wait for the effect themselves: main waits for `pressed` after the
// press and for the drop's outcome after the release.
void Button(bool down) {
    if (c.fake) {
        org_kde_kwin_fake_input_button(c.fake, BTN_LEFT,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_flush(c.display);
        return;
    }
    zwlr_virtual_pointer_v1_button(c.virtualPointer, c.time++, BTN_LEFT,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED
                                        : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(c.virtualPointer);
    wl_display_flush(c.display);
}

wl_buffer* WhiteBuffer(int width, int height) {
    // Four bytes a pixel: 1280 by 720 gives a stride of 5120 and a size of 3686400.
    int stride = width * 4, size = stride * height;
    int fd = memfd_create("drag-source", MFD_CLOEXEC);
    // A new memfd is empty; without the ftruncate, writing to the mapping would raise SIGBUS.
    if (fd < 0 || ftruncate(fd, size) != 0) {
        Fail("no shared memory");
    }
    void* pixels =
        mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        Fail("no shared memory");
    }
    std::memset(pixels, 0xff, static_cast<size_t>(size));
    // The pixels live in the memfd, not in this mapping, so the compositor still sees them through
    // its own descriptor.
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was queued, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void OnGlobal(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    // Binds the lower of the offered version and `max`: offered 6 with a `max` of 4 binds 4.
    // Asking for more than is offered is a protocol error.
    auto bind = [&](const wl_interface* i, uint32_t max) {
        return wl_registry_bind(r, name, i, version < max ? version : max);
    };
    if (!std::strcmp(iface, wl_compositor_interface.name)) {
        c.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (!std::strcmp(iface, wl_shm_interface.name)) {
        c.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (!std::strcmp(iface, wl_seat_interface.name) && !c.seat) {
        c.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    } else if (!std::strcmp(iface, wl_output_interface.name) && !c.output) {
        c.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    } else if (!std::strcmp(iface, xdg_wm_base_interface.name)) {
        c.wm = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    } else if (!std::strcmp(iface, wl_data_device_manager_interface.name)) {
        // Version 3 brought the drag actions and the finished event, which main relies on to tell
        // a completed drop.
        c.dnd = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
    } else if (!std::strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name)) {
        c.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (!std::strcmp(iface, org_kde_kwin_fake_input_interface.name)) {
        c.fake = static_cast<org_kde_kwin_fake_input*>(bind(&org_kde_kwin_fake_input_interface, 4));
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

void OnOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {}
void OnOutputMode(void*, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        c.outputWidth = w;
        c.outputHeight = h;
    }
}
void OnOutputDone(void*, wl_output*) {}
void OnOutputScale(void*, wl_output*, int32_t scale) {
    // main divides by this, so it must never be zero.
    c.outputScale = scale > 0 ? scale : 1;
}
void OnOutputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutput = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                    OnOutputScale,    OnOutputText, OnOutputText};

void OnPing(void*, xdg_wm_base* wm, uint32_t serial) {
    xdg_wm_base_pong(wm, serial);
}
const xdg_wm_base_listener kWm = {OnPing};

// The acknowledgement has to come before the commit that carries the first buffer, which is why
// main waits for `configured` before attaching one.
void OnSurfaceConfigure(void*, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    c.configured = true;
}
const xdg_surface_listener kXdgSurface = {OnSurfaceConfigure};
// The suggested size is ignored; the window is drawn as large as the output whatever tile it gets.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                         OnToplevelCapabilities};

void OnPointerEnter(void*, wl_pointer*, uint32_t, wl_surface* s, wl_fixed_t, wl_fixed_t) {
    c.entered = s == c.surface;
}
void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    c.entered = false;
}
void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
// Only a press is recorded: start_drag needs the serial of the press that is still held, and the
// release must not replace it.
void OnPointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        c.pressSerial = serial;
        c.pressed = true;
    }
}
void OnPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
// The seat is bound at version 5 at most, so this newer event does not arrive; it only fills its
// slot in the table.
void OnPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointer = {
    OnPointerEnter,        OnPointerLeave,       OnPointerMotion,     OnPointerButton,
    OnPointerAxis,         OnPointerFrame,       OnPointerAxisSource, OnPointerAxisStop,
    OnPointerAxisDiscrete, OnPointerAxisValue120};

void OnCapabilities(void*, wl_seat* seat, uint32_t caps) {
    // Capabilities can be announced again, and the pointer may appear only once the virtual one
    // exists, so it is taken the first time it shows up.
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c.pointer) {
        c.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.pointer, &kPointer, nullptr);
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {OnCapabilities, OnSeatName};

// Holds the latest answer, so it can fall back to false as the drag passes over other surfaces.
void OnTarget(void*, wl_data_source*, const char* mime) {
    // KWin names no type with an empty one, sway with none.
    c.accepted = mime != nullptr && *mime != '\0';
}
// Runs inside event dispatch and writes until the list is through, so no other event is handled
// meanwhile. With a stall it keeps the descriptor and writes nothing, and main watches that
// descriptor for the reader leaving.
void OnSend(void*, wl_data_source*, const char*, int32_t fd) {
    if (c.stall) {
        c.stalled = fd;
        c.served = true;
        return;
    }
    const char* p = c.list.data();
    size_t left = c.list.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        // With SIGPIPE ignored, a reader that has gone shows up here as a failed write.
        if (n <= 0) {
            c.cut = true;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The reader sees the end of the list only when the write end is closed.
    close(fd);
    c.served = true;
}
void OnCancelled(void*, wl_data_source*) {
    c.cancelled = true;
}
void OnDropPerformed(void*, wl_data_source*) {}
void OnFinished(void*, wl_data_source*) {
    c.finished = true;
}
void OnAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSource = {OnTarget,        OnSend,     OnCancelled,
                                         OnDropPerformed, OnFinished, OnAction};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        Fail("usage: zelbrim_drag_source X Y LIST [stall|pad=BYTES]");
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    c.list = argv[3];
    c.stall = argc == 5 && !std::strcmp(argv[4], "stall");
    if (argc == 5 && !std::strncmp(argv[4], "pad=", 4)) {
        // Whole lines of 48 bytes are added until the target length is reached, so the padding can
        // run over: pad=100 adds three lines, 144 bytes.
        size_t end = c.list.size() + std::strtoul(argv[4] + 4, nullptr, 10);
        while (c.list.size() < end) {
            c.list += "# a comment line that only makes the list long\r\n";
        }
        c.list += "file:///tmp/after%20padding\r\n";
    }
    signal(SIGPIPE, SIG_IGN); // a target that stops reading is no crash
    c.display = wl_display_connect(nullptr);
    if (!c.display) {
        Fail("no compositor");
    }
    wl_registry_add_listener(wl_display_get_registry(c.display), &kRegistry, nullptr);
    // The registry's globals are all announced before this roundtrip returns, so a null pointer
    // after it means that one is absent.
    wl_display_roundtrip(c.display);
    if (!c.compositor || !c.shm || !c.seat || !c.output || !c.wm || !c.dnd ||
        (!c.pointers && !c.fake)) {
        Fail("a global is missing");
    }
    wl_output_add_listener(c.output, &kOutput, nullptr);
    wl_seat_add_listener(c.seat, &kSeat, nullptr);
    xdg_wm_base_add_listener(c.wm, &kWm, nullptr);
    if (c.pointers)
        c.virtualPointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointers, c.seat);
    else
        org_kde_kwin_fake_input_authenticate(c.fake, "zelbrim tests", "drag for tests");
    wl_data_device* device = wl_data_device_manager_get_data_device(c.dnd, c.seat);
    // Brings the first events of the objects just bound: the output's mode and scale, and the
    // seat's capabilities.
    wl_display_roundtrip(c.display);
    // The pointer's extent is the layout's, in logical pixels.
    c.outputWidth /= c.outputScale;
    // A mode of 2560 by 1440 at scale 2 becomes 1280 by 720.
    c.outputHeight /= c.outputScale;
    if (c.outputWidth <= 0 || c.outputHeight <= 0) {
        Fail("no output size");
    }

    c.surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* xs = xdg_wm_base_get_xdg_surface(c.wm, c.surface);
    xdg_surface_add_listener(xs, &kXdgSurface, nullptr);
    xdg_toplevel* top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &kToplevel, nullptr);
    xdg_toplevel_set_title(top, "zelbrim drag source");
    // A commit without a buffer asks for the first configure; attaching one earlier is a protocol
    // error.
    wl_surface_commit(c.surface);
    if (!Until([] { return c.configured; })) {
        Fail("the window was not configured");
    }
    // Larger than any tile, so all of the tile is ours.
    wl_surface_attach(c.surface, WhiteBuffer(c.outputWidth, c.outputHeight), 0, 0);
    wl_surface_commit(c.surface);
    wl_display_roundtrip(c.display);

    // The window's tile is the compositor's choice: look for it, from the right, where
    // sway puts a new tile.
    int fromX = 0, fromY = 0;
    // Walks a grid of five by five points, right to left and then down, clear of the edges. On
    // 1200 by 600 it starts at (1000, 100), ends the first row at (200, 100) and goes on at (1000,
    // 200). The point that hits stays in fromX and fromY as the start of the drag.
    for (int i = 0; i < 25 && !c.entered; ++i) {
        fromX = c.outputWidth * (5 - i % 5) / 6;
        fromY = c.outputHeight * (1 + i / 5) / 6;
        MoveTo(fromX, fromY);
        Until([] { return c.entered; }, 300);
    }
    if (!c.entered) {
        Fail("the pointer never entered the window");
    }
    Button(true);
    if (!Until([] { return c.pressed; })) {
        Fail("the press did not arrive");
    }

    wl_data_source* source = wl_data_device_manager_create_data_source(c.dnd);
    wl_data_source_add_listener(source, &kSource, nullptr);
    wl_data_source_offer(source, "text/uri-list");
    wl_data_source_set_actions(source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    // The type and the actions must be set before this request. The serial ties the drag to the
    // button still held down; the null is the drag icon, which is left out.
    wl_data_device_start_drag(device, source, c.surface, nullptr, c.pressSerial);
    wl_display_roundtrip(c.display);

    // In steps, as a hand moves, so the target sees an enter and motions.
    for (int i = 1; i <= 8; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: from 1000 to
        // 200, the first step is 900 and the eighth 200.
        MoveTo(fromX + (x - fromX) * i / 8, fromY + (y - fromY) * i / 8);
    }
    // The result is ignored on purpose: a target that accepts nothing within five seconds still
    // gets the release, and the outcome is read from what follows.
    Until([] { return c.accepted; });
    Button(false);
    if (!Until([] { return c.finished || c.cancelled || c.served; }, 20000)) {
        Fail("the drop was neither finished nor cancelled");
    }
    // KWin tells a source nothing when the target refuses what it read: a target that takes
    // the list finishes within milliseconds.
    bool told = c.stalled >= 0 || Until([] { return c.finished || c.cancelled; });
    // Here `told` is false only when the list was asked for and neither a finish nor a cancel came
    // within five seconds more.
    c.cut = c.cut || !told;
    if (c.stalled >= 0) {
        pollfd p{c.stalled, 0, 0}; // a write end hears POLLERR once the reader is gone
        // POLLERR is reported even though no events are requested, so a result of 1 means that the
        // reader closed its end; after 30 seconds the wait counts as a failure.
        if (poll(&p, 1, 30000) != 1) {
            Fail("the target kept the stalled transfer open");
        }
        std::fprintf(stderr, "zelbrim_drag_source: stalled until the target gave up\n");
        return 2;
    }
    // sway tells a finished source that it is cancelled as well, right after.
    if (!c.finished) {
        // The order of the tests matters: a cut transfer has also been served, so `cut` is looked
        // at first.
        std::fprintf(stderr, "zelbrim_drag_source: %s\n",
                     c.cut      ? "the target refused the list it read"
                     : c.served ? "cancelled (list sent)"
                                : "cancelled (list not asked for)");
        return 2;
    }
    return 0;
}
