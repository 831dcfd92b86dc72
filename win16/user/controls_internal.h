// What the dialog manager, the controls and the menus share among themselves.
#pragma once

#include "user/window_internal.h"
#include "win16/controls.h"
#include "win16/gdi.h"

#include <string>
#include <string_view>

namespace win16::ctl {

// The control's id and its parent's WM_COMMAND with MAKELONG(control, code).
void Notify(HWND control, int code);

// The font a control draws with: the one set by WM_SETFONT, else the system font.
HFONT ControlFont(HFONT set);
int FontHeight(HFONT font);
int AverageCharWidth(HFONT font);
int TextWidth(HFONT font, std::string_view text);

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
// A raised 3D button face with its black outline (pressed: the sunken form).
void DrawButtonFace(HDC dc, const RECT& r, bool pressed, bool defaultButton);
// Draws text with & mnemonics (&& shows one &).
void DrawLabel(HDC dc, std::string_view text, RECT r, UINT format, bool prefix = true);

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

// Class registration of each control.
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterDialogClass();

inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kComboListClass = "ComboLBox";

} // namespace win16::ctl

namespace win16::ctl {
// Clicks a button as a mouse click would (checks auto boxes, then BN_CLICKED).
void ClickButton(HWND hwnd);
} // namespace win16::ctl
