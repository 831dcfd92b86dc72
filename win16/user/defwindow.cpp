// DefWindowProc: what a window does with the messages its procedure leaves alone, and the
// mouse move loop behind HTCAPTION.
#include "user/state.h"

#include "gdi/frame.h"
#include "gdi/image.h"

#include <algorithm>
#include <cstring>

namespace win16::user {

// Supplies the default answer to window messages, and the cursor, icon and beep calls beside it.
// Much of DefWindowProc turns one message into another: a press on the frame or a system key
// becomes WM_SYSCOMMAND, which in turn closes, moves, minimizes or restores the window or calls
// the menu handler stored here. A move runs in MoveLoop, which reads messages itself until the
// drag ends. Cursor and icon handles are plain numbers from separate ranges, so the kind and the
// name can be worked out from the handle. State shared between calls lives in S().
void SetSystemMenuHandler(SystemMenuHandler handler) {
    S().systemMenu = handler;
}

// Drags a window with the mouse until the button comes up (Esc puts it back). Runs its
// own loop, so the rest of the program keeps getting its messages.
void MoveLoop(HWND hwnd, LPARAM screenPoint, bool byKeys) {
    Window* w = W(hwnd);
    if (!w)
        return;
    // The two halves are signed, as screen coordinates can be negative.
    POINT start = MakePt(static_cast<int16_t>(LOWORD(screenPoint)),
                         static_cast<int16_t>(HIWORD(screenPoint)));
    if (byKeys)
        start = S().cursor;
    RECT origin = w->rect;
    POINT at = MakePt(origin.left, origin.top);
    SetCapture(hwnd);
    auto place = [&](int x, int y) {
        // The last position is kept here so that arrow steps add up.
        at = MakePt(x, y);
        SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    MSG m;
    for (;;) {
        // Dispatched messages can destroy the window or take the capture away, so both are checked
        // again on each round.
        if (!W(hwnd) || GetCapture() != hwnd)
            break;
        if (!GetMessage(&m, 0, 0, 0)) {
            // WM_QUIT is consumed by GetMessage, so it is posted again for the outer message loop
            // to end on.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        bool isMove = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
        bool isUp = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
        bool isDown = m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN;
        if (isMove || isUp) {
            // The place is worked out from the start and not from the last step, so errors cannot
            // build up: with the window at 100 and the press at 120, a mouse at 150 puts it at
            // 130.
            place(origin.left + m.pt.x - start.x, origin.top + m.pt.y - start.y);
            if (isUp)
                break;
            continue;
        }
        // In a keyboard move a click ends it at the current place.
        if (byKeys && isDown)
            break;
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            // By keys: the arrows move 8 pixels at a time, Enter keeps the place.
            int step = 8;
            switch (m.wParam) {
            case VK_ESCAPE:
                place(origin.left, origin.top);
                goto done;
            case VK_RETURN:
                goto done;
            case VK_LEFT:
                place(at.x - step, at.y);
                break;
            case VK_RIGHT:
                place(at.x + step, at.y);
                break;
            case VK_UP:
                place(at.x, at.y - step);
                break;
            case VK_DOWN:
                place(at.x, at.y + step);
                break;
            default:
                break;
            }
            continue;
        }
        // Mouse and keyboard input left over is swallowed, so that nothing is clicked or typed
        // during the move. Paints, timers and the like are dispatched below.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            continue;
        if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
            continue;
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
done:
    // The capture may have gone to another window meanwhile, and then it is not ours to release.
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

LRESULT CallWindowProc(WNDPROCFN proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        // Zero would make the creation fail.
        return TRUE;
    case WM_NCCALCSIZE:
        return 0;
    case WM_NCHITTEST:
        return FrameHitTest(hwnd, MakePt(static_cast<int16_t>(LOWORD(lParam)),
                                         static_cast<int16_t>(HIWORD(lParam))));
    case WM_NCPAINT:
        PaintWindowFrame(hwnd);
        return 0;
    case WM_NCACTIVATE:
        // The state is kept for a hidden window too, so its frame is right when it is painted
        // later.
        w->frameActive = wParam != 0;
        if (IsShown(hwnd))
            PaintWindowFrame(hwnd);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Beginning and ending a paint validates the window; without that WM_PAINT would keep
        // coming.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(hwnd, static_cast<HDC>(wParam));
    case WM_SETTEXT: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        w->text = text ? text : "";
        w->ncDirty = true;
        if (w->surface)
            display::Current().SetTitle(w->surface, w->text);
        return TRUE;
    }
    case WM_GETTEXT: {
        LPSTR out = reinterpret_cast<LPSTR>(lParam);
        if (!out || wParam == 0)
            return 0;
        // wParam counts the NUL: for "Hello" and a size of 4, three characters are copied and 3 is
        // returned.
        size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->parent) {
            // The parent is asked first, and so on up the chain; a non-zero answer from above is
            // final.
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // A non-zero high word means the window is minimized, and then it does not take the focus.
        if (wParam != WA_INACTIVE && !HIWORD(lParam))
            SetFocus(hwnd);
        return 0;
    case WM_SETCURSOR: {
        // A parent that sets the cursor itself returns TRUE and ends the matter here.
        if (w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // Hit codes such as HTERROR are negative, so the word has to be read as signed.
        int hit = static_cast<int16_t>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (HCURSOR c = w->cls->wc.hCursor)
                SetCursor(c);
        } else if (hit != HTERROR) {
            SetCursor(LoadCursor(0, IDC_ARROW));
        }
        // FALSE just for a client area whose class has no cursor, since nothing was set there.
        return hit == HTCLIENT && !w->cls->wc.hCursor ? FALSE : TRUE;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) {
            // The low four bits of a system command are free to carry the hit code: 0xF010 | 2 is
            // 0xF012. WM_SYSCOMMAND masks them off to find SC_MOVE and reads them to tell a mouse
            // drag from a keyboard move.
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        } else if (wParam == HTSYSMENU) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
        } else if (wParam == HTMENU) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTSYSMENU && (w->style & WS_SYSMENU))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command goes to the top-level window, so Alt+F4 in
        // a control closes the whole window.
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            if (Window* t = TopOf(w))
                SendMessage(t->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10) {
            if (Window* t = TopOf(w))
                SendMessage(t->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSKEYUP:
        // Alt pressed and released alone goes to the menu, as F10 does.
        if (wParam == VK_MENU && S().altAlone) {
            // Cleared before the menu runs, so one press of Alt opens it once.
            S().altAlone = false;
            if (Window* t = TopOf(w))
                SendMessage(t->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (lParam & (1L << 29)) {
            if (Window* t = TopOf(w))
                SendMessage(t->hwnd, WM_SYSCOMMAND, SC_KEYMENU, wParam);
        }
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // A child without a system menu ignores the command; a window without a parent closes
            // even if it has none.
            if ((w->style & WS_SYSMENU) || !w->parent)
                SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOVE:
            // From the caption the mouse drags; from the system menu the keys move it.
            MoveLoop(hwnd, lParam, (wParam & 0x000F) != HTCAPTION);
            return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            if (S().systemMenu)
                S().systemMenu(hwnd, wParam, lParam);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    // WM_SIZE and WM_MOVE are made here, so a procedure that handles this message without passing
    // it on does not get them from it.
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        RECT c = ClientRectOf(w);
        if (!(wp->flags & SWP_NOSIZE))
            SendMessage(hwnd, WM_SIZE, IsIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED,
                        MAKELPARAM(c.right - c.left, c.bottom - c.top));
        // The WM_SIZE handler may have destroyed or moved the window, so it is looked up again
        // instead of using w.
        if (!(wp->flags & SWP_NOMOVE) && W(hwnd)) {
            Window* again = W(hwnd);
            RECT c2 = ClientRectOf(again);
            SendMessage(hwnd, WM_MOVE, 0,
                        MAKELPARAM(again->rect.left + c2.left, again->rect.top + c2.top));
        }
        return 0;
    }
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel climbs from parent to parent until a procedure handles it.
        if (w->parent)
            return SendMessage(w->parent, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// ---- Cursors, icons, beeps ------------------------------------------------------------

namespace {
// The bases lie 0x100 apart and a list takes at most 0xFF names, so a handle from one range cannot
// run into the next.
constexpr WORD kProgramCursorBase = 0x7C00;
constexpr WORD kProgramIconBase = 0x7D00;
constexpr WORD kSystemIconBase = 0x7E00;

std::string NameOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        // Built in two steps: "#" + ... trips a false -Wrestrict of GCC 12 at -O2.
        std::string text = std::to_string(reinterpret_cast<uintptr_t>(name));
        // A number becomes text, 5 giving "#5", so numbered and named resources share one list.
        return text.insert(0, 1, '#');
    }
    return name;
}

// A program's cursor or icon is named by its place in the list of names asked for so far.
HANDLE ProgramResourceHandle(std::vector<std::string>& names, WORD base, LPCSTR name) {
    std::string n = NameOf(name);
    // The same name gives the same handle again. The third new cursor name gets 0x7C02; entries
    // must not be removed or moved, as the position is the handle.
    auto it = std::find(names.begin(), names.end(), n);
    if (it == names.end()) {
        if (names.size() >= 0xFF)
            return 0;
        names.push_back(n);
        it = names.end() - 1;
    }
    return static_cast<HANDLE>(base + (it - names.begin()));
}

// The number of a system cursor or icon (MAKEINTRESOURCE); 0 for a name.
WORD SystemResourceId(LPCSTR name) {
    return IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<uintptr_t>(name)) : 0;
}
} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name)
        return 0;
    if (!instance) {
        WORD id = SystemResourceId(name);
        // A system cursor's handle is its own number; other numbers give 0.
        bool known = (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645);
        return known ? id : 0;
    }
    return ProgramResourceHandle(S().cursorNames, kProgramCursorBase, name);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name)
        return 0;
    if (!instance) {
        WORD id = SystemResourceId(name);
        // System icons use the same numbers as some cursors, so they are shifted to a range of
        // their own: 32514 becomes 0x7E02, and SystemIconId turns it back.
        return id >= 32512 && id <= 32516 ? static_cast<HICON>(kSystemIconBase + (id - 32512)) : 0;
    }
    return ProgramResourceHandle(S().iconNames, kProgramIconBase, name);
}

namespace win16::user {
std::string CursorResourceName(HCURSOR c) {
    auto& n = S().cursorNames;
    // The reverse of ProgramResourceHandle; a handle outside the names handed out so far gives an
    // empty string.
    if (c >= kProgramCursorBase && c < kProgramCursorBase + n.size())
        return n[c - kProgramCursorBase];
    return "";
}
WORD SystemCursorId(HCURSOR c) {
    return c >= 32512 && c <= 32645 ? c : 0;
}
std::string IconResourceName(HICON i) {
    auto& n = S().iconNames;
    if (i >= kProgramIconBase && i < kProgramIconBase + n.size())
        return n[i - kProgramIconBase];
    return "";
}
WORD SystemIconId(HICON i) {
    return i >= kSystemIconBase && i <= kSystemIconBase + 4
               ? static_cast<WORD>(32512 + i - kSystemIconBase)
               : 0;
}
const std::vector<UINT>& Beeps() {
    return S().beeps;
}
} // namespace win16::user

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    HCURSOR old = s.cursorHandle;
    s.cursorHandle = cursor;
    // Setting the same cursor again, as WM_SETCURSOR does on mouse moves, does not bother the
    // display.
    if (cursor != old) {
        using C = display::Driver::Cursor;
        C kind = C::Arrow;
        if (cursor == 32514)
            kind = C::Wait;
        else if (cursor >= kProgramCursorBase && cursor < kProgramCursorBase + 0x100)
            kind = C::Program;
        if (kind == C::Program) {
            // The image is handed over before the switch to the program kind, so the display has
            // it when SetCursor asks for it.
            if (const Image* image = ResolveCursor(cursor))
                display::Current().SetProgramCursor(*image);
        }
        display::Current().SetCursor(kind);
    }
    return old;
}

HCURSOR GetCursor() {
    return S().cursorHandle;
}

int ShowCursor(BOOL show) {
    // Returns the count after the change, so calls to hide and show have to balance.
    return show ? ++S().cursorShow : --S().cursorShow;
}

BOOL MessageBeep(UINT type) {
    // Each beep is noted by type as well as sounded, and Beeps gives the list out.
    S().beeps.push_back(type);
    display::Current().Bell();
    return TRUE;
}
