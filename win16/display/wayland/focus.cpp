// The keyboard and the focus: keys go to the surface that has the keyboard; a window the
// program activates asks for it; giving it up lets the compositor focus its previous
// window, the one window of another program we can name. Other programs by class go
// through the peer socket.
#include "display/wayland/wayland_driver.h"

#include <strings.h>
#include <unistd.h>

namespace win16::display::wayland {

namespace {

WaylandDriver* Self(void* data) {
    return static_cast<WaylandDriver*>(data);
}

// How long an enter counts as the answer to our own request for the keyboard.
constexpr DWORD kAskedMs = 500;
// sway sends the leave and the enter of a click elsewhere within microseconds; they may
// still come in two reads.
constexpr DWORD kBackMs = 50;

const wl_keyboard_listener kKeyboard = {
    [](void* d, wl_keyboard*, uint32_t format, int fd, uint32_t size) {
        Self(d)->KeyboardKeymap(format, fd, size);
    },
    [](void* d, wl_keyboard*, uint32_t serial, wl_surface* s, wl_array*) {
        Self(d)->KeyboardEnter(serial, s);
    },
    [](void* d, wl_keyboard*, uint32_t, wl_surface* s) { Self(d)->KeyboardLeave(s); },
    [](void* d, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
        Self(d)->KeyboardKey(serial, key, state);
    },
    [](void* d, wl_keyboard*, uint32_t serial, uint32_t dep, uint32_t lat, uint32_t lock,
       uint32_t group) { Self(d)->KeyboardModifiers(serial, dep, lat, lock, group); },
    [](void* d, wl_keyboard*, int32_t rate, int32_t delay) {
        Self(d)->KeyboardRepeat(rate, delay);
    },
};

} // namespace

void WaylandDriver::KeyboardAdded() {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    if (!keys_) {
        keys_ =
            std::make_unique<Keyboard>(loop_, [this](UINT vk, bool down, const std::string& chars) {
                Sink().Key(keyboardOn_, vk, down, chars, Input());
            });
    }
}

void WaylandDriver::KeyboardRemoved() {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    if (keys_) {
        keys_->Leave();
    }
    // The keyboard went with its device (a test's virtual one): no loss of the focus.
    keyboardOn_ = 0;
}

void WaylandDriver::KeyboardKeymap(uint32_t format, int fd, uint32_t size) {
    if (keys_) {
        keys_->SetKeymap(format, fd, size);
    } else {
        close(fd);
    }
}

void WaylandDriver::KeyboardEnter(uint32_t, wl_surface* s) {
    Surf* sf = Find(s);
    SurfaceId id = sf ? sf->id : 0;
    focusEvents_ = true;
    bool asked = asked_ && static_cast<int32_t>(Now() - askedAt_) < static_cast<int32_t>(kAskedMs);
    if (id && id == leftFrom_ && !asked &&
        static_cast<int32_t>(Now() - leftAt_) < static_cast<int32_t>(kBackMs)) {
        leftAndBack_ = true;
    }
    if (id) {
        asked_ = false;
    }
    keyboardOn_ = id;
}

void WaylandDriver::KeyboardLeave(wl_surface* s) {
    Surf* sf = Find(s);
    focusEvents_ = true;
    // The surface may be gone already (a null one): it was the one that had the keyboard.
    leftFrom_ = sf ? sf->id : keyboardOn_;
    leftAt_ = Now();
    if (keys_) {
        keys_->Leave();
    }
    keyboardOn_ = 0;
}

void WaylandDriver::KeyboardKey(uint32_t serial, uint32_t key, uint32_t state) {
    bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (down) {
        inputSerial_ = serial;
    }
    if (keys_ && keyboardOn_) {
        keys_->Key(key, down);
    }
}

void WaylandDriver::KeyboardModifiers(uint32_t, uint32_t dep, uint32_t lat, uint32_t lock,
                                      uint32_t group) {
    if (keys_) {
        keys_->SetModifiers(dep, lat, lock, group);
    }
}

void WaylandDriver::KeyboardRepeat(int32_t rate, int32_t delay) {
    if (keys_) {
        keys_->SetRepeat(rate, delay);
    }
}

// After each dispatch: what the keyboard's comings and goings in it amount to. A leave and
// an enter between our own surfaces is a pass, no loss. A leave and, at once, an enter again
// on the same surface that we did not ask for is how sway tells that the user clicked
// another program's window while an on-demand layer surface kept the keyboard: the user
// went there, so the keyboard is given up for the compositor to hand it on.
void WaylandDriver::SettleFocus() {
    if (!focusEvents_) {
        return;
    }
    focusEvents_ = false;
    bool away = leftAndBack_;
    leftAndBack_ = false;
    if (away) {
        GiveUpKeyboard();
        if (focused_) {
            focused_ = 0;
            Sink().FocusChanged(0, kCompositorsWindow);
        }
        return;
    }
    SurfaceId now = keyboardOn_;
    if (Surf* sf = Get(now); sf && sf->params.kind == SurfaceKind::PopupMenu) {
        return; // a menu has the keyboard for its owner's window
    }
    if (now == focused_) {
        return;
    }
    if (!now && asked_ && static_cast<int32_t>(Now() - askedAt_) < static_cast<int32_t>(kAskedMs)) {
        // On its way between our own surfaces: a loss only if it arrives nowhere.
        loop_.Cancel(lossTimer_);
        lossTimer_ = loop_.At(askedAt_ + kAskedMs, [this] {
            lossTimer_ = 0;
            asked_ = false;
            if (!keyboardOn_ && focused_) {
                focused_ = 0;
                Sink().FocusChanged(0, kCompositorsWindow);
            }
        });
        return;
    }
    SurfaceId before = focused_;
    focused_ = now;
    if (!now) {
        Sink().FocusChanged(0, kCompositorsWindow);
    } else {
        Sink().FocusChanged(now, before ? 0 : kCompositorsWindow);
    }
}

// The window asks for the keyboard, every other one of ours lets it go.
void WaylandDriver::Activate(SurfaceId s) {
    Surf* sf = Get(s);
    if (!sf || dead_ || sf->params.kind != SurfaceKind::TopLevel) {
        return;
    }
    uint32_t mode = layerShellVersion_ >= 4
                        ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    if (keyboardOn_ != s) {
        asked_ = true;
        askedAt_ = Now();
        // Said again even when it is so: that takes the keyboard back on a mapped surface.
        sf->interactivity = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    }
    SetInteractivity(*sf, mode);
    // The others let it go once this one is mapped, so that the keyboard passes between ours
    // without a stop at another program's window.
    activating_ = sf->mapped ? 0 : s;
    if (sf->mapped) {
        ReleaseOthers(s);
    }
    wl_display_flush(display_);
}

void WaylandDriver::ReleaseOthers(SurfaceId s) {
    for (auto& [id, other] : surfs_) {
        if (id != s) {
            SetInteractivity(other, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        }
    }
}

// The surface that was activated before it was mapped is mapped now: it takes the
// keyboard from the one of ours that holds it.
void WaylandDriver::Mapped(Surf& sf) {
    if (activating_ != sf.id) {
        return;
    }
    activating_ = 0;
    uint32_t mode = sf.interactivity;
    sf.interactivity = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    SetInteractivity(sf, mode);
    ReleaseOthers(sf.id);
}

void WaylandDriver::GiveUpKeyboard() {
    for (auto& [id, sf] : surfs_) {
        SetInteractivity(sf, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    }
    asked_ = false;
    wl_display_flush(display_);
}

// A popup takes its grab when it is made, from the press or key that opened it (the
// compositor allows no grab later).
void WaylandDriver::GrabInput(SurfaceId, bool) {}

SurfaceId WaylandDriver::SurfaceOfClass(const std::string& className) {
    for (auto& [id, sf] : surfs_) {
        if (sf.params.kind == SurfaceKind::TopLevel &&
            strcasecmp(sf.params.className.c_str(), className.c_str()) == 0) {
            return id;
        }
    }
    return 0;
}

ForeignId WaylandDriver::FindForeign(const std::string& className) {
    return dead_ || className.empty() ? 0 : peers_->Find(className);
}

ForeignInfo WaylandDriver::QueryForeign(ForeignId w) {
    if (w == kCompositorsWindow) {
        ForeignInfo info;
        info.exists = info.visible = info.enabled = !dead_;
        return info;
    }
    return dead_ || !w ? ForeignInfo{} : peers_->Query(w);
}

bool WaylandDriver::ActivateForeign(ForeignId w) {
    if (dead_ || w != kCompositorsWindow) {
        return false;
    }
    GiveUpKeyboard();
    return true;
}

bool WaylandDriver::PostForeign(ForeignId w, UINT msg, WPARAM wParam, DWORD lParam) {
    if (dead_ || !w || w == kCompositorsWindow) {
        return false;
    }
    return peers_->Post(w, msg, wParam, lParam);
}

bool WaylandDriver::AnotherInstance() {
    return !dead_ && peers_->AnotherInstance();
}

void WaylandDriver::ClaimInstance(const std::string& className) {
    if (!dead_) {
        peers_->Claim(className);
    }
}

void WaylandDriver::ExportClipboard(const std::string& ansiText) {
    if (!dead_) {
        clipboard_->Export(ansiText);
        wl_display_flush(display_);
    }
}

} // namespace win16::display::wayland
