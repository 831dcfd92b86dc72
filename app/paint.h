// The popup's paint state and the painting of its one word.
#pragma once

#include <windows.h>

#define POPUP_TEXT "  Clip  "

// 7 just created; 0 normal, 1 active, both before their background fill; 2 normal and
// 3 or 9 active once filled.
extern BYTE PaintState;

#define PAINT_NEW 7
#define PAINT_NORMAL 0
#define PAINT_ACTIVE 1
#define PAINT_NORMAL_FILLED 2
#define PAINT_ACTIVE_FILLED 3

// The popup font from the settings: face, height, width and weight there, the rest fixed.
void PopupLogFont(LOGFONT* lf);
// Paints the popup between BeginPaint and EndPaint.
void PaintPopup(HWND hwnd, HDC dc);
// CMD_SET_POPUP_STATE: the new state and the whole popup invalidated.
void SetPopupPaintState(BYTE state);
