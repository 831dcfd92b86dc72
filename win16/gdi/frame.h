// The non-client area of a window: borders, caption, system-menu box. Painting and hit
// testing share one layout, so what is drawn is what the mouse finds.
#pragma once

#include "win16/gdi.h"

namespace win16 {

// Widths of the non-client area on each side for a window of this style (menu bar
// included when hasMenu), in pixels at the current DPI. WM_NCCALCSIZE and
// AdjustWindowRect use it.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle, bool hasMenu);

// Where the parts of the non-client area lie, in window coordinates (0,0 is the window's
// top left). Empty rectangles for parts the style does not have. Scroll bars are
// reserved here and drawn by their owner with the style painter.
enum class FrameKind : uint8_t { None, Thin, Dialog, Thick };
struct FrameLayout {
    FrameKind kind = FrameKind::None;
    int frame = 0; // width of the border or frame on each side
    RECT client{};
    RECT caption{}; // the caption bar without the system-menu box
    RECT sysMenu{}; // the system-menu box
    RECT menuBar{}; // the menu bar (drawn by the menu code)
    RECT vscroll{};
    RECT hscroll{};
};
FrameLayout LayoutFrame(DWORD style, DWORD exStyle, bool hasMenu, int width, int height);

// Paints the non-client area of a window (WM_NCPAINT, WM_NCACTIVATE), in the active or
// inactive colours as the window's state says.
void PaintWindowFrame(HWND hwnd);

// WM_ERASEBKGND of DefWindowProc: fills the client area with the class brush (a brush
// or the COLOR_x + 1 form); with hdc 0 it takes the window's DC. 1 when it erased.
LRESULT EraseBackground(HWND hwnd, HDC hdc);

// HTCAPTION, HTSYSMENU, HTCLIENT, HTBORDER or HTNOWHERE for a point in screen coordinates.
LRESULT FrameHitTest(HWND hwnd, POINT screen);

} // namespace win16
