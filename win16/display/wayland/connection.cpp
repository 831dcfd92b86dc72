// The connection to the compositor: its globals, the outputs, the loop, the clock and the
// signals and the lost connection that end the session.
#include "display/bridge.h"
#include "display/wayland/wayland.h"
#include "display/wayland/wayland_driver.h"

#include "viewporter-client.h"
#include "wlr-data-control-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace win16::display::wayland {

namespace {

WaylandDriver* Self(void* data) {
    return static_cast<WaylandDriver*>(data);
}

const wl_registry_listener kRegistry = {
    [](void* d, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
        Self(d)->Global(r, name, iface, version);
    },
    [](void* d, wl_registry*, uint32_t name) { Self(d)->GlobalRemoved(name); },
};

const wl_output_listener kOutput = {
    [](void* d, wl_output* o, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t transform) {
        if (auto* out = Self(d)->OutputOf(o)) {
            // A quarter turn either way: the mode's width is the screen's height.
            out->turned = transform & 1;
        }
    },
    [](void* d, wl_output* o, uint32_t flags, int32_t w, int32_t h, int32_t) {
        auto* out = Self(d)->OutputOf(o);
        if (out && (flags & WL_OUTPUT_MODE_CURRENT)) {
            out->modeW = w;
            out->modeH = h;
        }
    },
    [](void*, wl_output*) {},
    [](void* d, wl_output* o, int32_t factor) {
        if (auto* out = Self(d)->OutputOf(o)) {
            out->scale = std::clamp(factor, 1, 5);
        }
    },
    nullptr, // name and description: not in the version we bind
    nullptr,
};

// Only the logical size matters: the output's device pixels over it are its scale.
const zxdg_output_v1_listener kXdgOutput = {
    [](void*, zxdg_output_v1*, int32_t, int32_t) {},
    [](void* d, zxdg_output_v1* o, int32_t w, int32_t) {
        if (auto* out = Self(d)->OutputOf(o)) {
            out->logicalW = w;
        }
    },
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

const xdg_wm_base_listener kWmBase = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

} // namespace

std::unique_ptr<Driver> Open(std::string* error, const std::string& launchId) {
    (void)launchId; // layer surfaces take the keyboard without an activation token
    auto fail = [&](const std::string& why) -> std::unique_ptr<Driver> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        return fail("WAYLAND_DISPLAY is not set");
    }
    // libwayland would say this on standard error itself, also when the start goes on to X11.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (name[0] != '/' && (!runtime || !*runtime)) {
        return fail("XDG_RUNTIME_DIR is not set");
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return fail(std::string("cannot connect to the Wayland compositor \"") + name + "\"");
    }
    wl_registry* registry = wl_display_get_registry(display);
    auto driver = std::make_unique<WaylandDriver>(display, registry);
    // Globals, then the events of the outputs and the seat bound in answer to them.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        return fail(std::string("the Wayland compositor \"") + name + "\" closed the connection");
    }
    if (!driver->HasBasics()) {
        return fail("the compositor offers no shared memory, surfaces or seat");
    }
    if (!driver->HasLayerShell()) {
        return fail("the compositor offers no layer shell");
    }
    if (!driver->HasDataControl()) {
        return fail("the compositor offers no data control");
    }
    driver->Start();
    return driver;
}

WaylandDriver::WaylandDriver(wl_display* display, wl_registry* registry)
    : display_(display), registry_(registry) {
    wl_registry_add_listener(registry_, &kRegistry, this);
}

void WaylandDriver::Global(wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
    auto bind = [&](const wl_interface* i, uint32_t most) {
        return wl_registry_bind(r, name, i, std::min(version, most));
    };
    std::string_view is = iface;
    if (is == wl_compositor_interface.name) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (is == wl_shm_interface.name) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is == wl_seat_interface.name && !seat_) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        static const wl_seat_listener seat = {
            [](void* d, wl_seat*, uint32_t caps) { Self(d)->SeatCapabilities(caps); },
            [](void*, wl_seat*, const char*) {},
        };
        wl_seat_add_listener(seat_, &seat, this);
    } else if (is == wl_output_interface.name) {
        Output out;
        out.name = name;
        out.output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        wl_output_add_listener(out.output, &kOutput, this);
        outputs_.push_back(out);
        DescribeOutput(outputs_.back());
    } else if (is == zwlr_layer_shell_v1_interface.name) {
        layerShellVersion_ = std::min(version, 4u);
        layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (is == xdg_wm_base_interface.name) {
        wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
    } else if (is == zwlr_data_control_manager_v1_interface.name) {
        dataControl_ = static_cast<zwlr_data_control_manager_v1*>(
            bind(&zwlr_data_control_manager_v1_interface, 2));
    } else if (is == wp_viewporter_interface.name) {
        viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is == zxdg_output_manager_v1_interface.name) {
        xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        for (Output& out : outputs_) {
            DescribeOutput(out);
        }
    } else if (is == wl_data_device_manager_interface.name) {
        dataDeviceManager_ =
            static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
    }
}

