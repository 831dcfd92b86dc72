// Fonts and text: LOGFONT heights, metrics consistent with the glyphs drawn, DrawText.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/font.h"
#include "gdi_canvas.h"
#include "kernel/charset.h"
#include "testing/desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

const LOGFONT& PopupFontRef(int height) {
    static LOGFONT lf;
    lf = PopupFont(height);
    return lf;
}

class GdiText : public ::testing::Test {
  protected:
    void TearDown() override { OverrideScreen(0, 0, 0); }
};

// The popup font at 96 and 192 DPI on the headless desktop: 8 points given as a
// character height, measured through the information context as the popup does.
struct MetricRow {
    int dpi;
    int16_t height, ascent, descent, internalLeading;
};
void PrintTo(const MetricRow& r, std::ostream* os) {
    *os << r.dpi << " DPI";
}
class PopupFontMetrics : public ::testing::TestWithParam<MetricRow> {};

TEST_P(PopupFontMetrics, Table) {
    const MetricRow row = GetParam();
    win16::testing::DesktopOptions options;
    options.dpi = row.dpi;
    options.width = 640 * row.dpi / 96;
    options.height = 480 * row.dpi / 96;
    win16::testing::Desktop desk(options);
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0);
    int logPixelsY = GetDeviceCaps(ic, LOGPIXELSY);
    EXPECT_EQ(logPixelsY, row.dpi);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), options.width);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 4 * row.dpi / 96);
    LOGFONT lf = PopupFont(MulDiv(-8, logPixelsY, 72));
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
    std::printf("dpi %d: lfHeight %d tmHeight %d ascent %d descent %d intLeading %d extLeading %d "
                "aveChar %d maxChar %d\n",
                row.dpi, lf.lfHeight, tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading,
                tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth);
    SelectObject(ic, old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(ic));
}

INSTANTIATE_TEST_SUITE_P(Gdi, PopupFontMetrics,
                         ::testing::Values(MetricRow{96, 13, 10, 3, 2},
                                           MetricRow{192, 24, 19, 5, 3}),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param.dpi); });

TEST_F(GdiText, LogFontHeightsWeightsAndFaces) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    auto metrics = [&](LOGFONT lf) {
        HFONT f = CreateFontIndirect(&lf);
        EXPECT_NE(f, 0);
        HGDIOBJ old = SelectObject(ic, f);
        TEXTMETRIC tm{};
        GetTextMetrics(ic, &tm);
        SelectObject(ic, old);
        DeleteObject(f);
        return tm;
    };
    // A positive height is the cell height; a negative one the character height.
    for (int h : {13, 16, 20, 26}) {
        SCOPED_TRACE(h);
        TEXTMETRIC cell = metrics(PopupFont(h));
        EXPECT_LE(std::abs(cell.tmHeight - h), 1);
        TEXTMETRIC chr = metrics(PopupFont(-h));
        EXPECT_EQ(chr.tmHeight - chr.tmInternalLeading, h);
    }
    // "MS Sans Serif" and an unknown face are the sans face of "Helv"; "System" is its bold.
    TEXTMETRIC helv = metrics(PopupFont(-11));
    LOGFONT lf = PopupFont(-11);
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    TEXTMETRIC ms = metrics(lf);
    EXPECT_EQ(ms.tmAveCharWidth, helv.tmAveCharWidth);
    EXPECT_EQ(ms.tmHeight, helv.tmHeight);
    std::strcpy(lf.lfFaceName, "No Such Face 42");
    EXPECT_EQ(metrics(lf).tmAveCharWidth, helv.tmAveCharWidth);
    std::strcpy(lf.lfFaceName, "System");
    TEXTMETRIC sys = metrics(lf);
    EXPECT_EQ(sys.tmWeight, FW_BOLD);
    EXPECT_GE(sys.tmAveCharWidth, helv.tmAveCharWidth);
    // A width doubles the characters; italic and underline are reported.
    lf = PopupFont(-11);
    lf.lfWidth = static_cast<int16_t>(2 * helv.tmAveCharWidth);
    EXPECT_NEAR(metrics(lf).tmAveCharWidth, 2 * helv.tmAveCharWidth, 1);
    lf = PopupFont(-11);
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    TEXTMETRIC iu = metrics(lf);
    EXPECT_TRUE(iu.tmItalic);
    EXPECT_TRUE(iu.tmUnderlined);
    // The default font of a DC is the System font.
    TEXTMETRIC def{};
    GetTextMetrics(ic, &def);
    EXPECT_EQ(def.tmWeight, FW_BOLD);
    EXPECT_EQ(def.tmHeight, 16);
    EXPECT_EQ(CreateFontIndirect(nullptr), 0);
    DeleteDC(ic);
}

