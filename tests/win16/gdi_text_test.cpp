// Fonts and text: LOGFONT heights, metrics consistent with the glyphs drawn, DrawText.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/font.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using win16::gdi::OverrideScreen;

LOGFONT PopupFont(int height) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWeight = 400;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0x1A;
    std::strcpy(lf.lfFaceName, "Helv");
    return lf;
}

// A surface DC covering a w x h surface, for drawing checks.
struct Canvas {
    win16::Surface surface;
    HDC dc = 0;
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        surface.Resize(w, h);
        for (auto& p : surface.pixels)
            p = win16::gdi::ToPixel(fill);
        dc = win16::gdi::CreateSurfaceDC(&surface, win16::gdi::DCKind::Memory, 0, 0, 0,
                                         {{0, 0, w, h}});
    }
    ~Canvas() { DeleteDC(dc); }
    COLORREF At(int x, int y) const { return win16::gdi::ToColorRef(surface.Row(y)[x]); }
    // Rows and columns holding any pixel other than the fill colour.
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
};

class GdiText : public ::testing::Test {
  protected:
    void TearDown() override { OverrideScreen(0, 0, 0); }
};

// The popup font at 96 and 192 DPI: 8 points given as a character height.
TEST_F(GdiText, PopupFontMetricTable) {
    struct Row {
        int dpi;
        int16_t height, ascent, descent, internalLeading;
    } rows[] = {{96, 13, 10, 3, 2}, {192, 24, 19, 5, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dpi);
        OverrideScreen(row.dpi, 640, 480);
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(ic, 0);
        int logPixelsY = GetDeviceCaps(ic, LOGPIXELSY);
        EXPECT_EQ(logPixelsY, row.dpi);
        LOGFONT lf = PopupFont(-((8 * logPixelsY + 36) / 72));
        HFONT font = CreateFontIndirect(&lf);
        ASSERT_NE(font, 0);
        HFONT old = SelectObject(ic, font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(ic, &tm));
        EXPECT_EQ(tm.tmHeight, row.height);
        EXPECT_EQ(tm.tmAscent, row.ascent);
        EXPECT_EQ(tm.tmDescent, row.descent);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmInternalLeading, row.internalLeading);
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - (-lf.lfHeight));
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, 400);
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // variable pitch
        std::printf(
            "dpi %d: lfHeight %d tmHeight %d ascent %d descent %d intLeading %d extLeading %d "
            "aveChar %d maxChar %d\n",
            row.dpi, lf.lfHeight, tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading,
            tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth);
        SelectObject(ic, old);
        EXPECT_TRUE(DeleteObject(font));
        EXPECT_TRUE(DeleteDC(ic));
    }
}
} // namespace
