// Activation, focus, capture and key state, in the order Windows sends their messages.
#include "user/state.h"

#include <algorithm>

namespace win16::user {

static void NoteLastActive(Window* w) {
    Window* root = w;
    while (root->owner && W(root->owner))
        root = W(root->owner);
    root->lastActive = w->hwnd;
}

static void SendActivateApp(BOOL active) {
    std::vector<HWND> z = S().zorder;
    for (HWND h : z)
        if (W(h))
            Send(h, WM_ACTIVATEAPP, active, 0);
}

// Makes one of our top-level windows the active one: the old one hears of it first, then
// (when the program was not active) every top-level window gets WM_ACTIVATEAPP, then the
// new one gets WM_NCACTIVATE and WM_ACTIVATE with the other window in lParam's low word;
// its DefWindowProc then moves the focus.
void Activate(HWND hwnd, WORD how) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w)
        return;
    while (w->parent)
        w = W(w->parent);
    hwnd = w->hwnd;
    if (s.active == hwnd && s.appActive)
        return;
    HWND old = s.active;
    HWND other = old ? old : s.lastForeignActive;
    if (!other && !s.appActive) {
        // The program's first activation: it comes from the window the user was in when
        // the program started, as if the user had clicked over from there.
        if (display::ForeignId f = display::Current().LastActiveForeign())
            other = s.lastForeignActive = ForeignWindowFor(f);
    }
    if (old && W(old) && old != hwnd) {
        if (Window* o = W(old))
            o->frameActive = false;
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    if (!W(hwnd))
        return;
    s.active = hwnd;
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(TRUE);
    }
    if (!(w = W(hwnd)) || s.active != hwnd)
        return;
    NoteLastActive(w);
    RestackTop(hwnd, w->topmost ? HWND_TOPMOST : HWND_TOP);
    if (w->surface)
        display::Current().Activate(w->surface);
    w->frameActive = true;
    Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (!W(hwnd) || s.active != hwnd)
        return;
    Send(hwnd, WM_ACTIVATE, how, MAKELPARAM(other, IsIconic(hwnd) ? 1 : 0));
}

// Another program's window became active.
void DeactivateToForeign(HWND foreignProxy) {
    State& s = S();
    s.lastForeignActive = foreignProxy;
    HWND old = s.active;
    if (old && W(old)) {
        W(old)->frameActive = false;
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(foreignProxy, 0));
    }
    s.active = 0;
    if (s.appActive) {
        s.appActive = false;
        SendActivateApp(FALSE);
    }
    if (s.focus) {
        HWND f = s.focus;
        s.focus = 0;
        Send(f, WM_KILLFOCUS, foreignProxy, 0);
    }
    s.capture = 0;
}

void OnWindowGone(Window* w) {
    State& s = S();
    HWND hwnd = w->hwnd;
    if (s.focus == hwnd)
        s.focus = 0;
    if (s.capture == hwnd)
        s.capture = 0;
    if (s.active == hwnd)
        s.active = 0;
    if (s.lastClickWindow == hwnd)
        s.lastClickWindow = 0;
    if (w->owner) {
        Window* root = W(w->owner);
        while (root && root->owner && W(root->owner))
            root = W(root->owner);
        if (root && root->lastActive == hwnd)
            root->lastActive = W(w->owner) ? w->owner : root->hwnd;
    }
    ClipboardState& c = s.clip;
    if (c.open && c.openBy == hwnd)
        CloseClipboardOfGoneWindow();
    if (c.owner == hwnd)
        c.owner = 0;
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

HWND GetFocus() {
    return S().focus;
}
HWND GetActiveWindow() {
    return S().active;
}

HWND SetFocus(HWND hwnd) {
    State& s = S();
    HWND old = s.focus;
    if (hwnd == 0) {
        if (old) {
            s.focus = 0;
            Send(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = W(hwnd);
    if (!w || !IsShown(hwnd) || (w->style & WS_DISABLED))
        return 0;
    Window* top = TopOf(w);
    if (top && (s.active != top->hwnd || !s.appActive)) {
        Activate(top->hwnd, WA_ACTIVE);
        if (!W(hwnd))
            return 0;
        old = s.focus;
    }
    if (old == hwnd)
        return old;
    s.focus = hwnd;
    if (old && W(old))
        Send(old, WM_KILLFOCUS, hwnd, 0);
    if (s.focus == hwnd && W(hwnd))
        Send(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND SetActiveWindow(HWND hwnd) {
    State& s = S();
    HWND old = s.active;
    Window* w = W(hwnd);
    if (!w || w->parent || (w->exStyle & kExPopupMenu))
        return 0;
    Activate(hwnd, WA_ACTIVE);
    return old;
}

void SwitchToThisWindow(HWND hwnd, BOOL restore) {
    if (IsForeignWindow(hwnd)) {
        display::Current().ActivateForeign(ForeignIdOf(hwnd));
        return;
    }
    Window* w = W(hwnd);
    if (!w)
        return;
    w = TopOf(w);
    HWND target = w->hwnd;
    // A window disabled by a dialog of its own brings that dialog forward instead.
    if (w->style & WS_DISABLED) {
        HWND popup = GetLastActivePopup(target);
        if (popup == target || !IsWindowEnabled(popup))
            return;
        target = popup;
    }
    if (restore && IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    if (!IsWindowVisible(target))
        ShowWindow(target, SW_SHOWNA);
    Window* t = W(target);
    if (!t)
        return;
    RestackTop(target, t->topmost ? HWND_TOPMOST : HWND_TOP);
    Activate(target, WA_ACTIVE);
}

HWND SetCapture(HWND hwnd) {
    State& s = S();
    HWND old = s.capture;
    if (W(hwnd))
        s.capture = hwnd;
    return old;
}

void ReleaseCapture() {
    S().capture = 0;
}
HWND GetCapture() {
    return S().capture;
}

static int KeyStateOf(BYTE k) {
    int r = (k & 0x80) ? static_cast<int16_t>(0x8000) : 0;
    return r | (k & 1);
}

// While key messages wait, the keys as the one being handled was made; otherwise as they
// are (a key message that never came, or was dropped with its window, holds nothing back).
int GetKeyState(int virtKey) {
    if (virtKey < 0 || virtKey > 255)
        return 0;
    State& s = S();
    bool keysWait = std::any_of(s.queue.begin(), s.queue.end(), [&](const MSG& m) {
        return IsKeyMessage(m.message) && s.keysOfMessage.count(m.lPrivate);
    });
    return KeyStateOf(keysWait ? s.keys[virtKey] : s.asyncKeys[virtKey]);
}

int GetAsyncKeyState(int virtKey) {
    if (virtKey < 0 || virtKey > 255)
        return 0;
    return KeyStateOf(S().asyncKeys[virtKey]) & ~1;
}

// Where the pointer is now, also over another program's window, where no event of ours
// follows it (a message's pt keeps the place of its event).
void GetCursorPos(LPPOINT point) {
    if (!point)
        return;
    int x = 0, y = 0;
    display::Current().CursorPos(x, y);
    *point = MakePt(x, y);
}

UINT GetDoubleClickTime() {
    return kDoubleClickTime;
}