void WaylandDriver::GlobalRemoved(uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        if (it->name == name) {
            if (it->xdgOutput) {
                zxdg_output_v1_destroy(it->xdgOutput);
            }
            wl_output_destroy(it->output);
            outputs_.erase(it);
            return;
        }
    }
}

WaylandDriver::Output* WaylandDriver::OutputOf(wl_output* o) {
    for (Output& out : outputs_) {
        if (out.output == o) {
            return &out;
        }
    }
    return nullptr;
}

WaylandDriver::Output* WaylandDriver::OutputOf(zxdg_output_v1* o) {
    for (Output& out : outputs_) {
        if (out.xdgOutput == o) {
            return &out;
        }
    }
    return nullptr;
}

// Asks for the output's logical size, once both it and the manager are known.
void WaylandDriver::DescribeOutput(Output& out) {
    if (xdgOutputs_ && !out.xdgOutput) {
        out.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, out.output);
        zxdg_output_v1_add_listener(out.xdgOutput, &kXdgOutput, this);
    }
}

void WaylandDriver::Start() {
    // The signals that end the session are read in the loop, as any other event.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        sigaddset(&set, sig);
    }
    if (sigprocmask(SIG_BLOCK, &set, nullptr) == 0) {
        signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (signalFd_ >= 0) {
            loop_.Watch(signalFd_, POLLIN, [this](short) { ReadSignals(); });
        }
    }
    // A write to a reader that went away must fail, not end the program.
    signal(SIGPIPE, SIG_IGN);

    LoadCursors();
    clipboard_ = std::make_unique<DataControlClipboard>(
        loop_, display_, dataControl_, seat_,
        [this](const ClipboardText& text) { Sink().ClipboardChanged(text); });
    if (dataDeviceManager_) {
        DropTarget::Hooks hooks;
        hooks.accepting = [this](wl_surface* s) -> std::optional<DropTarget::Site> {
            Surf* sf = Find(s);
            if (!sf || !sf->acceptFiles) {
                return std::nullopt;
            }
            return DropTarget::Site{sf->id, sf->rect.left, sf->rect.top, sf->scale};
        };
        hooks.dropped = [this](SurfaceId s, int x, int y, const std::vector<std::string>& paths) {
            Sink().FilesDropped(s, x, y, paths);
        };
        drop_ = std::make_unique<DropTarget>(loop_, display_, dataDeviceManager_, seat_,
                                             std::move(hooks));
    }
    peers_ = std::make_unique<PeerChannel>(
        loop_, [this](const std::string& cls, UINT msg, WPARAM wParam, DWORD lParam) {
            if (SurfaceId s = SurfaceOfClass(cls)) {
                Sink().ForeignMessage(s, msg, wParam, lParam);
            }
        });
    wl_display_flush(display_);
}

WaylandDriver::~WaylandDriver() {
    peers_.reset();
    drop_.reset();
    clipboard_.reset();
    keys_.reset();
    while (!surfs_.empty()) {
        DestroySurface(surfs_.begin()->first);
    }
    if (signalFd_ >= 0) {
        loop_.Unwatch(signalFd_);
        close(signalFd_);
    }
    DropBuffer(programCursor_);
    if (cursorSurface_) {
        wl_surface_destroy(cursorSurface_);
    }
    if (cursorTheme_) {
        wl_cursor_theme_destroy(cursorTheme_);
    }
    wl_display_disconnect(display_);
}

EventSink& WaylandDriver::Sink() {
    static NullSink none;
    ++delivered_;
    return sink_ ? *sink_ : none;
}

// The output our surfaces are placed on: the first the compositor named.
const WaylandDriver::Output* WaylandDriver::Primary() const {
    return outputs_.empty() ? nullptr : &outputs_.front();
}

// A buffer pixel is a device pixel at any scale through the viewporter; without it only
// at the output's whole-number scale, through the buffer scale.
int WaylandDriver::Scale() const {
    const Output* o = Primary();
    if (!o) {
        return kScaleUnit;
    }
    return viewporter_ ? ScaleOf(o->turned ? o->modeH : o->modeW, o->logicalW, o->scale)
                       : ScaleOf(0, 0, o->scale);
}

// Cursors have a whole-number buffer scale: the next one up.
int WaylandDriver::CursorScale() const {
    return (Scale() + kScaleUnit - 1) / kScaleUnit;
}

int WaylandDriver::ScreenWidth() {
    const Output* o = Primary();
    int w = o ? (o->turned ? o->modeH : o->modeW) : 0;
    return w > 0 ? w : 640;
}

