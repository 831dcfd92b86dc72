// The images behind icon handles of LoadIcon: program icons from the resources, and the
// system's own icons, drawn with the painter's primitives in the Windows 3.1 manner.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/image.h"
#include "user/window_internal.h"
#include "win16/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace win16 {
namespace {

// A 32 x 32 image drawn on a transparent surface.
Image Draw(WORD id) {
    Surface s;
    s.Resize(32, 32);
    // Resize leaves opaque black, so the pixels are cleared to alpha 0 first; what the drawing
    // below does not touch stays transparent in the icon.
    std::fill(s.pixels.begin(), s.pixels.end(), 0u);
    HDC dc = gdi::CreateSurfaceDC(&s, gdi::DCKind::Memory, 0, 0, 0, {{0, 0, 32, 32}});
    // The previous brush and pen go back into the DC before the new ones are deleted, because a
    // GDI object must not be deleted while it is selected.
    auto ellipse = [&](int l, int t, int r, int b, COLORREF fill, COLORREF line) {
        HBRUSH br = CreateSolidBrush(fill);
        HPEN pen = CreatePen(PS_SOLID, 1, line);
        HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
        Ellipse(dc, l, t, r, b);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(br);
        DeleteObject(pen);
    };
    // The negative height asks for 22 units of character height without internal leading. The
    // transparent background mode keeps the shape already drawn behind the letter.
    auto glyph = [&](const char* text, COLORREF color, int top) {
        LOGFONT lf{};
        lf.lfHeight = -22;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Tms Rmn");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        RECT r{0, static_cast<int16_t>(top), 32, 32};
        DrawText(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    };
    switch (id) {
    case 32513: { // IDI_HAND: the red stop sign
        ellipse(1, 1, 31, 31, RGB(255, 0, 0), RGB(0, 0, 0));
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
        HGDIOBJ op = SelectObject(dc, pen);
        MoveTo(dc, 10, 10);
        LineTo(dc, 22, 22);
        MoveTo(dc, 22, 10);
        LineTo(dc, 10, 22);
        SelectObject(dc, op);
        DeleteObject(pen);
        break;
    }
    case 32514: // IDI_QUESTION
        ellipse(1, 1, 31, 31, RGB(255, 255, 255), RGB(0, 0, 0));
        glyph("?", RGB(0, 0, 255), 3);
        break;
    case 32515: { // IDI_EXCLAMATION: a yellow triangle
        // The half width grows by one every two rows: row 2 gives 1 and spans 15 to 17, row 29
        // gives 14 and spans 2 to 30.
        for (int y = 2; y < 30; ++y) {
            int half = (y - 2) / 2 + 1;
            RECT r{static_cast<int16_t>(16 - half), static_cast<int16_t>(y),
                   static_cast<int16_t>(16 + half), static_cast<int16_t>(y + 1)};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // Yellow covers the black row except for one pixel at each end, which forms the
            // outline. The two rows of the tip and the last row stay black.
            if (half > 1 && y < 29) {
                HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
                InflateRect(&r, -1, 0);
                FillRect(dc, &r, yellow);
                DeleteObject(yellow);
            }
        }
        glyph("!", RGB(0, 0, 0), 6);
        break;
    }
    case 32516: // IDI_ASTERISK: information
        ellipse(1, 1, 31, 31, RGB(255, 255, 255), RGB(0, 0, 255));
        glyph("i", RGB(0, 0, 255), 3);
        break;
    default: { // IDI_APPLICATION: a window
        RECT r{2, 4, 30, 28};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT bar{3, 5, 29, 10};
        // A system colour index plus one stands for a brush in FillRect, so there is no object to
        // delete.
        FillRect(dc, &bar, static_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
        break;
    }
    }
    // The DC draws into the local surface, so it is deleted while that surface still exists; the
    // pixels are then copied out.
    DeleteDC(dc);
    Image img;
    img.width = 32;
    img.height = 32;
    img.pixels = s.pixels;
    return img;
}

// The map owns the images through pointers, so an address handed out by ResolveIcon stays valid
// while further icons are added.
std::map<HICON, std::unique_ptr<Image>>& Resolved() {
    static std::map<HICON, std::unique_ptr<Image>> cache;
    return cache;
}

// An empty name, a resource that is not found and data that cannot be decoded all give null, so
// callers need a single test.
std::unique_ptr<Image> DecodeResource(res::ImageKind kind, const std::string& name) {
    if (name.empty())
        return nullptr;
    const res::ImageResource* r = res::FindImage(kind, name.c_str());
    if (!r)
        return nullptr;
    auto decoded = DecodeImage(
        std::string_view(reinterpret_cast<const char*>(r->data.data()), r->data.size()));
    return decoded ? std::make_unique<Image>(std::move(*decoded)) : nullptr;
}

} // namespace

// An image found by LookupIcon wins and is not cached here. Otherwise the cache is tried, then a
// system icon is drawn or a resource decoded. The caller gets a borrowed pointer and must not
// delete it.
const Image* ResolveIcon(HICON icon) {
    if (const Image* own = LookupIcon(icon))
        return own;
    auto& cache = Resolved();
    if (auto it = cache.find(icon); it != cache.end())
        return it->second.get();
    std::unique_ptr<Image> img;
    // A nonzero id selects a drawn icon; an id without its own case in Draw gets the window
    // picture.
    if (WORD id = user::SystemIconId(icon)) {
        img = std::make_unique<Image>(Draw(id));
    } else {
        img = DecodeResource(res::ImageKind::Icon, user::IconResourceName(icon));
        // Failures are not stored, so a later call for the same handle tries again.
        if (!img)
            return nullptr;
    }
    return (cache[icon] = std::move(img)).get();
}

// Cursors have their own cache, apart from that of the icons, so equal handle values of the two
// kinds cannot return each other's image. As there, only successful decodes are kept.
const Image* ResolveCursor(HCURSOR cursor) {
    static std::map<HCURSOR, std::unique_ptr<Image>> cache;
    if (auto it = cache.find(cursor); it != cache.end())
        return it->second.get();
    auto img = DecodeResource(res::ImageKind::Cursor, user::CursorResourceName(cursor));
    return img ? (cache[cursor] = std::move(img)).get() : nullptr;
}

} // namespace win16
