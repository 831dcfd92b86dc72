// The dialog manager: dialogs from templates, the modal loop, the default dialog
// procedure, the keyboard interface and the item helpers.
#include "gdi/frame.h"
#include "user/controls_internal.h"
#include "win16/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace win16::ctl {

namespace {

struct Dialog : user::WindowExtra {
    DLGPROC proc = nullptr;
    std::vector<HWND> controls; // template order: the tab and group order
    HFONT font = 0;
    bool ownFont = false;
    int baseX = 8, baseY = 16;
    int defId = IDOK;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND lastFocus = 0;
    bool initializing = false;
};

struct CreateParams {
    DLGPROC proc;
};

Dialog* D(HWND hwnd) {
    if (!IsDialog(hwnd))
        return nullptr;
    return static_cast<Dialog*>(user::GetWindowExtra(hwnd));
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

bool Usable(HWND hwnd) {
    return IsWindow(hwnd) && (StyleOf(hwnd) & WS_VISIBLE) && IsWindowEnabled(hwnd);
}

LRESULT Code(HWND control, const MSG* msg = nullptr) {
    return SendMessage(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
}

bool IsPushButton(HWND control) {
    return (Code(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

std::vector<HWND> Controls(HWND dialog) {
    if (Dialog* d = D(dialog)) {
        std::vector<HWND> alive;
        for (HWND c : d->controls)
            if (IsWindow(c) && GetParent(c) == dialog)
                alive.push_back(c);
        return alive;
    }
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// The child of the dialog that holds the focus (the focus may sit in a grandchild).
HWND FocusControl(HWND dialog) {
    HWND f = GetFocus();
    while (f && GetParent(f) && GetParent(f) != dialog)
        f = GetParent(f);
    return f && GetParent(f) == dialog ? f : 0;
}

// The default push button follows the focus among push buttons and returns to the
// dialog's default id otherwise.
void UpdateDefaultLook(HWND dialog, HWND focus) {
    Dialog* d = D(dialog);
    if (!d)
        return;
    HWND wanted = focus && IsPushButton(focus) ? focus : GetDlgItem(dialog, d->defId);
    for (HWND c : Controls(dialog)) {
        LRESULT code = Code(c);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        bool shouldBe = c == wanted && IsPushButton(c);
        if (isDefault != shouldBe)
            SendMessage(c, BM_SETSTYLE, shouldBe ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FocusTo(HWND dialog, HWND control) {
    if (!control)
        return;
    // An edit box given the focus by the keyboard selects all its text.
    if (Code(control) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SetFocus(control);
    UpdateDefaultLook(dialog, control);
}

// The checked radio button of the group that control starts, or control itself.
// Back to the control that had the focus when the dialog was last left, else to the first
// tab stop.
void RestoreFocus(HWND dialog, const Dialog& d) {
    HWND f = IsWindow(d.lastFocus) && GetParent(d.lastFocus) == dialog
                 ? d.lastFocus
                 : GetNextDlgTabItem(dialog, 0, FALSE);
    if (f)
        SetFocus(f);
}

HWND CheckedInGroup(HWND dialog, HWND control) {
    if (!(Code(control) & DLGC_RADIOBUTTON))
        return control;
    std::vector<HWND> list = Controls(dialog);
    auto it = std::find(list.begin(), list.end(), control);
    if (it == list.end())
        return control;
    size_t start = static_cast<size_t>(it - list.begin());
    while (start > 0 && !(StyleOf(list[start]) & WS_GROUP))
        start--;
    for (size_t i = start; i < list.size(); i++) {
        if (i != start && (StyleOf(list[i]) & WS_GROUP))
            break;
        if ((Code(list[i]) & DLGC_RADIOBUTTON) && SendMessage(list[i], BM_GETCHECK, 0, 0) &&
            Usable(list[i]))
            return list[i];
    }
    return control;
}

void PressDefault(HWND dialog) {
    Dialog* d = D(dialog);
    HWND focus = FocusControl(dialog);
    HWND button = 0;
    int id = d ? d->defId : IDOK;
    if (focus && IsPushButton(focus)) {
        button = focus;
        id = GetDlgCtrlID(focus);
    } else {
        button = GetDlgItem(dialog, id);
    }
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// A mnemonic: the control whose text has &letter, after the focus, in tab order.
bool Mnemonic(HWND dialog, char letter) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::vector<HWND> list = Controls(dialog);
    if (list.empty())
        return false;
    HWND focus = FocusControl(dialog);
    auto at = std::find(list.begin(), list.end(), focus);
    size_t start = at == list.end() ? list.size() - 1 : static_cast<size_t>(at - list.begin());
    for (size_t k = 1; k <= list.size(); k++) {
        HWND c = list[(start + k) % list.size()];
        if (!IsWindow(c) || !(StyleOf(c) & WS_VISIBLE))
            continue;
        LRESULT code = Code(c);
        bool isStatic = (code & DLGC_STATIC) != 0;
        if (isStatic && (StyleOf(c) & SS_NOPREFIX) && !(code & DLGC_BUTTON))
            continue;
        char text[256];
        GetWindowText(c, text, sizeof text);
        if (ctl::Mnemonic(text) != up)
            continue;
        if (isStatic) {
            // A label hands the focus to the next control that can take it.
            size_t i = (start + k) % list.size();
            for (size_t j = 1; j < list.size(); j++) {
                HWND n = list[(i + j) % list.size()];
                if (Usable(n) && !(Code(n) & DLGC_STATIC)) {
                    FocusTo(dialog, n);
                    return true;
                }
            }
            return true;
        }
        if (!IsWindowEnabled(c))
            continue;
        if (IsPushButton(c)) {
            ClickButton(c);
        } else if (code & DLGC_BUTTON) {
            FocusTo(dialog, c);
            ClickButton(c);
        } else {
            FocusTo(dialog, c);
        }
        return true;
    }
    return false;
}

bool IsOurs(HWND dialog, HWND hwnd) {
    return hwnd == dialog || IsChild(dialog, hwnd);
}

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto d = std::make_unique<Dialog>();
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams)
            d->proc = static_cast<const CreateParams*>(cs->lpCreateParams)->proc;
        user::SetWindowExtra(hwnd, std::move(d));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    Dialog* d = D(hwnd);
    if (d && d->proc) {
        BOOL handled = d->proc(hwnd, msg, wParam, lParam);
        switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLOR:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            return handled;
        default:
            if (handled)
                return handled;
        }
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

int DialogUnitsX(Dialog* d, int x) {
    return MulDiv(x, d->baseX, 4);
}
int DialogUnitsY(Dialog* d, int y) {
    return MulDiv(y, d->baseY, 8);
}

// The horizontal unit is the average width of the 52 letters as drawn, rounded to the
// nearest pixel, as Windows takes it: the faces that stand in for Helv are wider than
// their average-width field says, and a unit cut short would cut the texts laid out in it.
int DialogBaseX(HFONT font) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return std::max(1, (TextWidth(font, kLetters) / 26 + 1) / 2);
}

HWND Build(HINSTANCE instance, const res::DialogResource& t, HWND owner, DLGPROC proc, LPARAM param,
           bool modal) {
    // The dialog font: the template's (bold, as Windows 3.x makes it), else the system font.
    HFONT font = 0;
    bool ownFont = false;
    if (t.pointSize > 0) {
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        int dpi = ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96;
        if (ic)
            DeleteDC(ic);
        font = CreateFont(-MulDiv(t.pointSize, dpi, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          VARIABLE_PITCH | FF_SWISS, t.face.c_str());
        ownFont = font != 0;
    }
    int baseX = DialogBaseX(font), baseY = FontHeight(font);
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    HMENU menu = t.menu.Empty() ? 0
                                : LoadMenu(instance, t.menu.ordinal ? MAKEINTRESOURCE(t.menu.id)
                                                                    : t.menu.text.c_str());
    // The template gives the client area; the frame goes around it.
    RECT rc = R(MulDiv(t.x, baseX, 4), MulDiv(t.y, baseY, 8), MulDiv(t.x + t.cx, baseX, 4),
                MulDiv(t.y + t.cy, baseY, 8));
    if (owner && !(t.style & DS_ABSALIGN) && (style & WS_CHILD)) {
        // Child dialogs are placed in their parent's client area.
    } else if (owner && !(t.style & DS_ABSALIGN)) {
        POINT o = P(0, 0);
        ClientToScreen(owner, &o);
        OffsetRect(&rc, o.x, o.y);
    }
    FrameInsets insets = FrameInsetsFor(style, exStyle, menu != 0);
    rc.left = static_cast<int16_t>(rc.left - insets.left);
    rc.top = static_cast<int16_t>(rc.top - insets.top);
    rc.right = static_cast<int16_t>(rc.right + insets.right);
    rc.bottom = static_cast<int16_t>(rc.bottom + insets.bottom);
    if (!(style & WS_CHILD)) {
        // Keep it on the screen.
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        int dx = rc.right > sw ? sw - rc.right : 0, dy = rc.bottom > sh ? sh - rc.bottom : 0;
        OffsetRect(&rc, dx, dy);
        OffsetRect(&rc, rc.left < 0 ? -rc.left : 0, rc.top < 0 ? -rc.top : 0);
    }
    CreateParams cp{proc};
    const char* cls = t.className.empty() ? kDialogClass : t.className.c_str();
    HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, rc.left, rc.top,
                              rc.right - rc.left, rc.bottom - rc.top, owner, menu, instance, &cp);
    if (!dlg) {
        if (menu)
            DestroyMenu(menu);
        if (ownFont)
            DeleteObject(font);
        return 0;
    }
    Dialog* d = D(dlg);
    if (!d) { // a private class that is not a dialog
        DestroyWindow(dlg);
        return 0;
    }
    d->font = font;
    d->ownFont = ownFont;
    d->baseX = baseX;
    d->baseY = baseY;
    d->modal = modal;
    for (const res::ControlItem& c : t.controls) {
        if (!IsWindow(dlg))
            return 0;
        HWND ctl =
            CreateWindowEx(c.exStyle, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD,
                           DialogUnitsX(d, c.x), DialogUnitsY(d, c.y), DialogUnitsX(d, c.cx),
                           DialogUnitsY(d, c.cy), dlg, static_cast<HMENU>(c.id), instance, nullptr);
        if (!ctl) {
            DestroyWindow(dlg);
            return 0;
        }
        if (font)
            SendMessage(ctl, WM_SETFONT, font, 0);
        d->controls.push_back(ctl);
        if (c.className == "BUTTON" && (c.style & 0x0F) == BS_DEFPUSHBUTTON)
            d->defId = c.id;
    }
    if (font)
        SendMessage(dlg, WM_SETFONT, font, 0);
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    d->initializing = true;
    LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, first, param);
    if (!IsWindow(dlg))
        return 0;
    d = D(dlg);
    d->initializing = false;
    if (setFocus && first)
        FocusTo(dlg, CheckedInGroup(dlg, first));
    if ((t.style & WS_VISIBLE) || modal) {
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
    }
    return dlg;
}

} // namespace

void RegisterDialogClass() {
    RegisterSystemClass(kDialogClass, CS_SAVEBITS, DialogWndProc, IDC_ARROW,
                        static_cast<HBRUSH>(COLOR_WINDOW + 1));
}

HWND BuildDialogFrom(HINSTANCE instance, const res::DialogResource& t, HWND owner, DLGPROC proc,
                     LPARAM param, bool modal) {
    user::RegisterSystemClasses();
    return Build(instance, t, owner, proc, param, modal);
}

HWND BuildDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param,
                 bool modal) {
    user::RegisterSystemClasses();
    const res::DialogResource* t = res::FindDialog(name);
    if (!t)
        return 0;
    return Build(instance, *t, owner, proc, param, modal);
}

int RunModal(HWND dlg, HWND owner) {
    Dialog* d = D(dlg);
    if (!d)
        return -1;
    MSG msg;
    while (IsWindow(dlg) && D(dlg) && !D(dlg)->ended) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The program is ending: leave the quit message for the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    int result = IsWindow(dlg) && D(dlg) ? D(dlg)->result : 0;
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        if (IsWindow(dlg) && GetActiveWindow() == dlg)
            SetActiveWindow(owner);
    }
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    return result;
}

} // namespace win16::ctl

using namespace win16::ctl;

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    if (!win16::res::FindDialog(name))
        return -1;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    HWND dlg = BuildDialog(instance, name, owner, proc, param, true);
    if (!dlg) {
        if (owner && ownerWasEnabled)
            EnableWindow(owner, TRUE);
        return -1;
    }
    return RunModal(dlg, ownerWasEnabled ? owner : 0);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, FARPROC proc) {
    return DialogBoxParam(instance, name, owner,
                          reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(proc)), 0);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return BuildDialog(instance, name, owner, proc, 0, false);
}

BOOL EndDialog(HWND dialog, int result) {
    Dialog* d = D(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    // Wakes the modal loop, which may be waiting for input.
    PostMessage(dialog, WM_NULL, 0, 0);
    if (!d->modal)
        DestroyWindow(dialog);
    return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog* d = D(dialog);
    if (!d)
        return DefWindowProc(dialog, msg, wParam, lParam);
    switch (msg) {
    case WM_CLOSE: {
        // Closing is cancelling, unless the procedure took WM_CLOSE itself.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        LRESULT r = DefWindowProc(dialog, msg, wParam, lParam);
        if (GetMenu(dialog))
            PaintMenuBar(dialog);
        return r;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(dialog, &ps);
        EndPaint(dialog, &ps);
        ValidateRect(dialog, nullptr);
        return 0;
    }
    case WM_ERASEBKGND: {
        HDC dc = static_cast<HDC>(wParam);
        RECT rc;
        GetClientRect(dialog, &rc);
        Fill(dc, rc, GetSysColor(COLOR_WINDOW));
        return 1;
    }
    case WM_SETFONT:
        if (!d->font)
            d->font = static_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return d->font;
    case DM_GETDEFID:
        return MAKELRESULT(d->defId, DC_HASDEFID);
    case DM_SETDEFID:
        d->defId = wParam;
        UpdateDefaultLook(dialog, FocusControl(dialog));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(dialog, FocusControl(dialog), wParam != 0);
        FocusTo(dialog, target);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND f = FocusControl(dialog))
                d->lastFocus = f;
        } else if (!d->initializing) {
            RestoreFocus(dialog, *d);
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, *d);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        if (d->ownFont && d->font)
            DeleteObject(d->font);
        d->font = 0;
        break;
    default:
        break;
    }
    return DefWindowProc(dialog, msg, wParam, lParam);
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog) || !IsOurs(dialog, msg->hwnd))
        return FALSE;
    HWND focus = FocusControl(dialog);
    LRESULT code = focus ? Code(focus, msg) : 0;
    switch (msg->message) {
    case WM_KEYDOWN: {
        if (code & DLGC_WANTMESSAGE)
            break;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            if (HWND next = GetNextDlgTabItem(dialog, focus, shift))
                FocusTo(dialog, CheckedInGroup(dialog, next));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, focus, back);
            if (next && next != focus) {
                FocusTo(dialog, next);
                if ((Code(next) & DLGC_RADIOBUTTON) && TypeBits(next, 0x0F) == BS_AUTORADIOBUTTON)
                    ClickButton(next);
            }
            return TRUE;
        }
        case VK_RETURN:
            PressDefault(dialog);
            return TRUE;
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR:
        // A letter alone works a mnemonic where the focus does not take characters.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) && msg->wParam > ' ' &&
            Mnemonic(dialog, static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    case WM_SYSCHAR:
        if (Mnemonic(dialog, static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c : Controls(dialog))
        if (GetDlgCtrlID(c) == static_cast<WORD>(id))
            return c;
    return 0;
}

int GetDlgCtrlID(HWND control) {
    return IsWindow(control) ? static_cast<int>(GetWindowWord(control, GWW_ID)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND c = GetDlgItem(dialog, id))
        SetWindowText(c, text ? text : "");
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    return c ? GetWindowText(c, buffer, size) : 0;
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[16];
    if (isSigned)
        wsprintf(buf, "%d", static_cast<int16_t>(value));
    else
        wsprintf(buf, "%u", value);
    SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL FAR* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    char buf[64];
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemText(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        p++;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        p++;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        if (value > 65535)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p)
        return 0;
    if (negative)
        value = -value;
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (HWND c : Controls(dialog)) {
        int id = GetDlgCtrlID(c);
        if (id >= firstId && id <= lastId)
            SendMessage(c, BM_SETCHECK, id == checkId ? 1 : 0, 0);
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Controls(dialog);
    if (list.empty())
        return 0;
    auto at = std::find(list.begin(), list.end(), control);
    size_t n = list.size();
    size_t start =
        at == list.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(at - list.begin());
    for (size_t k = 1; k <= n; k++) {
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        if (Usable(list[i]) && (StyleOf(list[i]) & WS_TABSTOP))
            return list[i];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Controls(dialog);
    auto at = std::find(list.begin(), list.end(), control);
    if (at == list.end())
        return control;
    size_t i = static_cast<size_t>(at - list.begin());
    // The group: from the control with WS_GROUP at or before it to the next one.
    size_t first = i;
    while (first > 0 && !(StyleOf(list[first]) & WS_GROUP))
        first--;
    size_t last = i;
    while (last + 1 < list.size() && !(StyleOf(list[last + 1]) & WS_GROUP))
        last++;
    size_t n = last - first + 1;
    for (size_t k = 1; k <= n; k++) {
        size_t j = previous ? first + (i - first + n - k) % n : first + (i - first + k) % n;
        if (Usable(list[j]))
            return list[j];
    }
    return control;
}

LONG GetDialogBaseUnits() {
    HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return MAKELONG(DialogBaseX(system), FontHeight(system));
}
