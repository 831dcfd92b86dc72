// STATIC: text (left, centred, right, with & mnemonics), rectangles, frames and icons.
#include "user/controls_internal.h"

namespace win16::ctl {

namespace {

// Runs the STATIC class with one window procedure and a small record per window for its font and
// icon. The record is attached at WM_NCCREATE, and messages that find none get default handling.
// Changes to the text, icon or enabled state only invalidate the control; WM_PAINT then draws it
// afresh from the low style bits, the window text and the stored handles.
struct Static : user::WindowExtra {
    HFONT font = 0;
    HICON icon = 0;
};

// The cast holds because StaticProc attaches nothing but a Static to its windows. Null before
// WM_NCCREATE.
Static* St(HWND hwnd) {
    return static_cast<Static*>(user::GetWindowExtra(hwnd));
}

void LoadTheIcon(HWND hwnd, Static* s) {
    char name[128];
    // For an icon control the window text is the icon's resource name. It is read at creation
    // only, so a later WM_SETTEXT does not load another icon.
    GetWindowText(hwnd, name, sizeof name);
    if (!name[0])
        return;
    HINSTANCE inst = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    s->icon = LoadIcon(inst, name);
}

void Paint(HWND hwnd, Static* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD type = TypeBits(hwnd, 0x0F);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    switch (type) {
    case SS_BLACKRECT:
        Fill(dc, rc, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        Fill(dc, rc, GetSysColor(COLOR_BACKGROUND));
        break;
    case SS_WHITERECT:
        Fill(dc, rc, GetSysColor(COLOR_WINDOW));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        int color = type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                    : type == SS_GRAYFRAME ? COLOR_BACKGROUND
                                           : COLOR_WINDOW;
        HBRUSH b = CreateSolidBrush(GetSysColor(color));
        FrameRect(dc, &rc, b);
        DeleteObject(b);
        break;
    }
    case SS_ICON:
        Fill(dc, rc, GetSysColor(COLOR_WINDOW));
        if (s->icon)
            DrawIcon(dc, 0, 0, s->icon);
        break;
    default: {
        Fill(dc, rc, GetSysColor(COLOR_WINDOW));
        char buf[1024];
        int n = GetWindowText(hwnd, buf, sizeof buf);
        HGDIOBJ old = SelectObject(dc, ControlFont(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // Left, centred and right text wraps at word breaks; any other type that reaches this case
        // stays on a single line.
        UINT format = DT_EXPANDTABS;
        if (type == SS_CENTER)
            format |= DT_CENTER | DT_WORDBREAK;
        else if (type == SS_RIGHT)
            format |= DT_RIGHT | DT_WORDBREAK;
        else if (type == SS_LEFT)
            format |= DT_WORDBREAK;
        else
            format |= DT_SINGLELINE;
        DrawLabel(dc, std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0), rc, format,
                  !(style & SS_NOPREFIX));
        // The old font goes back before EndPaint gives up the DC, so the control's font is not
        // left selected in it.
        SelectObject(dc, old);
        break;
    }
    }
    EndPaint(hwnd, &ps);
    ValidateRect(hwnd, nullptr);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Static* s = St(hwnd);
    if (!s) {
        // The default handler still answers WM_NCCREATE: a zero result here would make
        // CreateWindowEx give up the window.
        if (msg == WM_NCCREATE)
            user::SetWindowExtra(hwnd, std::make_unique<Static>());
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_CREATE:
        if (TypeBits(hwnd, 0x0F) == SS_ICON) {
            LoadTheIcon(hwnd, s);
            // An icon control takes the icon's size.
            SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // The mouse goes through a static control to what lies beneath it.
        return HTTRANSPARENT;
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return s->font;
    case STM_SETICON: {
        HICON old = s->icon;
        s->icon = static_cast<HICON>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case STM_GETICON:
        return s->icon;
    case WM_SETTEXT: {
        // The default handler stores the text first, so the repaint shows the new one.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero says the background is dealt with. Paint fills the rectangle itself, except for
        // the frame types, which leave their inside as it was.
        return 1;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterStatic() {
    RegisterSystemClass("STATIC", CS_PARENTDC, StaticProc);
}

} // namespace win16::ctl
