// Driver events become messages: mouse (hit testing, activation, capture, double clicks),
// keys (to the focus window, WM_SYS* with Alt), focus changes, clipboard changes, other
// programs' messages and the end of the session.
#include "user/state.h"

#include <cstdlib>
#include <vector>

namespace win16::user {
Window* ChildAt(Window* w, POINT screen);
std::vector<Window*> ChildrenAt(Window* w, POINT screen);

namespace {

Window* ForSurface(display::SurfaceId s) {
    for (auto& [h, w] : S().windows)
        if (w->alive && w->surface == s && s)
            return w.get();
    return nullptr;
}

void SetKey(State::KeyStates& keys, int vk, bool down) {
    BYTE& k = keys[vk & 0xFF];
    if (down && !(k & 0x80))
        k ^= 1; // the toggle flips on each press
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Mouse messages carry their own buttons and modifiers: both states follow them at once.
void ApplyInput(const display::InputState& st) {
    for (State::KeyStates* keys : {&S().asyncKeys, &S().keys}) {
        SetKey(*keys, VK_SHIFT, st.shift);
        SetKey(*keys, VK_CONTROL, st.control);
        SetKey(*keys, VK_MENU, st.alt);
        SetKey(*keys, VK_LBUTTON, st.left);
        SetKey(*keys, VK_MBUTTON, st.middle);
        SetKey(*keys, VK_RBUTTON, st.right);
    }
}

WPARAM MouseKeys(const display::InputState& st) {
    return static_cast<WPARAM>((st.left ? MK_LBUTTON : 0) | (st.right ? MK_RBUTTON : 0) |
                               (st.middle ? MK_MBUTTON : 0) | (st.shift ? MK_SHIFT : 0) |
                               (st.control ? MK_CONTROL : 0));
}

bool EnabledChain(Window* w) {
    for (; w; w = W(w->parent))
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

struct Target {
    HWND hwnd = 0;
    int hit = HTNOWHERE;
};

// The window under the point within w (which holds it) that takes the mouse: the
// topmost child there answers first; one that answers HTTRANSPARENT (a static control,
// such as a frame drawn around other controls) lets the windows beneath it answer, and
// the parent answers when none does. A disabled child hands the mouse to its parent.
Target HitIn(Window* w, POINT screen) {
    for (Window* c : ChildrenAt(w, screen)) {
        if (c->style & WS_DISABLED)
            break;
        Target t = HitIn(c, screen);
        if (t.hit != HTTRANSPARENT)
            return t;
    }
    LRESULT hit = Send(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    return Target{w->hwnd, static_cast<int16_t>(hit)};
}

Target FindTarget(Window* top, POINT screen) {
    State& s = S();
    if (s.capture && W(s.capture))
        return Target{s.capture, HTCLIENT};
    return HitIn(top, screen);
}

// A press that lands in a top-level window which has just appeared under the pointer, shown
// by the press before it (a double-click whose first click brought a dialog forward), is
// no click on what it meets there; neither is its release.
bool IgnoredPress(Window* top, UINT button, bool down, POINT pt) {
    State& s = S();
    UINT bit = 1u << button;
    if (!down) {
        bool ignored = (s.ignoredReleases & bit) != 0;
        s.ignoredReleases &= ~bit;
        return ignored;
    }
    DWORD now = display::Current().Now();
    HWND before = s.lastPressTop;
    bool appeared = top && before && top->hwnd != before && W(before) && IsShown(before) &&
                    !s.capture && !(top->exStyle & kExPopupMenu) &&
                    now - s.lastPressTime <= kDoubleClickTime &&
                    std::abs(pt.x - s.lastPressPos.x) <= kDoubleClickDistance &&
                    std::abs(pt.y - s.lastPressPos.y) <= kDoubleClickDistance;
    s.lastPressTop = top ? top->hwnd : 0;
    s.lastPressTime = now;
    s.lastPressPos = pt;
    if (appeared)
        s.ignoredReleases |= bit;
    return appeared;
}

void QueueMouse(HWND hwnd, int hit, UINT clientMsg, UINT ncMsg, POINT screen,
                const display::InputState& st) {
    State& s = S();
    Window* w = W(hwnd);
    if (!w)
        return;
    MSG m{};
    m.hwnd = hwnd;
    m.time = display::Current().Now();
    m.pt = screen;
    if (hit == HTCLIENT) {
        POINT c = screen;
        ScreenToClient(hwnd, &c);
        m.message = clientMsg;
        m.wParam = MouseKeys(st);
        m.lParam = MAKELPARAM(c.x, c.y);
    } else {
        m.message = ncMsg;
        m.wParam = static_cast<WPARAM>(static_cast<int16_t>(hit));
        m.lParam = MAKELPARAM(screen.x, screen.y);
    }
    s.queue.push_back(m);
}

class Sink final : public display::EventSink {
  public:
    void MouseButton(display::SurfaceId sid, int x, int y, display::MouseButton b, bool down,
                     display::InputState st) override {
        State& s = S();
        ApplyInput(st);
        s.cursor = MakePt(x, y);
        Window* top = ForSurface(sid);
        if (!top)
            return;
        POINT pt = MakePt(x, y);
        Target t = FindTarget(top, pt);
        Window* w = W(t.hwnd);
        if (!w)
            return;
        UINT index = b == display::ButtonLeft ? 0 : b == display::ButtonRight ? 1 : 2;
        if (IgnoredPress(TopOf(w), index, down, pt))
            return;
        static const UINT clientDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT ncDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
        UINT downMsg = clientDown[index], ncDownMsg = ncDown[index];
        if (!EnabledChain(w) || t.hit == HTERROR) {
            if (down) {
                // A click on a window disabled by its dialog brings the dialog forward.
                if (Window* tw = TopOf(w))
                    SwitchToThisWindow(tw->hwnd, FALSE);
                MessageBeep(0);
            }
            return;
        }
        if (down) {
            s.altAlone = false;
            Window* tw = TopOf(w);
            if (tw && !(tw->exStyle & kExPopupMenu) && (s.active != tw->hwnd || !s.appActive)) {
                LRESULT r = Send(t.hwnd, WM_MOUSEACTIVATE, tw->hwnd, MAKELPARAM(t.hit, downMsg));
                if (r != MA_NOACTIVATE && W(tw->hwnd))
                    Activate(tw->hwnd, WA_CLICKACTIVE);
                if (r == MA_ACTIVATEANDEAT || !W(t.hwnd))
                    return;
            }
            Send(t.hwnd, WM_SETCURSOR, t.hwnd, MAKELPARAM(t.hit, downMsg));
            if (!W(t.hwnd))
                return;
            // A double click: the same button on the same window, soon and close by.
            DWORD now = display::Current().Now();
            bool dbl = !s.lastClickWasDouble && s.lastClickWindow == t.hwnd &&
                       s.lastClickButton == index && now - s.lastClickTime <= kDoubleClickTime &&
                       std::abs(x - s.lastClickPos.x) <= kDoubleClickDistance &&
                       std::abs(y - s.lastClickPos.y) <= kDoubleClickDistance;
            bool wantsDbl = t.hit != HTCLIENT || (W(t.hwnd)->cls->wc.style & CS_DBLCLKS);
            s.lastClickWindow = t.hwnd;
            s.lastClickButton = index;
            s.lastClickTime = now;
            s.lastClickPos = pt;
            s.lastClickWasDouble = dbl && wantsDbl;
            if (dbl && wantsDbl) {
                downMsg += 2;
                ncDownMsg += 2;
            }
            QueueMouse(t.hwnd, t.hit, downMsg, ncDownMsg, pt, st);
        } else {
            QueueMouse(t.hwnd, t.hit, downMsg + 1, ncDownMsg + 1, pt, st);
        }
    }

    void MouseMove(display::SurfaceId sid, int x, int y, display::InputState st) override {
        State& s = S();
        ApplyInput(st);
        s.cursor = MakePt(x, y);
        Window* top = ForSurface(sid);
        if (!top && !(s.capture && W(s.capture)))
            return;
        POINT pt = MakePt(x, y);
        Target t = s.capture && W(s.capture) ? Target{s.capture, HTCLIENT} : FindTarget(top, pt);
        Window* w = W(t.hwnd);
        if (!w || !EnabledChain(w))
            return;
        if (!s.capture)
            Send(t.hwnd, WM_SETCURSOR, t.hwnd, MAKELPARAM(t.hit, WM_MOUSEMOVE));
        QueueMouse(t.hwnd, t.hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE, pt, st);
    }

    void MouseWheel(display::SurfaceId, int x, int y, int delta, display::InputState st) override {
        State& s = S();
        ApplyInput(st);
        HWND target = s.focus ? s.focus : s.active;
        if (!W(target) || !EnabledChain(W(target)))
            return;
        MSG m{target,
              WM_MOUSEWHEEL,
              static_cast<WPARAM>(static_cast<int16_t>(delta)),
              MAKELPARAM(x, y),
              display::Current().Now(),
              MakePt(x, y),
              0};
        s.queue.push_back(m);
    }

    void Key(display::SurfaceId, UINT vk, bool down, const std::string& chars,
             display::InputState st) override {
        State& s = S();
        bool wasDown = (s.asyncKeys[vk & 0xFF] & 0x80) != 0;
        SetKey(s.asyncKeys, VK_SHIFT, st.shift);
        SetKey(s.asyncKeys, VK_CONTROL, st.control);
        SetKey(s.asyncKeys, VK_MENU, st.alt || (vk == VK_MENU && down));
        SetKey(s.asyncKeys, static_cast<int>(vk), down);
        if (down)
            s.altAlone = vk == VK_MENU && !wasDown ? true : (vk == VK_MENU && s.altAlone);
        HWND target = s.focus ? s.focus : s.active;
        Window* w = W(target);
        if (!w || !EnabledChain(w))
            return;
        // Alt (and F10) make system keys; so does any key while nothing has the focus.
        bool sys = st.alt || vk == VK_MENU || vk == VK_F10 || !s.focus;
        if (st.control && vk != VK_MENU && vk != VK_F10)
            sys = sys && !s.focus ? true : (st.alt && !st.control);
        UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        DWORD lp = 1;
        if (st.alt)
            lp |= 1u << 29;
        if (down && wasDown)
            lp |= 1u << 30;
        if (!down)
            lp |= 3u << 30;
        DWORD token = s.nextKeyToken++;
        if (s.nextKeyToken == 0 || s.nextKeyToken == static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM))
            s.nextKeyToken = 1;
        if (down && !chars.empty()) {
            s.chars[token] = chars;
            while (s.chars.size() > 256)
                s.chars.erase(s.chars.begin());
        }
        s.keysOfMessage[token] = s.asyncKeys;
        while (s.keysOfMessage.size() > 256)
            s.keysOfMessage.erase(s.keysOfMessage.begin());
        MSG m{target,
              msg,
              static_cast<WPARAM>(vk),
              static_cast<LPARAM>(lp),
              display::Current().Now(),
              s.cursor,
              token};
        s.queue.push_back(m);
    }

    void SurfaceMoved(display::SurfaceId sid, display::ScreenRect r) override {
        Window* w = ForSurface(sid);
        if (!w)
            return;
        if (w->rect.left == r.left && w->rect.top == r.top && w->rect.right == r.right &&
            w->rect.bottom == r.bottom)
            return;
        SetWindowPos(w->hwnd, 0, r.left, r.top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SurfaceVisibility(display::SurfaceId sid, bool visible) override {
        Window* w = ForSurface(sid);
        if (!w)
            return;
        // Another program hid or showed our window: it reads as hidden or shown.
        if (visible) {
            w->style |= WS_VISIBLE;
            InvalidateWhole(w, true, true);
        } else {
            w->style &= ~WS_VISIBLE;
        }
    }

    void SurfaceExposed(display::SurfaceId sid, display::ScreenRect r) override {
        Window* w = ForSurface(sid);
        if (w)
            MarkDirty(w->hwnd, MakeRect(r.left, r.top, r.right, r.bottom));
    }

    void CloseRequested(display::SurfaceId sid) override {
        Window* w = ForSurface(sid);
        if (w && !(w->style & WS_DISABLED))
            Post(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void FocusChanged(display::SurfaceId gained, display::ForeignId foreignActive) override {
        State& s = S();
        HWND proxy = foreignActive ? ForeignWindowFor(foreignActive) : 0;
        if (!gained) {
            DeactivateToForeign(proxy);
            return;
        }
        Window* w = ForSurface(gained);
        if (!w || (w->exStyle & kExPopupMenu))
            return;
        if (proxy)
            s.lastForeignActive = proxy;
        if (s.active == w->hwnd && s.appActive)
            return;
        if (w->style & WS_DISABLED) {
            SwitchToThisWindow(w->hwnd, FALSE); // its dialog, shown again if it was hidden
            return;
        }
        Activate(w->hwnd, WA_ACTIVE);
    }

    void ClipboardChanged(const display::ClipboardText& content) override {
        ApplyForeignClipboard(content);
    }

    void FilesDropped(display::SurfaceId sid, int x, int y,
                      const std::vector<std::string>& paths) override {
        Window* w = ForSurface(sid);
        if (!w)
            return;
        Window* target = ChildAt(w, MakePt(x, y));
        while (target && !(target->exStyle & WS_EX_ACCEPTFILES))
            target = W(target->parent);
        if (!target)
            return;
        HANDLE drop = MakeDropHandle(target->hwnd, x, y, paths);
        if (drop)
            Post(target->hwnd, WM_DROPFILES, drop, 0);
    }

    void ForeignMessage(display::SurfaceId sid, UINT msg, WPARAM wParam, DWORD lParam) override {
        Window* w = ForSurface(sid);
        if (!w)
            return;
        Post(w->hwnd, msg, wParam, static_cast<LPARAM>(lParam),
             static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM));
    }

    void EndSession() override { DoEndSession(); }
};

} // namespace

display::EventSink& TheSink() {
    static Sink sink;
    return sink;
}

} // namespace win16::user
