// What the compositor's keyboard enters and leaves amount to for the program's focus. A
// leave and an enter between our own surfaces is a pass, no loss. A leave and, at once, an
// enter again on the same surface that we did not ask for is how sway tells that the user
// clicked another program's window while an on-demand layer surface kept the keyboard: the
// user went there, and the keyboard is to be given up for the compositor to hand it on.
// The pointer leaving one of ours for another window makes the same pair on sway (its
// focus follows the mouse), and that is no click: the keyboard stays.
#pragma once

#include "display/driver.h"

#include <functional>

namespace win16::display::wayland {

class KeyboardFocus {
  public:
    // How long an enter counts as the answer to our own request for the keyboard, and how
    // soon an enter must follow its leave to make a click elsewhere (sway sends the two
    // within microseconds, but they may come in two reads).
    static constexpr DWORD kAskedMs = 500;
    static constexpr DWORD kBackMs = 50;

    struct Outcome {
        enum Kind {
            Nothing,
            Gained,        // `surface` has the keyboard, from another program when `fromOutside`
            Lost,          // another program has it
            WentElsewhere, // give the keyboard up; a loss to tell when `lost`
            Pending        // on its way to the surface asked for: settled again at `until`
        };
        Kind kind = Nothing;
        SurfaceId surface = 0;
        bool fromOutside = false;
        bool lost = false;
        DWORD until = 0;
    };

    // We asked the compositor for the keyboard for `s` (0: for one of our surfaces). KWin
    // may pass it through another of ours on the way, which is no news.
    void Asked(DWORD now, SurfaceId s = 0);
    // We gave the keyboard up: nothing we asked for is still to come, and the leave that
    // this brings is none of the user's.
    void GaveUp();
    // wl_keyboard.enter and leave; 0 for a surface that is not ours or is gone already (then
    // it is the one that had the keyboard).
    void Enter(SurfaceId s, DWORD now);
    void Leave(SurfaceId s, DWORD now);
    // wl_pointer.leave of one of our surfaces.
    void PointerLeft(DWORD now);
    // The keyboard device went away (a test's virtual one): no news of the focus.
    void DeviceGone() { holder_ = 0; }
    // The surface is destroyed.
    void Forget(SurfaceId s);

    // After each dispatch: what its enters and leaves amount to. `isMenu` tells the surfaces
    // that hold the keyboard for their owner's window.
    Outcome Settle(DWORD now, const std::function<bool(SurfaceId)>& isMenu);
    // A pending outcome is due: what the keyboard's place amounts to now that nothing
    // asked for is still to come.
    Outcome Due(DWORD now, const std::function<bool(SurfaceId)>& isMenu);

    SurfaceId Holder() const { return holder_; }
    // The surface the program was told has the focus.
    SurfaceId Focused() const { return focused_; }

  private:
    bool Fresh(DWORD since, DWORD now, DWORD ms) const {
        return static_cast<int32_t>(now - since) < static_cast<int32_t>(ms);
    }
    SurfaceId holder_ = 0;  // the surface that has the keyboard, as the compositor last said
    SurfaceId focused_ = 0; // the one the program was told of
    bool events_ = false;   // an enter or leave since the last settle
    int leftAndBack_ = 0;   // pairs of leave and enter again since the last settle
    int pointerLeft_ = 0;   // leaves of the pointer since the last settle, the last one when
    DWORD pointerLeftAt_ = 0;
    SurfaceId leftFrom_ = 0; // the surface of the last leave, and when it came
    DWORD leftAt_ = 0;
    bool asked_ = false;
    DWORD askedAt_ = 0;
    SurfaceId askedFor_ = 0;
    bool givingUp_ = false; // the next leave is the answer to our give-up
};

} // namespace win16::display::wayland
