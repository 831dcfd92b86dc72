// Pixel checks: brushes in the system-colour form, DrawText placement and clipping,
// mnemonics, invalid bytes, clip regions, stock objects and DCs.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/image.h"
#include "gdi_canvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

HFONT PopupFont() {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = 0x1A;
    std::strcpy(lf.lfFaceName, "Helv");
    return CreateFontIndirect(&lf);
}

TEST(GdiDraw, SystemColourBrushesFillWithTheSchemeColour) {
    const int indices[] = {COLOR_BTNFACE, COLOR_ACTIVECAPTION, COLOR_WINDOW, COLOR_BTNSHADOW};
    for (int index : indices) {
        Canvas c(20, 10, RGB(1, 2, 3));
        RECT r{2, 2, 18, 8};
        EXPECT_EQ(FillRect(c.dc, &r, static_cast<HBRUSH>(index + 1)), 1);
        EXPECT_EQ(c.At(2, 2), GetSysColor(index));
        EXPECT_EQ(c.At(17, 7), GetSysColor(index));
        EXPECT_EQ(c.At(18, 8), RGB(1, 2, 3)); // right and bottom are outside
        EXPECT_EQ(c.At(1, 1), RGB(1, 2, 3));
    }
    // The Windows 3.1 scheme.
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_CAPTIONTEXT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
}

