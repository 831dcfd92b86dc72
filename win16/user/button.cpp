// BUTTON: push and default push buttons, check boxes, radio buttons and group boxes.
#include "gdi/style.h"
#include "user/controls_internal.h"

#include <algorithm>

namespace win16::ctl {

namespace {

// Keeps each button's state in a record beside its window and turns mouse, Space and BM_ messages
// into a look and, when a press ends on the button, a BN_CLICKED. ButtonProc makes the record at
// WM_NCCREATE and leaves earlier messages to DefWindowProc. A press sets pushed; its release runs
// Click, which updates the check of an automatic kind before it notifies. State changes only
// invalidate the window, and Paint later draws everything from the record and the window's style.
struct Button : user::WindowExtra {
    UINT check = 0;
    bool pushed = false;   // drawn pressed (mouse or Space held)
    bool tracking = false; // the mouse button went down on it
    // Space went down here, so its release clicks; a release whose key-down went to another window
    // does nothing.
    bool spaceDown = false;
    bool focused = false;
    HFONT font = 0;
};

Button* B(HWND hwnd) {
    return static_cast<Button*>(user::GetWindowExtra(hwnd));
}
// Read afresh for each message and paint, since BM_SETSTYLE can change the kind of a living
// button.
DWORD Kind(HWND hwnd) {
    return TypeBits(hwnd, 0x0F);
}

bool IsPush(DWORD k) {
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON;
}
bool IsRadio(DWORD k) {
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

std::string Text(HWND hwnd) {
    char buf[512];
    int n = GetWindowText(hwnd, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

void Paint(HWND hwnd, Button* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(b->font));
    SetBkMode(dc, TRANSPARENT);
    DWORD kind = Kind(hwnd);
    std::string text = Text(hwnd);
    UINT state = (b->pushed ? style::kPressed : 0) |
                 (IsWindowEnabled(hwnd) ? 0 : style::kDisabled) | (b->focused ? style::kFocus : 0) |
                 (kind == BS_DEFPUSHBUTTON ? style::kDefault : 0);
    bool textLeft = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    COLORREF background = GetSysColor(COLOR_WINDOW);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (IsPush(kind)) {
        style::PushButton(dc, rc, text, state);
    } else if (kind == BS_GROUPBOX) {
        style::GroupBox(dc, rc, text, state, background);
    } else if (IsRadio(kind)) {
        style::RadioButton(dc, rc, text, b->check != 0, state, textLeft, background);
    } else {
        style::Check check = b->check == BST_CHECKED         ? style::Check::On
                             : b->check == BST_INDETERMINATE ? style::Check::Indeterminate
                                                             : style::Check::Off;
        style::CheckBox(dc, rc, text, check, state, textLeft, background);
    }
    // The font belongs to whoever set it, so it must not stay selected in the DC after painting.
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    ValidateRect(hwnd, nullptr);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Unchecks the other radio buttons of this one's group (up to the next WS_GROUP).
void UncheckGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    HWND start = hwnd;
    // Walks back to the sibling that opens the group, or to the first sibling if none has
    // WS_GROUP. With A (WS_GROUP), B, C, D (WS_GROUP), a click on C walks back to A, then unchecks
    // A and B and stops at D.
    while (!(GetWindowLong(start, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != start && (GetWindowLong(w, GWL_STYLE) & WS_GROUP))
            break;
        // The low style bits mean something else in other window classes, so the sibling must also
        // say it is a radio button through WM_GETDLGCODE.
        if (w != hwnd && IsRadio(TypeBits(w, 0x0F)) &&
            SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessage(w, BM_SETCHECK, 0, 0);
    }
}

// Plain check boxes and radio buttons keep their check here; changing it is left to the parent.
// For automatic kinds the check changes first, so a parent that asks BM_GETCHECK during BN_CLICKED
// gets the new value.
void Click(HWND hwnd, Button* b) {
    DWORD kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, b->check ? 0 : 1, 0);
    } else if (kind == BS_AUTO3STATE) {
        // Cycles 0, 1, 2 and back to 0.
        SendMessage(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        UncheckGroup(hwnd);
    }
    // Comes last because the parent's handler may destroy the button; b must not be used after
    // this.
    Notify(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Button* b = B(hwnd);
    if (!b) {
        if (msg == WM_NCCREATE)
            user::SetWindowExtra(hwnd, std::make_unique<Button>());
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    DWORD kind = Kind(hwnd);
    switch (msg) {
    case WM_GETDLGCODE:
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(kind))
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_SETFONT:
        b->font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return b->font;
    case WM_PAINT:
        Paint(hwnd, b);
        return 0;
    // Claims the background is done, so nothing is wiped before Paint draws over it.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        // The new text must be stored before the repaint, which reads it back from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        b->focused = true;
        Redraw(hwnd);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        if (b->pushed || b->tracking) {
            // Losing the focus abandons a press without a click. The flags are cleared before the
            // capture goes, so messages sent by the release find no press under way.
            b->pushed = b->tracking = b->spaceDown = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        Redraw(hwnd);
        return 0;
    case BM_GETCHECK:
        return b->check;
    case BM_SETCHECK: {
        // Kinds that can't be checked store 0. Of the others, only the three-state kinds keep a 2;
        // a plain check box turns it into 1.
        UINT v = IsCheck(kind) || IsRadio(kind) ? wParam : 0;
        if (kind != BS_3STATE && kind != BS_AUTO3STATE && v > 1)
            v = 1;
        if (v != b->check) {
            b->check = v;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check sits in the low bits, with 4 for pushed and 8 for focused: a checked button
        // with the focus gives 1 + 8 = 9.
        return b->check | (b->pushed ? 4 : 0) | (b->focused ? 8 : 0);
    case BM_SETSTATE:
        // Changes the look alone: no click follows and the parent isn't notified.
        if ((wParam != 0) != b->pushed) {
            b->pushed = wParam != 0;
            Redraw(hwnd);
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Only the four kind bits are replaced; the window styles and BS_LEFTTEXT stay as they
        // were.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0x0FUL) | (wParam & 0x0F)));
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and is handled as another press,
    // so two fast clicks notify twice.
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX)
            return 0;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        b->tracking = true;
        b->pushed = true;
        // With the capture, moves and the release still arrive when the pointer has left the
        // button.
        SetCapture(hwnd);
        Redraw(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p = PointOf(lParam);
            bool in = PtInRect(&rc, p) != 0;
            // Dragging off lifts the button and dragging back presses it again, with a repaint
            // only when the pointer crosses the edge.
            if (in != b->pushed) {
                b->pushed = in;
                Redraw(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->tracking) {
            // Saved before the flags are cleared: it tells whether the button was still pressed,
            // so a release outside makes no click.
            bool in = b->pushed;
            b->tracking = false;
            b->pushed = false;
            ReleaseCapture();
            Redraw(hwnd);
            if (in)
                Click(hwnd, b);
        }
        return 0;
    case WM_KEYDOWN:
        // Space is ignored during a mouse press, so the two can't both click. Key repeats only set
        // the same flags again, as the click waits for the key to come up.
        if (wParam == VK_SPACE && kind != BS_GROUPBOX && !b->tracking) {
            b->spaceDown = true;
            b->pushed = true;
            Redraw(hwnd);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            b->pushed = false;
            Redraw(hwnd);
            Click(hwnd, b);
            return 0;
        }
        break;
    case WM_CHAR:
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// The dialog manager's mnemonic and default-button presses.
void ClickButton(HWND hwnd) {
    // Goes straight to the click, with no pressed look or focus change, and does nothing if the
    // window has no record.
    if (Button* b = B(hwnd))
        Click(hwnd, b);
}

void RegisterButton() {
    RegisterSystemClass("BUTTON", CS_DBLCLKS | CS_PARENTDC, ButtonProc);
}

} // namespace win16::ctl
