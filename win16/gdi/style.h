// The Windows 3.1 look, drawn in one place: buttons, check boxes, radio buttons, group
// boxes, 3D edges, scroll bars, frames and captions. Controls and the non-client code
// call these with a DC and rectangles in its logical coordinates; text is drawn in the
// DC's selected font, and every size scales with the screen's DPI.
#pragma once

#include "gdi/frame.h"
#include "win16/gdi.h"

#include <string_view>

namespace win16::style {

// Button states, combined.
inline constexpr UINT kPressed = 0x01;
inline constexpr UINT kDefault = 0x02;
inline constexpr UINT kDisabled = 0x04;
inline constexpr UINT kFocus = 0x08;

enum class Check : uint8_t { Off, On, Indeterminate };
enum class Arrow : uint8_t { Up, Down, Left, Right };

// A size at 96 DPI scaled to the screen.
int Px(int size96);

void Fill(HDC dc, const RECT& r, COLORREF color);

// The face of a push button: rounded black outline (two pixels for the default button),
// light and shadow bevel (a thin shadow when pressed), button-face fill.
void ButtonFace(HDC dc, const RECT& r, bool pressed, bool isDefault);
// A whole push button: face, centred label with its mnemonic, grey when disabled,
// focus rectangle around the label when focused. The label moves when pressed.
void PushButton(HDC dc, const RECT& r, std::string_view text, UINT state);

// Side of the square of a check box and of the circle of a radio button.
int CheckSize();
// A check box or radio button control: the mark left of the text (right with
// textLeft), the text vertically centred, the focus rectangle around the text. The
// control's rectangle is first filled with `background`.
void CheckBox(HDC dc, const RECT& r, std::string_view text, Check check, UINT state, bool textLeft,
              COLORREF background);
void RadioButton(HDC dc, const RECT& r, std::string_view text, bool checked, UINT state,
                 bool textLeft, COLORREF background);
// A group box: the frame from the middle of the text line down, the text breaking it.
void GroupBox(HDC dc, const RECT& r, std::string_view text, UINT state, COLORREF background);

// One-pixel 3D edges: sunken (shadow top and left, light bottom and right) or raised.
void Edge(HDC dc, const RECT& r, bool sunken);
// SS_BLACKFRAME and SS_BLACKRECT, and the border of bordered controls.
void BlackFrame(HDC dc, const RECT& r);

// Scroll bars: arrow buttons, thumb and track, each in its own rectangle.
void ArrowButton(HDC dc, const RECT& r, Arrow arrow, bool pressed, bool disabled);
void ScrollThumb(HDC dc, const RECT& r);
void ScrollTrack(HDC dc, const RECT& r, bool pressed);
struct ScrollParts {
    RECT arrow1{}, track1{}, thumb{}, track2{}, arrow2{}; // thumb empty when the range is empty
};
ScrollParts LayoutScrollBar(const RECT& bar, bool vertical, int pos, int minPos, int maxPos);
// pressedPart: 0 none, 1 first arrow, 2 track before the thumb, 3 thumb, 4 track after, 5 second
// arrow.
void ScrollBar(HDC dc, const RECT& bar, bool vertical, int pos, int minPos, int maxPos,
               bool disabled, int pressedPart);
// The drop-down button of a combo box: an arrow over a bar.
void ComboButton(HDC dc, const RECT& r, bool pressed, bool disabled);

// Menus: the frame of a pop-up menu, an item (highlighted in the selection colours, grey
// when disabled, a check mark in the left margin of checkWidth pixels, the text after a
// tab right-aligned), a separator, and the check mark alone (centred in its box).
void PopupMenuFrame(HDC dc, const RECT& r);
void MenuItem(HDC dc, const RECT& item, std::string_view text, bool highlighted, bool disabled,
              bool checked, int checkWidth);
void MenuSeparator(HDC dc, const RECT& item);
void CheckMark(HDC dc, const RECT& box, COLORREF color);
int CheckMarkWidth();

// The non-client area of a window in a window DC (0,0 is the window's top left):
// borders and frames, the caption with its centred bold title in the active or
// inactive colours, the system-menu box, the base of the menu bar.
void WindowFrame(HDC windowDC, const FrameLayout& layout, int width, int height,
                 std::string_view title, bool active);

} // namespace win16::style
