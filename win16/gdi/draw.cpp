// Drawing: rectangles, lines, pixels, blits and icons, clipped to the DC.
#include "gdi/device.h"
#include "gdi/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace win16::gdi {

// Draws straight into the 32-bit pixels of a DC's surface. The public calls take logical
// coordinates, map them to the surface and hand them to a few primitives: FillSurfaceRect and
// InvertSurfaceRect cut a rectangle by the clip list, while PenPixel and BlendSurfacePixel ask
// Visible about each point. Pen pixels are combined through the DC's rop2; brush fills and blits
// do not use it. LineTo starts at the current position, which MoveTo or an earlier LineTo left in
// the DC state.
void FillSurfaceRect(DC& dc, IRect r, uint32_t argb) {
    if (!dc.surface)
        return;
    for (const IRect& c : dc.state.clip) {
        IRect in = r.Intersect(c);
        for (int y = in.top; y < in.bottom; ++y)
            std::fill(dc.surface->Row(y) + in.left, dc.surface->Row(y) + in.right, argb);
    }
}

// Relies on the clip rectangles being disjoint: a pixel covered by two of them would be inverted
// twice and come out unchanged. The XOR mask leaves the alpha byte alone.
void InvertSurfaceRect(DC& dc, IRect r) {
    if (!dc.surface)
        return;
    for (const IRect& c : dc.state.clip) {
        IRect in = r.Intersect(c);
        for (int y = in.top; y < in.bottom; ++y) {
            uint32_t* row = dc.surface->Row(y);
            for (int x = in.left; x < in.right; ++x)
                row[x] ^= 0x00FFFFFFu;
        }
    }
}

namespace {

// Tests the clip only, not the surface's size, so the clip itself must lie within the surface.
// Callers that get true may use dc.surface without a null check.
bool Visible(const DC& dc, int x, int y) {
    if (!dc.surface)
        return false;
    for (const IRect& c : dc.state.clip) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return true;
    }
    return false;
}

// Combines the 24 colour bits only. The complements also set the top byte, which the last line
// masks off before making the pixel opaque: R2_NOTMERGEPEN with 0x0000FF and 0xFF0000 gives
// 0xFF00FF00, green. R2_COPYPEN and unknown codes take the default, the plain pen colour.
uint32_t ApplyRop2(int rop, uint32_t dst, uint32_t pen) {
    uint32_t d = dst & 0xFFFFFF, p = pen & 0xFFFFFF, r;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(d | p);
        break;
    case R2_MASKNOTPEN:
        r = d & ~p;
        break;
    case R2_NOTCOPYPEN:
        r = ~p;
        break;
    case R2_MASKPENNOT:
        r = p & ~d;
        break;
    case R2_NOT:
        r = ~d;
        break;
    case R2_XORPEN:
        r = d ^ p;
        break;
    case R2_NOTMASKPEN:
        r = ~(d & p);
        break;
    case R2_MASKPEN:
        r = d & p;
        break;
    case R2_NOTXORPEN:
        r = ~(d ^ p);
        break;
    case R2_NOP:
        r = d;
        break;
    case R2_MERGENOTPEN:
        r = d | ~p;
        break;
    case R2_MERGEPEN:
        r = d | p;
        break;
    case R2_MERGEPENNOT:
        r = p | ~d;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        r = p;
        break;
    }
    return 0xFF000000u | (r & 0xFFFFFF);
}

void PenPixel(DC& dc, int x, int y, uint32_t pen) {
    if (!Visible(dc, x, y))
        return;
    uint32_t& px = dc.surface->Row(y)[x];
    px = ApplyRop2(dc.state.rop2, px, pen);
}

