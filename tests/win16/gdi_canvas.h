// A surface DC over a w x h surface of one colour, for pixel checks of what GDI draws.
#pragma once

#include <windows.h>

#include "gdi/device.h"

#include <algorithm>
#include <cstring>

struct Canvas {
    win16::Surface surface;
    HDC dc = 0;
    // The DC's origin at (ox, oy) of the surface, clipped to clip (surface coordinates; empty
    // for the whole surface).
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255), int ox = 0, int oy = 0,
           RECT clip = {0, 0, 0, 0}) {
        surface.Resize(w, h);
        for (auto& p : surface.pixels)
            p = win16::gdi::ToPixel(fill);
        if (IsRectEmpty(&clip))
            SetRect(&clip, 0, 0, w, h);
        dc = win16::gdi::CreateSurfaceDC(&surface, win16::gdi::DCKind::Paint, 0, ox, oy,
                                         {{clip.left, clip.top, clip.right, clip.bottom}});
    }
    ~Canvas() { DeleteDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    COLORREF At(int x, int y) const { return win16::gdi::ToColorRef(surface.Row(y)[x]); }
    // Bounding box of the pixels that differ from `fill`, in surface coordinates.
    RECT Ink(COLORREF fill = RGB(255, 255, 255)) const {
        RECT r{32767, 32767, -1, -1};
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (At(x, y) != fill) {
                    r.left = std::min<int16_t>(r.left, x);
                    r.top = std::min<int16_t>(r.top, y);
                    r.right = std::max<int16_t>(r.right, x + 1);
                    r.bottom = std::max<int16_t>(r.bottom, y + 1);
                }
        return r;
    }
    // How many pixels of r have colour c.
    int Count(COLORREF c, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
        return n;
    }
};

// The popup's text as the popup draws it: "  Clip  " in 8-point "Helv" at 96 DPI, centred,
// `shift` pixels above the rectangle's top and not clipped to it.
inline void DrawPopupText(HDC dc, RECT rc, int backgroundColour, int textColour, int shift) {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "Helv");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkColor(dc, GetSysColor(backgroundColour));
    SetTextColor(dc, GetSysColor(textColour));
    rc.top = static_cast<int16_t>(rc.top - shift);
    DrawText(dc, "  Clip  ", -1, &rc, DT_CENTER | DT_NOCLIP);
    SelectObject(dc, old);
    DeleteObject(font);
}