TEST(GdiDraw, ClipTextIsCentredStartsAtTheTopAndIsNotClipped) {
    // The popup's paint: client 36 x 14 inside a larger surface so that the text may
    // run past the rectangle without reaching the surface's edge.
    for (int shift : {0, 3, -2}) {
        SCOPED_TRACE(shift);
        Canvas c(100, 40, GetSysColor(COLOR_BTNFACE));
        HFONT font = PopupFont();
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRIC tm{};
        GetTextMetrics(c.dc, &tm);
        SetBkColor(c.dc, GetSysColor(COLOR_ACTIVECAPTION));
        SetTextColor(c.dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT r{30, 10, 60, 24}; // narrower than the text
        r.top = static_cast<int16_t>(r.top + shift);
        int width = LOWORD(GetTextExtent(c.dc, "  Clip  ", 8));
        ASSERT_GT(width, r.right - r.left);
        EXPECT_EQ(DrawText(c.dc, "  Clip  ", -1, &r, DT_CENTER | DT_NOCLIP), tm.tmHeight);
        // The opaque cell: exactly the text extent, centred, from the top edge down.
        RECT cell = c.Ink(GetSysColor(COLOR_BTNFACE));
        int left = 30 + (30 - width) / 2;
        EXPECT_EQ(cell.left, left);
        EXPECT_EQ(cell.right, left + width);
        EXPECT_EQ(cell.top, 10 + shift);
        EXPECT_EQ(cell.bottom, 10 + shift + tm.tmHeight);
        // The text colour reaches the pixels: the glyphs of "Clip" in white.
        int bright = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                bright += GetRValue(c.At(x, y)) > 160;
        EXPECT_GT(bright, 20);
        EXPECT_GT(c.Count(GetSysColor(COLOR_CAPTIONTEXT), cell), 0);
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
}

TEST(GdiDraw, DrawTextClipsUnlessNoClipAndAligns) {
    Canvas c(100, 40, RGB(255, 255, 255));
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{10, 5, 30, 30};
    DrawText(c.dc, "WWWWWWWW", -1, &r, DT_SINGLELINE);
    RECT ink = c.Ink(RGB(255, 255, 255));
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);

    // Right and bottom alignment, vertical centring.
    Canvas d(100, 40, RGB(255, 255, 255));
    SetBkMode(d.dc, OPAQUE);
    SetBkColor(d.dc, RGB(0, 255, 0));
    TEXTMETRIC tm{};
    GetTextMetrics(d.dc, &tm);
    int w = LOWORD(GetTextExtent(d.dc, "ab", 2));
    RECT rr{0, 0, 90, 38};
    DrawText(d.dc, "ab", 2, &rr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    ink = d.Ink(RGB(255, 255, 255));
    EXPECT_EQ(ink.right, 90);
    EXPECT_EQ(ink.left, 90 - w);
    EXPECT_EQ(ink.top, (38 - tm.tmHeight) / 2);
}

TEST(GdiDraw, CalcRectWordBreakAndLines) {
    Canvas c(10, 10, RGB(255, 255, 255));
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    int wordW = LOWORD(GetTextExtent(c.dc, "alpha", 5));
    // Three lines from explicit line ends; the width of the longest.
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawText(c.dc, "alpha\r\nbe\nc", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(r.right, wordW);
    EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
    // Word break: each word on its own line when only one fits.
    RECT w{0, 0, static_cast<int16_t>(wordW + 2), 0};
    EXPECT_EQ(DrawText(c.dc, "alpha alpha alpha", -1, &w, DT_CALCRECT | DT_WORDBREAK),
              3 * tm.tmHeight);
    EXPECT_LE(w.right, wordW + 2);
    // A word longer than the line is broken, never lost.
    RECT n{0, 0, static_cast<int16_t>(wordW / 2), 0};
    EXPECT_GE(DrawText(c.dc, "alpha", -1, &n, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    // Single line ignores line ends.
    RECT s{0, 0, 1000, 0};
    EXPECT_EQ(DrawText(c.dc, "a\r\nb", -1, &s, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    // Tabs expand to 8 average characters.
    RECT t{0, 0, 1000, 0};
    DrawText(c.dc, "\tx", -1, &t, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    EXPECT_EQ(t.right, 8 * tm.tmAveCharWidth + LOWORD(GetTextExtent(c.dc, "x", 1)));
    // Prefixes: "&&" is one '&', a single '&' takes no room; DT_NOPREFIX keeps both.
    RECT p1{0, 0, 1000, 0}, p2{0, 0, 1000, 0};
    DrawText(c.dc, "a&&b&c", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p1.right, LOWORD(GetTextExtent(c.dc, "a&bc", 4)));
    DrawText(c.dc, "a&&b", -1, &p2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(p2.right, LOWORD(GetTextExtent(c.dc, "a&&b", 4)));
}

TEST(GdiDraw, MnemonicIsUnderlined) {
    Canvas a(80, 30, RGB(255, 255, 255)), b(80, 30, RGB(255, 255, 255));
    for (Canvas* c : {&a, &b})
        SetBkMode(c->dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(a.dc, &tm);
    RECT r{0, 0, 80, 30};
    DrawText(a.dc, "&Save", -1, &r, DT_SINGLELINE);
    DrawText(b.dc, "Save", -1, &r, DT_SINGLELINE);
    // The underline lies below the baseline, under the 'S' only.
    int sWidth = LOWORD(GetTextExtent(a.dc, "S", 1));
    int y = tm.tmAscent + 1;
    bool underlined = false;
    for (int yy = tm.tmAscent; yy < tm.tmHeight; ++yy) {
        if (a.Count(RGB(0, 0, 0), RECT{0, static_cast<int16_t>(yy), static_cast<int16_t>(sWidth),
                                       static_cast<int16_t>(yy + 1)}) >= sWidth - 1) {
            underlined = true;
            y = yy;
        }
    }
    EXPECT_TRUE(underlined);
    EXPECT_EQ(b.Count(RGB(0, 0, 0), RECT{0, static_cast<int16_t>(y), static_cast<int16_t>(sWidth),
                                         static_cast<int16_t>(y + 1)}),
              0);
    EXPECT_EQ(a.Count(RGB(0, 0, 0), RECT{static_cast<int16_t>(sWidth + 2), static_cast<int16_t>(y),
                                         80, static_cast<int16_t>(y + 1)}),
              0);
}

TEST(GdiDraw, InvalidBytesAreDrawnVisibly) {
    // Bytes that decode to nothing in either character set (0x81 in Windows-1252, a
    // lone continuation byte in UTF-8), and control characters.
    const char* samples[] = {"\x81", "\x01", "\xC3"};
    for (const char* s : samples) {
        Canvas c(40, 30, RGB(255, 255, 255));
        SetBkMode(c.dc, TRANSPARENT);
        EXPECT_GT(LOWORD(GetTextExtent(c.dc, s, 1)), 0);
        TextOut(c.dc, 2, 2, s, 1);
        RECT ink = c.Ink(RGB(255, 255, 255));
        EXPECT_GT(ink.right, ink.left);
    }
    // A byte in the middle takes room: the text is as wide as with a visible mark.
    Canvas c(10, 10, RGB(255, 255, 255));
    EXPECT_GT(LOWORD(GetTextExtent(c.dc,
                                   "a\x81"
                                   "b",
                                   3)),
              LOWORD(GetTextExtent(c.dc, "ab", 2)));
}

TEST(GdiDraw, DrawingStaysInsideTheClip) {
    // A DC whose origin is at (10, 5) and whose clip is an invalid part of the client.
    Canvas c(60, 40, RGB(255, 255, 255), 10, 5, RECT{20, 10, 40, 25});
    RECT all{-10, -5, 50, 35};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Ink(RGB(255, 255, 255)).left, 20);
    EXPECT_EQ(c.Ink(RGB(255, 255, 255)).top, 10);
    EXPECT_EQ(c.Ink(RGB(255, 255, 255)).right, 40);
    EXPECT_EQ(c.Ink(RGB(255, 255, 255)).bottom, 25);
    // Clip operations narrow it further and SaveDC / RestoreDC bring it back.
    int saved = SaveDC(c.dc);
    EXPECT_EQ(ExcludeClipRect(c.dc, 15, 10, 20, 15), COMPLEXREGION);
    RECT box;
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 5);
    EXPECT_FALSE(PtVisible(c.dc, 16, 11));
    EXPECT_TRUE(PtVisible(c.dc, 11, 6));
    EXPECT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_TRUE(PtVisible(c.dc, 16, 11));
    // Text, lines and rectangles are clipped too.
    Canvas t(60, 40, RGB(255, 255, 255), 0, 0, RECT{0, 0, 10, 40});
    TextOut(t.dc, 0, 0, "WWWWWWWWWW", 10);
    MoveTo(t.dc, 0, 20);
    LineTo(t.dc, 60, 20);
    Rectangle(t.dc, 0, 25, 60, 35);
    EXPECT_LE(t.Ink(RGB(255, 255, 255)).right, 10);
}

TEST(GdiDraw, LinesRectanglesFramesAndInversion) {
    Canvas c(30, 30, RGB(255, 255, 255));
    MoveTo(c.dc, 2, 2);
    LineTo(c.dc, 12, 2); // the last point is not drawn
    EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(11, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(12, 2), RGB(255, 255, 255));
    EXPECT_EQ(LOWORD(MoveTo(c.dc, 0, 0)), 12);

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    Rectangle(c.dc, 5, 5, 15, 15); // black outline, red inside, right/bottom exclusive
    EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.At(14, 14), RGB(0, 0, 0));
    EXPECT_EQ(c.At(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(c.At(10, 10), RGB(255, 0, 0));
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock objects stay

    RECT f{20, 20, 28, 28};
    FrameRect(c.dc, &f, static_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
    EXPECT_EQ(c.At(20, 24), RGB(0, 0, 128));
    EXPECT_EQ(c.At(24, 24), RGB(255, 255, 255));
    InvertRect(c.dc, &f);
    EXPECT_EQ(c.At(24, 24), RGB(0, 0, 0));
    InvertRect(c.dc, &f);
    EXPECT_EQ(c.At(24, 24), RGB(255, 255, 255));
    // The focus rectangle is dotted and removed by drawing it again.
    RECT g{0, 20, 10, 30};
    DrawFocusRect(c.dc, &g);
    EXPECT_NE(c.At(0, 20), c.At(1, 20));
    DrawFocusRect(c.dc, &g);
    EXPECT_EQ(c.Count(RGB(255, 255, 255), g), 100);
    PatBlt(c.dc, 0, 0, 30, 30, BLACKNESS);
    EXPECT_EQ(c.At(15, 15), RGB(0, 0, 0));
    PatBlt(c.dc, 0, 0, 30, 30, DSTINVERT);
    EXPECT_EQ(c.At(15, 15), RGB(255, 255, 255));
}

TEST(GdiDraw, ContextsAndCaps) {
    win16::gdi::OverrideScreen(0, 0, 0);
    EXPECT_EQ(CreateIC("PRINTER", nullptr, nullptr, nullptr), 0);
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), GetDeviceCaps(ic, LOGPIXELSY));
    EXPECT_GE(GetDeviceCaps(ic, BITSPIXEL), 8);
    // An information context measures text and draws nothing.
    EXPECT_GT(LOWORD(GetTextExtent(ic, "abc", 3)), 0);
    EXPECT_TRUE(TextOut(ic, 0, 0, "abc", 3));
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_FALSE(DeleteDC(ic));
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 0);
    // Metrics scale with the DPI.
    win16::gdi::OverrideScreen(192, 1280, 960);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 40);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 8);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    win16::gdi::OverrideScreen(0, 0, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 18);
}

TEST(GdiDraw, ImagesDecodeAndDraw) {
    const char* text =
        "zimage 3 2 1 0\n; a comment\n. none\n# 000000\nw FFFFFF\npixels\n#.w\nw.#\n";
    auto img = win16::DecodeImage(text);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->hotX, 1);
    EXPECT_EQ(img->pixels[0], 0xFF000000u);
    EXPECT_EQ(img->pixels[1] >> 24, 0u);
    // Malformed: short row, unknown colour, hot spot outside, bad sizes.
    EXPECT_FALSE(win16::DecodeImage("zimage 3 2\n. none\npixels\n...\n..\n"));
    EXPECT_FALSE(win16::DecodeImage("zimage 1 1\n. none\npixels\nx\n"));
    EXPECT_FALSE(win16::DecodeImage("zimage 1 1 1 0\n. none\npixels\n.\n"));
    EXPECT_FALSE(win16::DecodeImage("zimage 0 1\npixels\n"));
    EXPECT_FALSE(win16::DecodeImage("zimage 1 1\n. 12345\npixels\n.\n"));
    EXPECT_FALSE(win16::DecodeImage(""));

    HICON icon = win16::CreateIconFromImage(*img);
    ASSERT_NE(icon, 0);
    Canvas c(10, 10, RGB(0, 255, 0));
    EXPECT_TRUE(DrawIcon(c.dc, 2, 2, icon));
    EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(3, 2), RGB(0, 255, 0)); // transparent
    EXPECT_EQ(c.At(4, 2), RGB(255, 255, 255));
    win16::DestroyIconImage(icon);
    EXPECT_FALSE(DrawIcon(c.dc, 2, 2, icon));
}

TEST(GdiDraw, MemoryDCsAndBitBlt) {
    HDC mem = CreateCompatibleDC(0);
    ASSERT_NE(mem, 0);
    HBITMAP bm = CreateCompatibleBitmap(mem, 8, 8);
    ASSERT_NE(bm, 0);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_NE(old, 0);              // the DC's own first bitmap
    EXPECT_FALSE(DeleteObject(bm)); // selected: kept
    RECT r{0, 0, 8, 8};
    FillRect(mem, &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    Canvas c(20, 20, RGB(255, 255, 255));
    EXPECT_TRUE(BitBlt(c.dc, 4, 4, 8, 8, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(4, 4), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.At(11, 11), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.At(12, 12), RGB(255, 255, 255));
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteObject(old)); // went with the DC
}

} // namespace
