// The keyboard and the focus: keys go to the surface that has the keyboard; a window the
// program activates asks for it; giving it up lets the compositor focus its previous
// window, the one window of another program we can name. Other programs by class go
// through the peer socket.
#include "display/wayland/wayland_driver.h"

#include <strings.h>
#include <unistd.h>

#include <utility>

namespace win16::display::wayland {

namespace {

WaylandDriver* Self(void* data) {
    return static_cast<WaylandDriver*>(data);
}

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
                Sink().Key(focus_.Holder(), vk, down, chars, Input());
            });
    }
}

void WaylandDriver::KeyboardRemoved() {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    if (keys_) {
        keys_->Leave();
    }
    focus_.DeviceGone();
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
    if (sf) {
        sf->hadKeyboard = true;
    }
    reclaim_ = 0;
    focus_.Enter(sf ? sf->id : 0, Now());
}

void WaylandDriver::KeyboardLeave(wl_surface* s) {
    Surf* sf = Find(s);
    focus_.Leave(sf ? sf->id : 0, Now());
    if (keys_) {
        keys_->Leave();
    }
    // The popup we closed has let the keyboard go to nowhere. The owner is still the window
    // KWin counts as active, so asking again does nothing: a new surface that asks takes it.
    if (!sf && reclaim_) {
        Surf* top = Get(std::exchange(reclaim_, 0));
        if (top && top->mapped) {
            focus_.Asked(Now(), top->id);
            MakeAnew(*top, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        }
    }
}

void WaylandDriver::KeyboardKey(uint32_t serial, uint32_t key, uint32_t state) {
    bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (down) {
        inputSerial_ = serial;
    }
    if (keys_ && focus_.Holder()) {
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

// After each dispatch: what the keyboard's comings and goings in it amount to.
void WaylandDriver::SettleFocus() {
    Tell(focus_.Settle(Now(), [this](SurfaceId id) { return IsMenu(id); }));
}

bool WaylandDriver::IsMenu(SurfaceId id) {
    Surf* sf = Get(id);
    return sf && sf->params.kind == SurfaceKind::PopupMenu;
}

void WaylandDriver::Tell(const KeyboardFocus::Outcome& out) {
    switch (out.kind) {
    case KeyboardFocus::Outcome::Nothing:
        break;
    case KeyboardFocus::Outcome::Gained:
        Sink().FocusChanged(out.surface, out.fromOutside ? kCompositorsWindow : 0);
        break;
    case KeyboardFocus::Outcome::Lost:
        Sink().FocusChanged(0, kCompositorsWindow);
        break;
    case KeyboardFocus::Outcome::WentElsewhere:
        GiveUpKeyboard();
        if (out.lost) {
            Sink().FocusChanged(0, kCompositorsWindow);
        }
        break;
    case KeyboardFocus::Outcome::Pending:
        loop_.Cancel(lossTimer_);
        lossTimer_ = loop_.At(out.until, [this] {
            lossTimer_ = 0;
            Tell(focus_.Due(Now(), [this](SurfaceId id) { return IsMenu(id); }));
        });
        break;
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
    if (focus_.Holder() != s) {
        focus_.Asked(Now(), s);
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

// The surface is mapped: the one it replaced ends. When it was activated before it was
// mapped, it takes the keyboard from the one of ours that holds it now.
void WaylandDriver::Mapped(Surf& sf) {
    EndFormer(sf);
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
        if (layerShellVersion_ < 4 && sf.hadKeyboard && sf.params.kind == SurfaceKind::TopLevel) {
            MakeAnew(sf, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        } else {
            SetInteractivity(sf, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        }
    }
    focus_.GaveUp();
    wl_display_flush(display_);
}

// Version 3 (KWin) keeps the keyboard on a surface switched to none, and hands it back to
// any that had it before when another of ours ends; only a surface's end gives the keyboard
// to another program, so the window gets a new surface, shown without the keyboard. A new
// surface that asks for it is also how the window takes it back from nowhere. The old one
// stays on screen until the new one shows, so the window never blinks and the keyboard
// passes once: the new one asks before the old one lets go.
void WaylandDriver::MakeAnew(Surf& sf, uint32_t interactivity) {
    for (auto& [id, child] : surfs_) {
        if (child.popupParent == sf.id && child.surface) {
            DropPopup(child);
        }
    }
    RetireShell(sf);
    sf.interactivity = interactivity;
    // A window with nothing to show would never end the old one.
    if (!sf.wantVisible || sf.pixels.width == 0) {
        EndFormer(sf);
    }
    if (sf.wantVisible) {
        MakeShell(sf);
    }
}

// The program closes a popup. Version 3 (KWin) gives the keyboard to none of ours when a
// popup that has it ends, though its owner's surface is still exclusive, and only once it
// has let the popup go: the owner asks again at that leave. A popup the compositor dismissed
// is gone already: the click elsewhere that did it keeps the keyboard.
void WaylandDriver::ClosePopup(Surf& sf) {
    if (layerShellVersion_ < 4 && sf.surface && sf.popupParent) {
        bool holds = false;
        for (Surf* p = Get(focus_.Holder()); p && !holds; p = Get(p->popupParent)) {
            holds = p == &sf;
        }
        Surf* top = Get(sf.popupParent);
        while (top && top->popupParent) {
            top = Get(top->popupParent);
        }
        if (holds && top && top->mapped && top->id == focus_.Focused()) {
            reclaim_ = top->id;
            // The leave on its way is no loss.
            focus_.Asked(Now(), top->id);
        }
    }
    DropPopup(sf);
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
