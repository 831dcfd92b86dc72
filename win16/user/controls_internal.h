// What the dialog manager, the controls and the menus share among themselves.
#pragma once

#include "user/window_internal.h"
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace win16::ctl {

// The control's id and its parent's WM_COMMAND with MAKELONG(control, code).
void Notify(HWND control, int code);

// The font a control draws with: the one set by WM_SETFONT, else the system font.
HFONT ControlFont(HFONT set);
int FontHeight(HFONT font);
int AverageCharWidth(HFONT font);
int TextWidth(HFONT font, std::string_view text);

inline RECT R(int l, int t, int r, int b) {
    return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                static_cast<int16_t>(b)};
}
inline POINT P(int x, int y) {
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}
// A point from a mouse message's lParam.
inline POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

inline int ScrollBarWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Case-insensitive order of list lines (the ANSI comparison).
int CompareText(const std::string& a, const std::string& b);

// A window procedure's style bits of the control type (the low word of its style).
inline DWORD TypeBits(HWND hwnd, DWORD mask) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & mask;
}

// ---- Scroll bars of controls (WS_VSCROLL / WS_HSCROLL in the non-client area) --------
struct ScrollState {
    int min = 0, max = 0, pos = 0;
    bool shown = true;
};
ScrollState* ScrollOf(HWND hwnd, int bar); // nullptr without that bar
// Handles the non-client messages of a control's scroll bars: painting them after the
// frame, hit testing, clicks, thumb drags (reported as WM_VSCROLL / WM_HSCROLL to the
// control itself). True when the message was consumed.
bool ScrollBarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
void ForgetScrollBars(HWND hwnd);

// ---- Painting helpers (the Windows 3.1 look) -----------------------------------------
void Fill(HDC dc, const RECT& r, COLORREF color);
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
// Draws text with & mnemonics (&& shows one &).
void DrawLabel(HDC dc, std::string_view text, RECT r, UINT format, bool prefix = true);

// A list line as it is shown in `room` pixels of the DC's font, tabs expanded at the
// stops given. A line too wide keeps its last word whole, with the blanks before it:
// what precedes is cut at a character and ends in "...", so that a line that ends in a
// figure ("... +31999") still shows it. A line whose last word alone does not fit, or
// that has none, is returned as it is, to be clipped at its end.
std::string ShownLine(HDC dc, const std::string& line, int room, int tabCount = 0,
                      const int16_t* tabs = nullptr);
// The mnemonic letter of a label ('&x'), upper case, or 0.
char Mnemonic(std::string_view text);

// The dialog a control belongs to: its parent when that is a dialog, else 0.
bool IsDialog(HWND hwnd);

// The drop-down list of a combo box notifies the combo box (not its own parent), with
// two codes of its own: a line was chosen (button released over it) or the list was
// dismissed (a click outside it).
inline constexpr int kListChosen = 0x7FFF;
inline constexpr int kListCancel = 0x7FFE;
void SetListOwner(HWND list, HWND combo);
// The dropped list takes the mouse (tracking a drag when the button is still down).
void TrackDroppedList(HWND list, bool buttonDown);

// Registers a system class (CS_GLOBALCLASS is added); RegisterClass refuses one that exists.
void RegisterSystemClass(LPCSTR name, UINT style, WNDPROCFN proc, LPCSTR cursor = IDC_ARROW,
                         HBRUSH background = 0);
// Class registration of each control.
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterDialogClass();
void RegisterMenus(); // the pop-up menu class and the system-menu handler
// Draws the items of a window's menu bar over the frame's menu bar line.
void PaintMenuBar(HWND hwnd);

inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kComboListClass = "ComboLBox";

} // namespace win16::ctl

namespace win16::ctl {
// Clicks a button as a mouse click would (checks auto boxes, then BN_CLICKED).
void ClickButton(HWND hwnd);
} // namespace win16::ctl

namespace win16::res {
struct DialogResource;
}

namespace win16::ctl {
// Makes a dialog and its controls from a template (sends WM_INITDIALOG, sets the focus,
// shows it when modal or WS_VISIBLE); 0 when it cannot be made.
HWND BuildDialogFrom(HINSTANCE instance, const res::DialogResource& t, HWND owner, DLGPROC proc,
                     LPARAM param, bool modal);
// The modal loop until EndDialog; re-enables and activates the owner, destroys the
// dialog, returns its result.
int RunModal(HWND dialog, HWND owner);

// Open message boxes, innermost last (the test desktop reads and answers them).
struct MessageBoxInfo {
    HWND hwnd;
    HWND owner;
    std::string caption;
    std::string text;
    UINT style;
};
const std::vector<MessageBoxInfo>& OpenMessageBoxes();
// Every box shown since the start (without a screen a box is only noted here and takes
// its default button).
std::vector<MessageBoxInfo>& Shown();
// On the test desktop boxes stay open (to be read and answered) only when a test asks.
bool& BoxesStayOpen();
bool IsHeadless();
} // namespace win16::ctl
