#include "display/wayland/keyboard_focus.h"

namespace win16::display::wayland {

void KeyboardFocus::Asked(DWORD now, SurfaceId s) {
    asked_ = true;
    askedAt_ = now;
    askedFor_ = s;
}

// KWin gives a surface the keyboard on a click, so the user's click back can follow the
// leave of our give-up at once: that pair is a return, no click elsewhere.
void KeyboardFocus::GaveUp() {
    asked_ = false;
    givingUp_ = holder_ != 0;
}

void KeyboardFocus::Enter(SurfaceId s, DWORD now) {
    events_ = true;
    bool asked = asked_ && Fresh(askedAt_, now, kAskedMs);
    if (s && s == leftFrom_ && !asked && Fresh(leftAt_, now, kBackMs)) {
        ++leftAndBack_;
    }
    if (s && (!askedFor_ || s == askedFor_)) {
        asked_ = false;
    }
    givingUp_ = false;
    holder_ = s;
}

void KeyboardFocus::Leave(SurfaceId s, DWORD now) {
    events_ = true;
    leftFrom_ = givingUp_ ? 0 : s ? s : holder_;
    givingUp_ = false;
    leftAt_ = now;
    holder_ = 0;
}

void KeyboardFocus::PointerLeft(DWORD now) {
    ++pointerLeft_;
    pointerLeftAt_ = now;
}

// The program is still active when its focused window goes: whichever window it activates
// next is told of by the next enter, and a loss by the next settle that finds none.
void KeyboardFocus::Forget(SurfaceId s) {
    if (holder_ == s) {
        holder_ = 0;
    }
}

KeyboardFocus::Outcome KeyboardFocus::Settle(DWORD now,
                                             const std::function<bool(SurfaceId)>& isMenu) {
    Outcome out;
    // A pair for each time the pointer left ours about then is a hover, not a click.
    int32_t apart = static_cast<int32_t>(pointerLeftAt_ - leftAt_);
    int32_t back = static_cast<int32_t>(kBackMs);
    int hovers = apart > -back && apart < back ? pointerLeft_ : 0;
    pointerLeft_ = 0;
    if (!events_) {
        return out;
    }
    events_ = false;
    int clicks = leftAndBack_ - hovers;
    if (leftAndBack_) {
        leftAndBack_ = 0;
        leftFrom_ = 0;
    }
    if (clicks > 0) {
        out.kind = Outcome::WentElsewhere;
        out.lost = focused_ != 0;
        focused_ = 0;
        return out;
    }
    SurfaceId has = holder_;
    if (has && isMenu(has)) {
        return out; // a menu has the keyboard for its owner's window
    }
    if (has == focused_) {
        return out;
    }
    bool awaited = !has || (askedFor_ && has != askedFor_);
    if (awaited && asked_ && Fresh(askedAt_, now, kAskedMs)) {
        out.kind = Outcome::Pending;
        out.until = askedAt_ + kAskedMs;
        return out;
    }
    SurfaceId before = focused_;
    focused_ = has;
    if (!has) {
        out.kind = Outcome::Lost;
    } else {
        out.kind = Outcome::Gained;
        out.surface = has;
        out.fromOutside = before == 0;
    }
    return out;
}

KeyboardFocus::Outcome KeyboardFocus::Due(DWORD now, const std::function<bool(SurfaceId)>& isMenu) {
    asked_ = false;
    events_ = true;
    return Settle(now, isMenu);
}

} // namespace win16::display::wayland