int WaylandDriver::ScreenHeight() {
    const Output* o = Primary();
    int h = o ? (o->turned ? o->modeW : o->modeH) : 0;
    return h > 0 ? h : 480;
}

std::vector<ScreenRect> WaylandDriver::Monitors() {
    // Every surface goes on the primary output, so that is the screen.
    return {{0, 0, ScreenWidth(), ScreenHeight()}};
}

// A request to end is answered once what the compositor sent with it has been read.
void WaylandDriver::ReadSignals() {
    signalfd_siginfo info;
    bool any = false;
    while (read(signalFd_, &info, sizeof info) == sizeof info) {
        any = true;
    }
    if (any && !endAskedAt_) {
        endAskedAt_ = Now();
    }
}

// A clipboard change still being read gets a moment to finish, so that a text copied just
// before the request to end is saved with the rest; never longer, whatever other programs
// do meanwhile.
void WaylandDriver::CheckEnd() {
    if (!endAskedAt_) {
        return;
    }
    if (clipboard_->Reading() && Now() - *endAskedAt_ < kEndGraceMs) {
        if (!endTimer_) {
            endTimer_ = loop_.At(*endAskedAt_ + kEndGraceMs, [this] { endTimer_ = 0; });
        }
        return;
    }
    loop_.Cancel(endTimer_);
    endTimer_ = 0;
    endAskedAt_.reset();
    // Each request to end asks again: the program may have refused the last one.
    Sink().EndSession();
}

void WaylandDriver::ConnectionLost() {
    if (flushWaits_) {
        flushWaits_ = false;
        loop_.Unwatch(wl_display_get_fd(display_));
    }
    dead_ = true;
    DeliverEndSession();
}

// The compositor is gone: the session ends, once.
void WaylandDriver::DeliverEndSession() {
    if (!endDelivered_) {
        endDelivered_ = true;
        Sink().EndSession();
    }
}

// What the compositor sent, then what the focus came to in it.
void WaylandDriver::Dispatch() {
    if (wl_display_dispatch_pending(display_) < 0) {
        ConnectionLost();
        return;
    }
    SettleFocus();
    CheckEnd();
}

void WaylandDriver::Poll() {
    if (dead_) {
        loop_.RunOnce(Now(), -1, nullptr);
        DeliverEndSession();
        return;
    }
    Pump(Now());
}

// Waits for the compositor, the loop's files or its timers until the deadline, and
// dispatches what came. No read is held while the loop's handlers run: one of them may
// run a nested loop of the program's (a message box at the end of the session), which
// reads in turn. One thread reads, so nothing can reach the queue behind our back.
void WaylandDriver::Pump(std::optional<DWORD> deadline) {
    uint64_t before = delivered_;
    while (wl_display_prepare_read(display_) != 0) {
        Dispatch();
        if (dead_) {
            return;
        }
    }
    wl_display_cancel_read(display_);
    if (!Flush()) {
        ConnectionLost();
        return;
    }
    // What was queued already is for the program now: look at the rest without waiting.
    if (delivered_ != before) {
        deadline = Now();
    }
    bool error = false;
    bool readable = loop_.RunOnce(deadline, wl_display_get_fd(display_), &error);
    if (dead_) {
        return;
    }
    if ((readable || error) && wl_display_prepare_read(display_) == 0 &&
        wl_display_read_events(display_) < 0) {
        ConnectionLost();
        return;
    }
    Dispatch();
    if (!dead_ && !Flush()) {
        ConnectionLost();
    }
}

// Sends what is queued; what the socket does not take now goes once it can. False when the
// connection is broken.
bool WaylandDriver::Flush() {
    int fd = wl_display_get_fd(display_);
    if (wl_display_flush(display_) >= 0) {
        if (flushWaits_) {
            flushWaits_ = false;
            loop_.Unwatch(fd);
        }
        return true;
    }
    if (errno != EAGAIN) {
        return false;
    }
    if (!flushWaits_) {
        flushWaits_ = true;
        loop_.Watch(fd, POLLOUT, [this](short) {
            if (!Flush()) {
                ConnectionLost();
            }
        });
    }
    return true;
}

void WaylandDriver::Wait(std::optional<DWORD> deadline) {
    uint64_t before = delivered_;
    for (;;) {
        if (dead_) {
            Poll();
            if (delivered_ != before) {
                return;
            }
            // Nothing can arrive but a signal: never block for good, never spin.
            DWORD until = Now() + 100;
            if (deadline && static_cast<int32_t>(*deadline - until) < 0) {
                until = *deadline;
            }
            loop_.RunOnce(until, -1, nullptr);
            return;
        }
        Pump(deadline);
        if (delivered_ != before) {
            return;
        }
        if (deadline && static_cast<int32_t>(*deadline - Now()) <= 0) {
            return;
        }
    }
}

} // namespace win16::display::wayland
