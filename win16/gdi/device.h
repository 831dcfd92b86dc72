// Internal: the screen as gdi sees it, GDI objects and device contexts.
#pragma once

#include "gdi/surface.h"
#include "win16/gdi.h"

#include <memory>
#include <vector>

namespace win16::gdi {

// The screen: from the installed driver (640 x 480 at 96 DPI until one is). Tests may
// override it.
int ScreenDpi();
int ScreenWidth();
int ScreenHeight();
void OverrideScreen(int dpi, int width, int height); // dpi 0 ends the override
// A Windows 3.1 size at 96 DPI scaled to the screen's DPI (at least 1 when positive).
int Scaled(int value96);

// 0x00BBGGRR to 0xFFRRGGBB and back.
inline uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

struct IRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    IRect Intersect(const IRect& o) const;
    IRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// A region as a list of disjoint rectangles.
using Region = std::vector<IRect>;
Region Subtract(const Region& region, const IRect& cut);
Region IntersectRegion(const Region& region, const IRect& with);

class Font; // font.h

struct DCState {
    int orgX = 0, orgY = 0;           // surface position of logical (0,0)
    int viewportX = 0, viewportY = 0; // SetViewportOrg
    int windowX = 0, windowY = 0;     // SetWindowOrg
    Region clip;                      // surface coordinates
    HFONT font = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HBITMAP bitmap = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int posX = 0, posY = 0; // current position, logical
};

enum class DCKind : uint8_t { Info, Memory, Window, Client, Paint };

struct DC {
    DCKind kind = DCKind::Info;
    Surface* surface = nullptr;              // null: measuring only
    int surfaceWidth = 0, surfaceHeight = 0; // the surface's size when the DC was made
    HBITMAP defaultBitmap = 0;               // a memory DC's own first bitmap
    HWND hwnd = 0;
    int baseX = 0, baseY = 0; // surface position of the window or client origin
    Region baseClip;          // what clip selection cannot extend beyond
    DCState state;
    std::vector<DCState> saved;

    int ToSurfaceX(int x) const { return x + baseX + state.viewportX - state.windowX; }
    int ToSurfaceY(int y) const { return y + baseY + state.viewportY - state.windowY; }
    IRect ToSurface(const RECT& r) const {
        return {ToSurfaceX(r.left), ToSurfaceY(r.top), ToSurfaceX(r.right), ToSurfaceY(r.bottom)};
    }
};

// A DC drawing on a surface: origin (surface position of its logical 0,0) and clip in
// surface coordinates. Used by user/ for window DCs and by tests.
HDC CreateSurfaceDC(Surface* surface, DCKind kind, HWND hwnd, int originX, int originY,
                    const Region& clip);
DC* LookupDC(HDC hdc);
// Replaces a pair of a DC's coordinates (an origin, the current position) and returns the old
// pair as MAKELONG(x, y); 0 for an unknown DC. DCPoint only reads the pair.
DWORD SwapDCPoint(HDC hdc, int DCState::*x, int DCState::*y, int newX, int newY);
DWORD DCPoint(HDC hdc, int DCState::*x, int DCState::*y);

struct Brush {
    UINT style = BS_SOLID;
    COLORREF color = 0;
};
struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
struct Bitmap {
    Surface surface;
};

// Object lookups; brushes accept the system-colour form (COLOR_x + 1).
bool LookupBrush(HBRUSH h, Brush& out);
const Pen* LookupPen(HPEN h);
std::shared_ptr<Font> LookupFont(HFONT h);
Bitmap* LookupBitmap(HBITMAP h);
std::shared_ptr<Font> SelectedFont(const DC& dc);

// Pixel primitives on a DC (surface coordinates, clipped).
void FillSurfaceRect(DC& dc, IRect r, uint32_t argb);
void InvertSurfaceRect(DC& dc, IRect r);
void BlendSurfacePixel(DC& dc, int x, int y, uint32_t argb, int alpha);

} // namespace win16::gdi