// Pixels of the pen along a line, the last point excluded.
void PenLine(DC& dc, int x0, int y0, int x1, int y1) {
    // An unknown pen handle draws nothing, just as a null pen does.
    const Pen* pen = LookupPen(dc.state.pen);
    if (!pen || pen->style == PS_NULL)
        return;
    uint32_t color = ToPixel(pen->color);
    int w = std::max(1, pen->width);
    // Bresenham's method with dy kept negative, so that one error term serves all directions. From
    // (0,0) to (4,2) err starts at 4 - 2 = 2 and the points drawn are (0,0), (1,1), (2,1) and
    // (3,2). A line whose ends coincide draws nothing.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, n = 0;
    while (!(x0 == x1 && y0 == y1)) {
        // Dots are every second step, dashes six steps on and three off; other styles are solid.
        // The count starts at 0 for each line, so a pattern does not carry on from one LineTo to
        // the next.
        bool on = true;
        if (pen->style == PS_DOT)
            on = (n % 2) == 0;
        if (pen->style == PS_DASH)
            on = (n % 9) < 6;
        if (on) {
            // A wide pen stamps a square around each point: width 3 covers -1 to +1, width 2
            // covers -1 and 0.
            for (int oy = 0; oy < w; ++oy)
                for (int ox = 0; ox < w; ++ox)
                    PenPixel(dc, x0 + ox - w / 2, y0 + oy - w / 2, color);
        }
        ++n;
        // Both tests use the error from before either step, so a diagonal move can change x and y
        // in one turn.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

// The colour is straight, not multiplied by alpha beforehand, and the result is opaque whatever
// the destination's top byte was. The alpha byte of argb is ignored in favour of the separate
// argument.
void BlendSurfacePixel(DC& dc, int x, int y, uint32_t argb, int alpha) {
    if (alpha <= 0 || !Visible(dc, x, y))
        return;
    uint32_t& px = dc.surface->Row(y)[x];
    if (alpha >= 255) {
        px = 0xFF000000u | (argb & 0xFFFFFF);
        return;
    }
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Adding 127 rounds to the nearest value: source 200 over 100 at alpha 64 is (12800 +
        // 19100 + 127) / 255 = 125.
        int s = (argb >> shift) & 0xFF, d = (px >> shift) & 0xFF;
        out |= static_cast<uint32_t>((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    px = out;
}

} // namespace win16::gdi

using namespace win16::gdi;

int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DC* dc = LookupDC(hdc);
    Brush b;
    if (!dc || !rect || !LookupBrush(brush, b))
        return 0;
    // A null brush is a valid brush that paints nothing, so the call still succeeds; 0 is for an
    // unknown DC or brush, or a missing rectangle.
    if (b.style != BS_NULL)
        FillSurfaceRect(*dc, dc->ToSurface(*rect), ToPixel(b.color));
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DC* dc = LookupDC(hdc);
    Brush b;
    if (!dc || !rect || !LookupBrush(brush, b))
        return 0;
    if (b.style == BS_NULL || IsRectEmpty(rect))
        return 1;
    IRect r = dc->ToSurface(*rect);
    uint32_t c = ToPixel(b.color);
    // The edges are one pixel wide and lie inside the rectangle, since right and bottom are
    // exclusive. The corners are filled twice, which does no harm with a plain store.
    FillSurfaceRect(*dc, {r.left, r.top, r.right, r.top + 1}, c);
    FillSurfaceRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillSurfaceRect(*dc, {r.left, r.top, r.left + 1, r.bottom}, c);
    FillSurfaceRect(*dc, {r.right - 1, r.top, r.right, r.bottom}, c);
    return 1;
}

void InvertRect(HDC hdc, LPCRECT rect) {
    DC* dc = LookupDC(hdc);
    if (dc && rect)
        InvertSurfaceRect(*dc, dc->ToSurface(*rect));
}

void DrawFocusRect(HDC hdc, LPCRECT rect) {
    // A dotted XOR outline: drawing it twice removes it.
    DC* dc = LookupDC(hdc);
    if (!dc || !rect || IsRectEmpty(rect) || !dc->surface)
        return;
    IRect r = dc->ToSurface(*rect);
    // The pattern is fixed to surface coordinates, not to the rectangle's corner, so a second call
    // with the same rectangle and origin hits the same pixels and restores them.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && Visible(*dc, x, y))
            dc->surface->Row(y)[x] ^= 0x00FFFFFFu;
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // Each pixel must be toggled once. A rectangle one row high has the same top and bottom
        // row, and a second pass would erase the first; the column test below does the same for
        // one column.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // The corner rows belong to the loop above and are left out here.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // A negative extent reaches back from the start: x 10 with width -4 covers 6 up to, but not
    // including, 10.
    IRect r{dc->ToSurfaceX(std::min(x, x + width)), dc->ToSurfaceY(std::min(y, y + height)),
            dc->ToSurfaceX(std::max(x, x + width)), dc->ToSurfaceY(std::max(y, y + height))};
    Brush b;
    switch (rop) {
    case BLACKNESS:
        FillSurfaceRect(*dc, r, 0xFF000000u);
        return TRUE;
    case WHITENESS:
        FillSurfaceRect(*dc, r, 0xFFFFFFFFu);
        return TRUE;
    case DSTINVERT:
        InvertSurfaceRect(*dc, r);
        return TRUE;
    case PATCOPY:
        if (LookupBrush(dc->state.brush, b) && b.style != BS_NULL)
            FillSurfaceRect(*dc, r, ToPixel(b.color));
        return TRUE;
    case PATINVERT:
        if (LookupBrush(dc->state.brush, b) && b.style != BS_NULL && dc->surface) {
            // Without its top byte the colour leaves the pixel's alpha unchanged under XOR.
            uint32_t c = ToPixel(b.color) & 0xFFFFFF;
            for (const IRect& clip : dc->state.clip) {
                IRect in = r.Intersect(clip);
                for (int yy = in.top; yy < in.bottom; ++yy)
                    for (int xx = in.left; xx < in.right; ++xx)
                        dc->surface->Row(yy)[xx] ^= c;
            }
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    DC* d = LookupDC(dst);
    if (!d)
        return FALSE;
    // Codes other than these five need no source here, so src may be 0 for them. PatBlt returns
    // FALSE for the ones it does not know.
    if (rop != SRCCOPY && rop != SRCINVERT && rop != SRCAND && rop != SRCPAINT && rop != NOTSRCCOPY)
        return PatBlt(dst, x, y, width, height, rop);
    DC* s = LookupDC(src);
    // With two known DCs but no surface on one side there is nothing to copy, and that counts as
    // success; an unknown source is a failure.
    if (!s || !s->surface || !d->surface)
        return s ? TRUE : FALSE;
    for (int row = 0; row < height; ++row) {
        int fy = s->ToSurfaceY(sy + row), ty = d->ToSurfaceY(y + row);
        if (fy < 0 || fy >= s->surface->height)
            continue;
        for (int col = 0; col < width; ++col) {
            int fx = s->ToSurfaceX(sx + col), tx = d->ToSurfaceX(x + col);
            // A source point outside its surface leaves the destination pixel as it was, so a
            // partly outside source copies only the part that exists.
            if (fx < 0 || fx >= s->surface->width || !Visible(*d, tx, ty))
                continue;
            // sp is a copy, dp a reference into the destination row. The cases below set the top
            // byte again, as the raw operations could clear it.
            uint32_t sp = s->surface->Row(fy)[fx], &dp = d->surface->Row(ty)[tx];
            switch (rop) {
            case SRCINVERT:
                dp = 0xFF000000u | ((dp ^ sp) & 0xFFFFFF);
                break;
            case SRCAND:
                dp = 0xFF000000u | ((dp & sp) & 0xFFFFFF);
                break;
            case SRCPAINT:
                dp = 0xFF000000u | ((dp | sp) & 0xFFFFFF);
                break;
            case NOTSRCCOPY:
                dp = 0xFF000000u | (~sp & 0xFFFFFF);
                break;
            default:
                dp = 0xFF000000u | sp;
                break;
            }
        }
    }
    return TRUE;
}

DWORD MoveTo(HDC hdc, int x, int y) {
    return SwapDCPoint(hdc, &DCState::posX, &DCState::posY, x, y);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // Read before MoveTo replaces the position, and narrowed to the 16-bit fields of POINT.
    if (old)
        *old = POINT{static_cast<int16_t>(dc->state.posX), static_cast<int16_t>(dc->state.posY)};
    MoveTo(hdc, x, y);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    PenLine(*dc, dc->ToSurfaceX(dc->state.posX), dc->ToSurfaceY(dc->state.posY), dc->ToSurfaceX(x),
            dc->ToSurfaceY(y));
    // The position moves even when the pen is null or the line is clipped away.
    dc->state.posX = x;
    dc->state.posY = y;
    return TRUE;
}

namespace {
// A box given by any two opposite corners, as left <= right and top <= bottom.
void OrderCorners(int& left, int& top, int& right, int& bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}
} // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    OrderCorners(left, top, right, bottom);
    IRect r{dc->ToSurfaceX(left), dc->ToSurfaceY(top), dc->ToSurfaceX(right),
            dc->ToSurfaceY(bottom)};
    Brush b;
    const Pen* pen = LookupPen(dc->state.pen);
    bool outline = pen && pen->style != PS_NULL;
    int w = outline ? std::max(1, pen->width) : 0;
    // The fill stops short of the outline by the pen's width. Without a pen w is 0 and the brush
    // covers the whole box.
    if (LookupBrush(dc->state.brush, b) && b.style != BS_NULL) {
        FillSurfaceRect(*dc, {r.left + w, r.top + w, r.right - w, r.bottom - w}, ToPixel(b.color));
    }
    if (outline) {
        for (int i = 0; i < w; ++i) {
            int l = r.left + i, t = r.top + i, rr = r.right - 1 - i, bb = r.bottom - 1 - i;
            if (rr < l || bb < t)
                break;
            PenLine(*dc, l, t, rr, t);
            PenLine(*dc, rr, t, rr, bb);
            PenLine(*dc, rr, bb, l, bb);
            PenLine(*dc, l, bb, l, t);
            // Four lines of no length draw nothing, so a box of a single pixel is set here.
            if (rr == l && bb == t)
                PenPixel(*dc, l, t, ToPixel(pen->color));
        }
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    OrderCorners(left, top, right, bottom);
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return TRUE;
    Brush b;
    bool fill = LookupBrush(dc->state.brush, b) && b.style != BS_NULL;
    const Pen* pen = LookupPen(dc->state.pen);
    bool outline = pen && pen->style != PS_NULL;
    double cx = left + w / 2.0, cy = top + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    // Works row by row in logical units. For a box of 10 by 10 the centre of row 0 is at fy = (0.5
    // - 5) / 5 = -0.9, half is 5 * sqrt(0.19) = 2.18, and x runs from 3 up to, but not including,
    // 7.
    for (int y = top; y < bottom; ++y) {
        double fy = (y + 0.5 - cy) / ry;
        double half = rx * std::sqrt(std::max(0.0, 1.0 - fy * fy));
        int x0 = static_cast<int>(std::lround(cx - half)),
            x1 = static_cast<int>(std::lround(cx + half));
        if (x1 <= x0)
            continue;
        if (fill) {
            FillSurfaceRect(
                *dc,
                {dc->ToSurfaceX(x0), dc->ToSurfaceY(y), dc->ToSurfaceX(x1), dc->ToSurfaceY(y) + 1},
                ToPixel(b.color));
        }
    }
    if (outline) {
        uint32_t c = ToPixel(pen->color);
        // The outline: every pixel whose centre lies within a pixel's width of the edge.
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
                double d = std::sqrt(ex * ex + ey * ey);
                // In units of the radius, one pixel is 1 / 5 for radii of 5, so the band is 0.8 to
                // 1.0. The shorter radius decides for both axes; at a radius of 1 or less the band
                // takes in the whole inside.
                double inner = 1.0 - 1.0 / std::min(rx, ry);
                if (d <= 1.0 && d > inner)
                    PenPixel(*dc, dc->ToSurfaceX(x), dc->ToSurfaceY(y), c);
            }
        }
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return static_cast<COLORREF>(-1);
    int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
    // A clipped pixel reports -1 just as an unknown DC does. Visible also covers a DC without a
    // surface.
    if (!Visible(*dc, sx, sy))
        return static_cast<COLORREF>(-1);
    dc->surface->Row(sy)[sx] = ToPixel(color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc || !dc->surface)
        return static_cast<COLORREF>(-1);
    int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
    // Reading is bounded by the surface's size, not by the clip, so a pixel outside the clip can
    // still be read.
    if (sx < 0 || sy < 0 || sx >= dc->surface->width || sy >= dc->surface->height)
        return static_cast<COLORREF>(-1);
    return ToColorRef(dc->surface->Row(sy)[sx]);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    DC* dc = LookupDC(hdc);
    const win16::Image* img = win16::ResolveIcon(icon);
    if (!dc || !img)
        return FALSE;
    // Icons are scaled by whole pixels on high-DPI screens.
    int scale = std::max(1, (ScreenDpi() + 48) / 96);
    int ox = dc->ToSurfaceX(x), oy = dc->ToSurfaceY(y);
    for (int iy = 0; iy < img->height * scale; ++iy) {
        for (int ix = 0; ix < img->width * scale; ++ix) {
            // Dividing by scale repeats each image pixel across a square of scale by scale; its
            // top byte is the blend alpha.
            uint32_t p = img->pixels[static_cast<size_t>(iy / scale) * img->width + ix / scale];
            BlendSurfacePixel(*dc, ox + ix, oy + iy, p, static_cast<int>(p >> 24));
        }
    }
    return TRUE;
}
