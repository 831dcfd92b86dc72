// COMBOBOX: the drop-down list form. The closed box shows the selected line; the list
// drops down in a pop-up window of its own and holds the lines.
#include "gdi/style.h"
#include "user/controls_internal.h"

#include <algorithm>

namespace win16::ctl {

namespace {

struct Combo : user::WindowExtra {
    HWND list = 0;
    bool dropped = false;
    bool focused = false;
    HFONT font = 0;
    int listHeight = 100; // the dropped list's height, from the created height
};

Combo* C(HWND hwnd) {
    return static_cast<Combo*>(user::GetWindowExtra(hwnd));
}

// Windows 3.0 sends no close-up notice.
bool SendsCloseUp() {
    DWORD v = GetVersion();
    int major = LOBYTE(LOWORD(v)), minor = HIBYTE(LOWORD(v));
    return major > 3 || (major == 3 && minor >= 10);
}

int ClosedHeight(Combo* c) {
    return FontHeight(ControlFont(c->font)) + 8;
}

LRESULT ToList(Combo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = SendMessage(c->list, msg, wParam, lParam);
    return r == LB_ERRSPACE ? CB_ERRSPACE : r;
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Close(HWND hwnd, Combo* c) {
    if (!c->dropped)
        return;
    c->dropped = false;
    if (GetCapture() == c->list)
        ReleaseCapture();
    ShowWindow(c->list, SW_HIDE);
    Redraw(hwnd);
    if (SendsCloseUp())
        Notify(hwnd, CBN_CLOSEUP);
}

void Open(HWND hwnd, Combo* c, bool buttonDown) {
    if (c->dropped)
        return;
    Notify(hwnd, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int rowH = FontHeight(ControlFont(c->font));
    // The list's border, top and bottom, which grows with the DPI.
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    int h = std::max(c->listHeight, rowH + border);
    int count = static_cast<int>(SendMessage(c->list, LB_GETCOUNT, 0, 0));
    if (!(GetWindowLong(hwnd, GWL_STYLE) & CBS_NOINTEGRALHEIGHT))
        h = (h - border) / rowH * rowH + border;
    if (count > 0)
        h = std::min(h, count * rowH + border);
    // Below the box, or above it when the screen ends first.
    int y = wr.bottom;
    if (y + h > GetSystemMetrics(SM_CYSCREEN) && wr.top - h >= 0)
        y = wr.top - h;
    SetWindowPos(c->list, HWND_TOP, wr.left, y, wr.right - wr.left, h, SWP_NOACTIVATE);
    int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    if (sel >= 0)
        SendMessage(c->list, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    c->dropped = true;
    ShowWindow(c->list, SW_SHOWNOACTIVATE);
    UpdateWindow(c->list);
    TrackDroppedList(c->list, buttonDown);
    Redraw(hwnd);
}

void Select(HWND hwnd, Combo* c, int index) {
    int count = static_cast<int>(SendMessage(c->list, LB_GETCOUNT, 0, 0));
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    if (index == sel)
        return;
    SendMessage(c->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Redraw(hwnd);
    Notify(hwnd, CBN_SELCHANGE);
}

void Key(HWND hwnd, Combo* c, UINT vk) {
    int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    int count = static_cast<int>(SendMessage(c->list, LB_GETCOUNT, 0, 0));
    int page = 8;
    switch (vk) {
    case VK_F4:
        if (c->dropped)
            Close(hwnd, c);
        else
            Open(hwnd, c, false);
        break;
    case VK_UP:
    case VK_LEFT:
        Select(hwnd, c, sel < 0 ? 0 : sel - 1);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        Select(hwnd, c, sel < 0 ? 0 : sel + 1);
        break;
    case VK_PRIOR:
        Select(hwnd, c, sel - page);
        break;
    case VK_NEXT:
        Select(hwnd, c, sel + page);
        break;
    case VK_HOME:
        Select(hwnd, c, 0);
        break;
    case VK_END:
        Select(hwnd, c, count - 1);
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        Close(hwnd, c);
        break;
    default:
        break;
    }
}

void Paint(HWND hwnd, Combo* c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    Fill(dc, rc, GetSysColor(COLOR_WINDOW));
    int bw = std::min<int>(ScrollBarWidth(), rc.right);
    RECT field = R(rc.left, rc.top, rc.right - bw + 1, rc.bottom);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &field, frame);
    // The button with its arrow and bar.
    RECT button = R(rc.right - bw, rc.top, rc.right, rc.bottom);
    style::ComboButton(dc, button, c->dropped, !IsWindowEnabled(hwnd));
    DeleteObject(frame);
    // The selected line.
    RECT text = field;
    InflateRect(&text, -2, -2);
    int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(c->font));
    SetBkMode(dc, TRANSPARENT);
    if (c->focused && !c->dropped) {
        Fill(dc, text, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    if (sel >= 0) {
        int len =
            static_cast<int>(SendMessage(c->list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
        std::string s(static_cast<size_t>(std::max(len, 0)) + 1, '\0');
        SendMessage(c->list, LB_GETTEXT, static_cast<WPARAM>(sel),
                    reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(std::max(len, 0)));
        RECT tr = text;
        tr.left += 1;
        s = ShownLine(dc, s, tr.right - tr.left);
        DrawLabel(dc, s, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false);
    }
    if (c->focused)
        DrawFocusRect(dc, &text);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    ValidateRect(hwnd, nullptr);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Combo* c = C(hwnd);
    if (!c) {
        if (msg == WM_NCCREATE) {
            user::SetWindowExtra(hwnd, std::make_unique<Combo>());
            // WS_VSCROLL is the dropped list's; the closed box has no scroll bar.
            DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        DWORD style = static_cast<DWORD>(cs->style);
        DWORD listStyle =
            WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | ((style & CBS_SORT) ? LBS_SORT : 0);
        c->list = CreateWindowEx(user::kExPopupMenu, kComboListClass, "", listStyle, 0, 0,
                                 std::max(cs->cx, 1), 10, hwnd, 0, cs->hInstance, nullptr);
        if (!c->list)
            return -1;
        SetListOwner(c->list, hwnd);
        c->listHeight = std::max(cs->cy - ClosedHeight(c), 0);
        SetWindowPos(hwnd, 0, 0, 0, cs->cx, ClosedHeight(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        if (c->list) {
            DestroyWindow(c->list);
            c->list = 0;
        }
        break;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // While dropped, Enter and Esc close the list instead of working the dialog.
        if (c->dropped && m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFONT:
        c->font = static_cast<HFONT>(wParam);
        SendMessage(c->list, WM_SETFONT, wParam, 0);
        {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, ClosedHeight(c),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return c->font;
    case WM_PAINT:
        Paint(hwnd, c);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        c->focused = true;
        Redraw(hwnd);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        Close(hwnd, c);
        Redraw(hwnd);
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        if (c->dropped)
            Close(hwnd, c);
        else
            Open(hwnd, c, true);
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, c, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) { // Alt+Down opens, Alt+Up closes
            if (c->dropped)
                Close(hwnd, c);
            else
                Open(hwnd, c, false);
            return 0;
        }
        break;
    case WM_CHAR: {
        // The first letter selects the next line that starts with it.
        SendMessage(c->list, WM_CHAR, wParam, lParam);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
        Select(hwnd, c, sel - static_cast<int16_t>(wParam) / WHEEL_DELTA);
        return 0;
    }
    case WM_COMMAND:
        // From the list.
        if (static_cast<HWND>(LOWORD(lParam)) == c->list) {
            int code = static_cast<int16_t>(HIWORD(lParam));
            if (code == LBN_SELCHANGE) {
                Redraw(hwnd);
                Notify(hwnd, CBN_SELCHANGE);
            } else if (code == kListChosen || code == kListCancel) {
                Close(hwnd, c);
            }
        }
        return 0;

    case CB_ADDSTRING:
        return ToList(c, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = ToList(c, LB_DELETESTRING, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case CB_RESETCONTENT:
        ToList(c, LB_RESETCONTENT, 0, 0);
        Redraw(hwnd);
        return CB_OKAY;
    case CB_GETCOUNT:
        return ToList(c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(c, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        LRESULT r = ToList(c, LB_SETCURSEL, wParam, 0);
        Redraw(hwnd);
        return r;
    }
    case CB_GETLBTEXT:
        return ToList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(c, LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING:
        return ToList(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT r = ToList(c, LB_SELECTSTRING, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case CB_GETITEMDATA:
        return ToList(c, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
        return ToList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT:
        return FontHeight(ControlFont(c->font));
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(hwnd, c, false);
        else
            Close(hwnd, c);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            GetWindowRect(hwnd, r);
            r->bottom = r->top + ClosedHeight(c) + c->listHeight;
        }
        return CB_OKAY;
    case CB_LIMITTEXT:
    case CB_SETEDITSEL:
    case CB_GETEDITSEL:
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI:
    case CB_SETITEMHEIGHT:
    case CB_DIR:
        return CB_ERR;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterComboBox() {
    RegisterSystemClass("COMBOBOX", CS_DBLCLKS, ComboProc);
}

} // namespace win16::ctl
