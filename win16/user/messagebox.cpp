// MessageBox: a small modal dialog with an icon, the wrapped text and OK / Cancel (and
// the other button sets), in the system font as on Windows 3.1.
#include "display/driver.h"
#include "display/headless/headless.h"
#include "user/controls_internal.h"
#include "win16/resources.h"

#include <algorithm>
#include <map>

namespace win16::ctl {

namespace {

// Turns a style, text and caption into a dialog template sized around the measured text, runs it
// as a modal dialog and returns the id of the button chosen. The style bits pick the buttons and
// the icon, MessageBox lays them out in pixels and converts them to dialog units, and BoxProc
// answers the dialog's messages. The box's parameters travel to BoxProc through the WM_INITDIALOG
// lParam and then stay in a map by window handle until WM_NCDESTROY. When nobody can answer, no
// window is made and the default button is returned at once.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0xFFFE;

// Boxes now waiting in RunModal. MessageBox adds an entry before the modal loop and erases it by
// handle afterwards.
std::vector<MessageBoxInfo>& Boxes() {
    static std::vector<MessageBoxInfo> boxes;
    return boxes;
}

struct Button {
    int id;
    const char* text;
};

// The order matters: it is the order on screen, the default button is an index into it, and the
// first entry is what Esc gives in a box without Cancel.
std::vector<Button> ButtonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    // MB_OK and unknown types end here, so the list is never empty and MessageBox may call front()
    // on it.
    default:
        return {{IDOK, "OK"}};
    }
}