TEST_F(GdiText, GlyphsLieInsideTheCellTheMetricsDescribe) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        OverrideScreen(dpi, 640, 480);
        win16::Surface surface;
        surface.Resize(300, 100);
        for (auto& p : surface.pixels)
            p = 0xFFFFFFFFu;
        HDC dc = win16::gdi::CreateSurfaceDC(&surface, win16::gdi::DCKind::Memory, 0, 0, 0,
                                             {{0, 0, 300, 100}});
        HFONT f = CreateFontIndirect(&PopupFontRef(MulDiv(-8, dpi, 72)));
        SelectObject(dc, f);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SetBkMode(dc, TRANSPARENT);
        const int top = 20;
        // Descenders and the tallest ASCII glyphs: everything between the cell's top and
        // bottom. (Hinting may lift an accent on a capital one pixel above the cell.)
        TextOut(dc, 5, top, "Hgjpqy|([_", -1);
        int inkTop = 100, inkBottom = -1, hTop = 100, hBottom = -1;
        int hWidth = LOWORD(GetTextExtent(dc, "H", 1));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x)
                if (surface.Row(y)[x] != 0xFFFFFFFFu) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y + 1);
                    if (x >= 5 && x < 5 + hWidth) {
                        hTop = std::min(hTop, y);
                        hBottom = std::max(hBottom, y + 1);
                    }
                }
        EXPECT_GE(inkTop, top);
        EXPECT_LE(inkBottom, top + tm.tmHeight);
        // The 'H' stands on the baseline at tmAscent and reaches the character height.
        EXPECT_EQ(hBottom, top + tm.tmAscent);
        EXPECT_LE(std::abs((hBottom - hTop) - (tm.tmHeight - tm.tmInternalLeading) * 3 / 4),
                  2 * (dpi / 96));
        // The extent is the sum of the advances.
        EXPECT_EQ(LOWORD(GetTextExtent(dc, "HH", 2)), 2 * hWidth);
        DeleteDC(dc);
        DeleteObject(f);
    }
}

TEST_F(GdiText, InvalidBytesTakeRoomInBothCharacterSets) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    struct Case {
        win16::Charset set;
        const char* text; // "a", one bad byte, "b"
    } cases[] = {{win16::Charset::Windows1252, "a\x81"
                                               "b"},
                 {win16::Charset::Utf8, "a\xFF"
                                        "b"},
                 {win16::Charset::Utf8, "a\xC3"
                                        "b"}};
    for (const Case& c : cases) {
        win16::SelectCharset(c.set);
        int ab = LOWORD(GetTextExtent(ic, "ab", 2));
        EXPECT_GT(LOWORD(GetTextExtent(ic, c.text, 3)), ab) << c.text;
    }
    // A valid two-byte character is one character in UTF-8.
    win16::SelectCharset(win16::Charset::Utf8);
    EXPECT_EQ(LOWORD(GetTextExtent(ic, "\xC3\xA9", 2)), LOWORD(GetTextExtent(ic, "\xC3\xA9", 2)));
    win16::SelectCharset(win16::Charset::Windows1252);
    int e1252 = LOWORD(GetTextExtent(ic, "\xE9", 1));
    win16::SelectCharset(win16::Charset::Utf8);
    EXPECT_EQ(LOWORD(GetTextExtent(ic, "\xC3\xA9", 2)), e1252);
    win16::ResetCharset();
    DeleteDC(ic);
}

// TabbedTextOut draws a text as wide as GetTabbedTextExtent measures it, control characters
// and DEL included, and a tab goes on to the next stop.
TEST_F(GdiText, TabbedTextIsDrawnAsWideAsItMeasures) {
    Canvas canvas(600, 40);
    LOGFONT lf = PopupFont(-11);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    int16_t stops[] = {60, 120};
    for (const char* text : {"ab\tc",
                             "a\x7F\tb\x01"
                             "c\x7F",
                             "\tx\t\ty", "no tabs"}) {
        DWORD measured = GetTabbedTextExtent(canvas.dc, text, -1, 2, stops);
        LONG drawn = TabbedTextOut(canvas.dc, 5, 5, text, -1, 2, stops, 5);
        EXPECT_EQ(LOWORD(drawn), LOWORD(measured)) << text;
        EXPECT_EQ(HIWORD(drawn), HIWORD(measured)) << text;
    }
    EXPECT_EQ(LOWORD(GetTabbedTextExtent(canvas.dc, "a\t", -1, 2, stops)), 60);
    EXPECT_EQ(LOWORD(GetTabbedTextExtent(canvas.dc, "a\t\t", -1, 2, stops)), 120);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

} // namespace
