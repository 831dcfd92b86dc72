// Rectangles, system metrics and system colours.
#include "gdi/device.h"
#include "gdi/frame.h"
#include "win16/gdi.h"

#include <algorithm>

// Rectangle helpers, system metrics and the system colour table. The rectangle functions that do
// arithmetic on edges in place go through SetRect, which narrows each coordinate to 16 bits.
// Metrics are written as sizes at 96 DPI and scaled on every call, so they follow a change of
// ScreenDpi at once. Colours live in one mutable array that SetSysColors writes and GetSysColor
// reads, both bounded by COLOR_ENDCOLORS.
void SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return;
    r->left = static_cast<int16_t>(left);
    r->top = static_cast<int16_t>(top);
    r->right = static_cast<int16_t>(right);
    r->bottom = static_cast<int16_t>(bottom);
}
void SetRectEmpty(LPRECT r) {
    SetRect(r, 0, 0, 0, 0);
}
void CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src)
        *dst = *src;
}
// Negative amounts shrink the rectangle. Shrinking by more than half its size crosses the edges,
// and IsRectEmpty then reports it empty.
void InflateRect(LPRECT r, int dx, int dy) {
    if (r)
        SetRect(r, r->left - dx, r->top - dy, r->right + dx, r->bottom + dy);
}
void OffsetRect(LPRECT r, int dx, int dy) {
    if (r)
        SetRect(r, r->left + dx, r->top + dy, r->right + dx, r->bottom + dy);
}
// A null pointer counts as empty, as do crossed edges.
BOOL IsRectEmpty(LPCRECT r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that only
    // touch give right == left here and count as not intersecting.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b)
        return FALSE;
    // An empty operand is left out altogether; otherwise a zero rectangle would stretch the union
    // to the origin.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}
// Compares coordinates, not areas: two empty rectangles at different places differ, and a null
// pointer equals nothing, not even another null.
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
// The right and bottom edges lie outside, so a point on the line shared by two adjoining
// rectangles belongs to just one.
BOOL PtInRect(LPCRECT r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

namespace win16::gdi {
// Rounds to the nearest pixel but keeps a positive size at 1 or more, so thin borders don't vanish
// at low DPI. At 120 DPI, 17 gives (2040 + 48) / 96 = 21. Zero and negative values pass through
// unscaled.
int Scaled(int value96) {
    int dpi = ScreenDpi();
    if (value96 <= 0)
        return value96;
    return std::max(1, (value96 * dpi + 48) / 96);
}
} // namespace win16::gdi

int GetSystemMetrics(int index) {
    using win16::gdi::Scaled;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return win16::gdi::ScreenWidth();
    case SM_CYSCREEN:
        return win16::gdi::ScreenHeight();
    case SM_CYFULLSCREEN:
        // The screen less a caption, with one border line given back: 600 rows at 96 DPI leave
        // 581.
        return win16::gdi::ScreenHeight() - Scaled(20) + Scaled(1);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return Scaled(17);
    // Includes one border line; LayoutFrame subtracts SM_CXBORDER to get the bar inside the frame.
    case SM_CYCAPTION:
        return Scaled(20);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return Scaled(1);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return Scaled(4);
    case SM_CXFRAME:
    case SM_CYFRAME:
        return Scaled(4);
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return Scaled(32);
    case SM_CYMENU:
        return Scaled(18);
    case SM_CXSIZE:
    case SM_CYSIZE:
        return Scaled(18);
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return Scaled(100);
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return Scaled(26);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return Scaled(4);
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return Scaled(64);
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CYKANJIWINDOW:
    case SM_DEBUG:
    case SM_SWAPBUTTON:
    case SM_MENUDROPALIGNMENT:
    case SM_PENWINDOWS:
    case SM_DBCSENABLED:
        return 0;
    default:
        return 0;
    }
}

namespace {
// The Windows 3.1 "Windows Default" scheme.
COLORREF g_sysColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 255), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};
} // namespace

COLORREF GetSysColor(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS)
        return 0;
    return g_sysColors[index];
}

void SetSysColors(int count, const int* indices, const COLORREF* colors) {
    if (!indices || !colors)
        return;
    for (int i = 0; i < count; ++i) {
        // A bad index is skipped and the rest still apply. The mask drops the top byte, leaving
        // plain RGB.
        if (indices[i] >= 0 && indices[i] <= COLOR_ENDCOLORS)
            g_sysColors[indices[i]] = colors[i] & 0xFFFFFF;
    }
}