LPCSTR IconFor(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

struct BoxParams {
    UINT style;
    bool hasCancel;
    int onlyButton; // the id Esc gives when there is no Cancel
};

std::map<HWND, BoxParams>& Params() {
    static std::map<HWND, BoxParams> params;
    return params;
}

BOOL CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const BoxParams* p = reinterpret_cast<const BoxParams*>(lParam);
        // Copied, because lParam points at a local variable of MessageBox.
        Params()[hwnd] = *p;
        if (LPCSTR icon = IconFor(p->style))
            SendDlgItemMessage(hwnd, kIconId, STM_SETICON, LoadIcon(0, icon), 0);
        if (p->style & MB_SYSTEMMODAL)
            SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;
    }
    // The entry goes with the window, so a later box that gets the same handle value cannot find
    // old parameters.
    case WM_NCDESTROY:
        Params().erase(hwnd);
        return FALSE;
    case WM_COMMAND: {
        int id = wParam;
        if (id == IDCANCEL) {
            // Esc (and Close) in a box without Cancel gives its first button (OK).
            auto it = Params().find(hwnd);
            // In an MB_OK box Esc arrives as IDCANCEL (2) and leaves as IDOK (1).
            if (it != Params().end() && !it->second.hasCancel)
                id = it->second.onlyButton;
        }
        // An id that has no control in this box does not end the dialog.
        if (GetDlgItem(hwnd, id))
            EndDialog(hwnd, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

bool& BoxesStayOpen() {
    static bool stay = false;
    return stay;
}

// Needs an installed display, which is why MessageBox tests Installed() before it calls this.
bool IsHeadless() {
    return dynamic_cast<display::headless::HeadlessDriver*>(&display::Current()) != nullptr;
}

const std::vector<MessageBoxInfo>& OpenMessageBoxes() {
    return Boxes();
}

// Grows with each box, opened or answered unseen. The unseen ones have a window handle of 0.
std::vector<MessageBoxInfo>& Shown() {
    static std::vector<MessageBoxInfo> shown;
    return shown;
}

} // namespace win16::ctl

using namespace win16::ctl;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    win16::user::RegisterSystemClasses();
    // A stale owner is dropped and the box opens without one.
    if (owner && !IsWindow(owner))
        owner = 0;
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    std::vector<Button> buttons = ButtonsFor(style);
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // The font gives the dialog base units: one horizontal unit is bx / 4 pixels, one vertical
    // unit by / 8.
    int bx = AverageCharWidth(font), by = FontHeight(font);
    int sw = GetSystemMetrics(SM_CXSCREEN);
    bool icon = IconFor(style) != nullptr;
    int iconSize = GetSystemMetrics(SM_CXICON);

    // The text wraps at most at five eighths of the screen.
    RECT textRect = R(0, 0, sw * 5 / 8, 0);
    // If no context can be had, the rectangle keeps its full width and no height, and textH below
    // becomes one line.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (ic) {
        HGDIOBJ old = SelectObject(ic, font);
        // DT_CALCRECT only measures. DT_NOPREFIX matches SS_NOPREFIX on the label, so an '&' is
        // measured as it is drawn.
        DrawText(ic, body.c_str(), static_cast<int>(body.size()), &textRect,
                 DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        SelectObject(ic, old);
        DeleteDC(ic);
    }
    int textW = std::max<int>(textRect.right - textRect.left, 1);
    int textH = std::max<int>(textRect.bottom - textRect.top, by);
    int margin = bx * 2;
    // With bx 8 and by 16 a button is 64 by 29 pixels and the gap is 16, so a row of two is 144
    // wide.
    int buttonW = bx * 8, buttonH = by * 14 / 8 + 1, gap = bx * 2;
    int rowW =
        static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
    int left = margin + (icon ? iconSize + margin : 0);
    int contentH = std::max(textH, icon ? iconSize : 0);
    int clientW = std::max(left + textW + margin, rowW + 2 * margin);
    int clientH = margin + contentH + margin + buttonH + margin * 3 / 4;

    // Both conversions round up so that nothing gets smaller: with bx 8, 13 pixels become 7 units,
    // which are 14 pixels again.
    auto dx = [&](int px) { return (px * 4 + bx - 1) / bx; };
    auto dy = [&](int px) { return (px * 8 + by - 1) / by; };
    win16::res::DialogResource t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = title;
    t.cx = dx(clientW);
    t.cy = dy(clientH);
    // Centred on the screen.
    int sh = GetSystemMetrics(SM_CYSCREEN);
    // Makes x and y screen coordinates instead of offsets from the owner.
    t.style |= DS_ABSALIGN;
    t.x = dx((sw - clientW) / 2);
    t.y = dy((sh - clientH) / 2);
    if (icon) {
        win16::res::ControlItem c;
        c.className = "STATIC";
        c.id = kIconId;
        c.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        c.x = dx(margin);
        c.y = dy(margin);
        c.cx = dx(iconSize);
        c.cy = dy(iconSize);
        t.controls.push_back(c);
    }
    win16::res::ControlItem label;
    label.className = "STATIC";
    label.text = body;
    label.id = kTextId;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP;
    label.x = dx(left);
    // Text lower than the icon is centred beside it: 16 pixels of text by a 32 pixel icon start 8
    // pixels down.
    label.y = dy(margin + (contentH - textH) / 2);
    // A label narrower than the measured text would wrap into more lines than textH has room for,
    // hence the spare unit.
    label.cx = dx(textW) + 1;
    label.cy = dy(textH);
    t.controls.push_back(label);
    // MB_DEFBUTTON2 (0x100) gives index 1. An index past the last button is held to the last, so
    // MB_DEFBUTTON3 with OK / Cancel means Cancel.
    int defIndex = std::min<int>((style & MB_DEFMASK) >> 8, static_cast<int>(buttons.size()) - 1);
    int x = (clientW - rowW) / 2;
    for (size_t i = 0; i < buttons.size(); i++) {
        win16::res::ControlItem b;
        b.className = "BUTTON";
        b.text = buttons[i].text;
        b.id = buttons[i].id;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                  (static_cast<int>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (i == 0 ? WS_GROUP : 0);
        b.x = dx(x);
        b.y = dy(clientH - margin * 3 / 4 - buttonH);
        b.cx = dx(buttonW);
        b.cy = dy(buttonH);
        t.controls.push_back(b);
        x += buttonW + gap;
    }
    BoxParams params{style, false, buttons.front().id};
    for (const Button& b : buttons)
        if (b.id == IDCANCEL)
            params.hasCancel = true;

    if (!win16::display::Installed() || !win16::display::Current().Connected() ||
        (IsHeadless() && !BoxesStayOpen())) {
        // Nobody is there to answer (no screen, a display that has gone, or a test
        // desktop that does not look at boxes): the box is noted and takes its default
        // button.
        Shown().push_back(MessageBoxInfo{0, owner, title, body, style});
        return buttons[static_cast<size_t>(defIndex)].id;
    }
    // Remembered before disabling, so that an owner which was already disabled is not enabled on
    // the way out.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    HWND box = BuildDialogFrom(0, t, owner, BoxProc, reinterpret_cast<LPARAM>(&params), true);
    if (!box) {
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        return 0;
    }
    // The default button takes the focus.
    if (HWND def = GetDlgItem(box, buttons[static_cast<size_t>(defIndex)].id))
        SetFocus(def);
    // Noted before the modal loop, so code that runs inside the loop can find the open box.
    Boxes().push_back(MessageBoxInfo{box, owner, title, body, style});
    Shown().push_back(Boxes().back());
    int result = RunModal(box, ownerWasEnabled ? owner : 0);
    std::erase_if(Boxes(), [box](const MessageBoxInfo& i) { return i.hwnd == box; });
    return result;
}
