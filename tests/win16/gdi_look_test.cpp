// The Windows 3.1 look: a screenshot of a caption window, a framed popup and the style
// painter's parts, for looking at, plus pixel checks of the frame layout.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/frame.h"
#include "gdi/image.h"
#include "gdi/screenshot.h"
#include "gdi/style.h"
#include "gdi_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using win16::FrameKind;
using win16::LayoutFrame;
namespace style = win16::style;

// Draws windows, controls and menus into memory surfaces, then saves them as PNG files or reads
// pixels back and compares them with the system colours. SurfaceDC maps part of a surface to
// coordinates starting at (0, 0); DrawWindow computes a frame layout in those coordinates and
// hands it to the style painter. Pixels stay in the surface after DeleteDC, so checks and
// screenshots read it directly. Screen DPI is state shared by the fonts and metrics, and the test
// that overrides it resets it at its end. The kCaption value contains the kBorder bit, so kBorder
// alone must not count as a caption.
constexpr DWORD kPopup = 0x80000000L, kCaption = 0x00C00000L, kBorder = 0x00800000L,
                kSysMenu = 0x00080000L, kThickFrame = 0x00040000L, kVScroll = 0x00200000L;

// The clip is given in surface coordinates while drawing through the DC is relative to (x, y). The
// DC works on s itself, so s must outlive it, and the caller ends it with DeleteDC.
HDC SurfaceDC(win16::Surface& s, int x, int y, int w, int h) {
    return win16::gdi::CreateSurfaceDC(&s, win16::gdi::DCKind::Window, 0, x, y,
                                       {{x, y, x + w, y + h}});
}

HFONT DialogFont() {
    LOGFONT lf{};
    // Eight points in pixels, rounded to nearest by adding half of 72: 804 / 72 gives 11 at 96 DPI
    // and 1572 / 72 gives 21 at 192. The minus sign asks for character height instead of cell
    // height. The caller deletes the font after selecting it out.
    lf.lfHeight = static_cast<int16_t>(-((8 * win16::gdi::ScreenDpi() + 36) / 72));
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Helv");
    return CreateFontIndirect(&lf);
}

// A window drawn at (x, y) of the sheet: frame, then a client area filled white.
void DrawWindow(win16::Surface& sheet, int x, int y, int w, int h, DWORD style, DWORD ex,
                const char* title, bool active, bool menu = false) {
    HDC dc = SurfaceDC(sheet, x, y, w, h);
    // The layout knows only the window's size, so its rectangles start at (0, 0) and fit the DC's
    // origin, not the sheet's.
    win16::FrameLayout f = LayoutFrame(style, ex, menu, w, h);
    style::WindowFrame(dc, f, w, h, title, active);
    style::Fill(dc, f.client, GetSysColor(COLOR_WINDOW));
    DeleteDC(dc);
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string,
    // which DecodeImage rejects, so a wrong path shows up as a failed decode.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

win16::Surface Zoom(const win16::Surface& s, int x, int y, int w, int h, int k) {
    win16::Surface z;
    z.Resize(w * k, h * k);
    // Nearest-neighbour enlargement: integer division makes k by k target pixels read one source
    // pixel. With k = 4, columns 0 to 3 read column x and column 4 reads x + 1. The source area
    // must lie inside s, as nothing here checks it.
    for (int j = 0; j < h * k; ++j)
        for (int i = 0; i < w * k; ++i)
            z.Row(j)[i] = s.Row(y + j / k)[x + i / k];
    return z;
}

TEST(GdiLook, IconAndCursorResourcesDecode) {
    auto icon = win16::DecodeImage(ReadFile(std::string(ZELBRIM_SOURCE_DIR) + "/res/zelbrim.icon"));
    auto cursor =
        win16::DecodeImage(ReadFile(std::string(ZELBRIM_SOURCE_DIR) + "/res/zelbrim.cursor"));
    // Stops the test before either empty optional is dereferenced below.
    ASSERT_TRUE(icon && cursor);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    EXPECT_EQ(cursor->width, 32);
    EXPECT_EQ(cursor->hotX, 0);
    EXPECT_EQ(cursor->hotY, 0);
    // The top byte is the pixel's opacity. Pixel 0 is at (0, 0), the hot spot checked above.
    EXPECT_EQ(cursor->pixels[0] >> 24, 0xFFu); // the tip is drawn
}

TEST(GdiLook, FrameLayoutsMatchTheMetrics) {
    // A thin-bordered caption window: SM_CYCAPTION above the client, one border elsewhere.
    win16::FrameLayout f = LayoutFrame(kCaption | kSysMenu, 0, false, 200, 100);
    EXPECT_EQ(f.kind, FrameKind::Thin);
    // The caption metric already includes the top border line, so no border is added here.
    EXPECT_EQ(f.client.top, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(f.client.left, GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(f.sysMenu.right - f.sysMenu.left, GetSystemMetrics(SM_CXSIZE));
    // A modal dialog frame: SM_CXDLGFRAME on each side, the caption inside it.
    f = LayoutFrame(kCaption | kSysMenu, 1 /*WS_EX_DLGMODALFRAME*/, false, 200, 100);
    EXPECT_EQ(f.kind, FrameKind::Dialog);
    EXPECT_EQ(f.client.left, GetSystemMetrics(SM_CXDLGFRAME));
    // One line of the caption height coincides with the frame, hence the minus one. At 192 DPI,
    // for example, a frame of 8 and a caption of 40 put the client at 47.
    EXPECT_EQ(f.client.top, GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1);
    // The popup's WS_POPUPWINDOW: a one-pixel border and nothing else.
    f = LayoutFrame(kPopup | kBorder | kSysMenu, 0, false, 38, 16);
    EXPECT_EQ(f.kind, FrameKind::Thin);
    EXPECT_TRUE(IsRectEmpty(&f.caption) && IsRectEmpty(&f.sysMenu));
    EXPECT_EQ(f.client.right, 37);
    // A scroll bar takes SM_CXVSCROLL from the right and overlaps the border.
    f = LayoutFrame(kBorder | kVScroll, 0, false, 100, 50);
    // With a 17-pixel bar the client ends at 83, and the bar runs on to 100, over the column where
    // the right border would be.
    EXPECT_EQ(f.client.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(f.vscroll.right, 100);
    // The insets need no window size. The last argument says there is a menu, which adds one menu
    // row to the top only.
    win16::FrameInsets in = win16::FrameInsetsFor(kCaption | kSysMenu | kThickFrame, 0, true);
    EXPECT_EQ(in.left, GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(in.top, GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1 +
                          GetSystemMetrics(SM_CYMENU));
}

TEST(GdiLook, CaptionColoursReachThePixels) {
    win16::Surface s;
    s.Resize(120, 60);
    DrawWindow(s, 0, 0, 120, 60, kCaption | kSysMenu, 0, "Title", true);
    // Same style and size as the window just drawn at (0, 0), so these rectangles are also surface
    // coordinates.
    win16::FrameLayout f = LayoutFrame(kCaption | kSysMenu, 0, false, 120, 60);
    auto at = [&](int x, int y) { return win16::gdi::ToColorRef(s.Row(y)[x]); };
    EXPECT_EQ(at(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    // Sampled close to the right end, away from the system menu box and the centred title.
    EXPECT_EQ(at(f.caption.right - 2, f.caption.top + 1), GetSysColor(COLOR_ACTIVECAPTION));
    // The bottom of a RECT is exclusive, so this is the first row below the bar.
    EXPECT_EQ(at(f.caption.left + 2, f.caption.bottom),
              GetSysColor(COLOR_WINDOWFRAME)); // line under it
    EXPECT_EQ(at(f.sysMenu.left + 1, f.sysMenu.top + 1), GetSysColor(COLOR_BTNFACE));
    // The title is drawn in the caption text colour, centred in the bar.
    int minX = 1000, maxX = -1;
    for (int y = f.caption.top; y < f.caption.bottom; ++y)
        for (int x = f.caption.left; x < f.caption.right; ++x)
            if (at(x, y) == GetSysColor(COLOR_CAPTIONTEXT)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // Fails if no pixel had the text colour, since the start values 1000 and -1 would then remain.
    ASSERT_LT(minX, maxX);
    int centre = (f.caption.left + f.caption.right) / 2;
    // maxX is the last inked column, so one is added to get the exclusive edge: ink from 50 to 69
    // has its centre at 60. The two pixels of slack allow for blank space beside the glyphs and
    // for rounding.
    EXPECT_LE(std::abs((minX + maxX + 1) / 2 - centre), 2);
    // Inactive: the inactive caption colour.
    DrawWindow(s, 0, 0, 120, 60, kCaption | kSysMenu, 0, "Title", false);
    EXPECT_EQ(at(f.caption.right - 2, f.caption.top + 1), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST(GdiLook, ScreenshotOfTheLook) {
    win16::Surface sheet;
    sheet.Resize(640, 400);
    for (auto& p : sheet.pixels)
        p = win16::gdi::ToPixel(GetSysColor(COLOR_APPWORKSPACE));
    // A sheet background like a desktop.
    HDC all = SurfaceDC(sheet, 0, 0, 640, 400);
    style::Fill(all, RECT{0, 0, 640, 400}, RGB(0, 128, 128));
    DeleteDC(all);

    DrawWindow(sheet, 10, 10, 300, 150, kCaption | kSysMenu | kThickFrame, 0, "Active Window", true,
               true);
    // An extended style of 1 is WS_EX_DLGMODALFRAME, which selects the dialog frame.
    DrawWindow(sheet, 10, 170, 300, 100, kCaption | kSysMenu, 1, "Inactive Dialog", false);

    // The popup: WS_POPUPWINDOW, 38 x 16 at 96 DPI, "  Clip  " in both schemes.
    for (int i = 0; i < 2; ++i) {
        // The first popup uses the button colours and the second, 50 pixels to the right, the
        // active caption colours.
        int x = 330 + i * 50, y = 12, w = 38, h = 16;
        HDC dc = SurfaceDC(sheet, x, y, w, h);
        win16::FrameLayout f = LayoutFrame(kPopup | kBorder | kSysMenu, 0, false, w, h);
        style::WindowFrame(dc, f, w, h, "", true);
        DeleteDC(dc);
        // The client DC: its origin and clip are the client area, as BeginPaint gives.
        dc = win16::gdi::CreateSurfaceDC(
            &sheet, win16::gdi::DCKind::Paint, 0, x + f.client.left, y + f.client.top,
            {{x + f.client.left, y + f.client.top, x + f.client.right, y + f.client.bottom}});
        // The client rectangle moved to the new DC's origin: 36 x 14 inside the one-pixel border.
        RECT rc{0, 0, static_cast<int16_t>(f.client.right - f.client.left),
                static_cast<int16_t>(f.client.bottom - f.client.top)};
        int bg = i ? COLOR_ACTIVECAPTION : COLOR_BTNFACE,
            fg = i ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT;
        // A system colour index plus one stands for its brush, which keeps index 0 distinct from a
        // null handle.
        FillRect(dc, &rc, static_cast<HBRUSH>(bg + 1));
        // The shift puts the text's top at -2. DT_NOCLIP lets it leave rc, but the DC's clip still
        // holds it inside the client area.
        DrawPopupText(dc, rc, bg, fg, 2); // as the popup does with its text shift
        DeleteDC(dc);
    }

    // The style painter's parts on a dialog-white panel.
    int px = 330, py = 40, pw = 300, ph = 350;
    // From here on coordinates are relative to the panel, so (10, 10) is (340, 50) on the sheet.
    HDC dc = SurfaceDC(sheet, px, py, pw, ph);
    style::Fill(dc, RECT{0, 0, static_cast<int16_t>(pw), static_cast<int16_t>(ph)},
                GetSysColor(COLOR_WINDOW));
    style::BlackFrame(dc, RECT{0, 0, static_cast<int16_t>(pw), static_cast<int16_t>(ph)});
    HFONT font = DialogFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    COLORREF white = GetSysColor(COLOR_WINDOW);
    style::PushButton(dc, RECT{10, 10, 80, 33}, "&Normal", 0);
    style::PushButton(dc, RECT{90, 10, 160, 33}, "&Default", style::kDefault | style::kFocus);
    style::PushButton(dc, RECT{170, 10, 240, 33}, "&Pressed", style::kPressed);
    style::PushButton(dc, RECT{10, 40, 80, 63}, "D&isabled", style::kDisabled);
    style::CheckBox(dc, RECT{10, 72, 140, 88}, "&Check box", style::Check::On, style::kFocus, false,
                    white);
    style::CheckBox(dc, RECT{150, 72, 290, 88}, "Unchecked", style::Check::Off, 0, false, white);
    style::RadioButton(dc, RECT{10, 92, 140, 108}, "&Radio on", true, 0, false, white);
    style::RadioButton(dc, RECT{150, 92, 290, 108}, "Radio off", false, style::kDisabled, false,
                       white);
    style::GroupBox(dc, RECT{10, 114, 290, 170}, "Group box", 0, white);
    style::Edge(dc, RECT{20, 136, 90, 160}, true);
    style::Edge(dc, RECT{100, 136, 170, 160}, false);
    style::BlackFrame(dc, RECT{180, 136, 280, 160});
    style::ScrollBar(dc, RECT{10, 180, 27, 340}, true, 30, 0, 100, false, 0);
    // An empty range, with minimum and maximum both 0, leaves this bar without a thumb;
    // StylePainterParts checks that layout.
    style::ScrollBar(dc, RECT{35, 180, 52, 340}, true, 0, 0, 0, true, 0);
    style::ScrollBar(dc, RECT{60, 180, 280, 197}, false, 70, 0, 100, false, 4);
    style::ComboButton(dc, RECT{263, 205, 280, 222}, false, false);
    RECT list{60, 205, 263, 222};
    style::BlackFrame(dc, list);
    DrawText(dc, "&Mnemonic && tabs\tx", -1, &list,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    RECT wrap{60, 230, 280, 300};
    style::BlackFrame(dc, wrap);
    // Negative amounts shrink the rectangle to {63, 232, 277, 298}, keeping the text off the frame
    // already drawn.
    InflateRect(&wrap, -3, -2);
    // Selects the dialog font out, both to draw the next text in the DC's first font and so that
    // the font can be deleted.
    SelectObject(dc, oldFont);
    DrawText(dc, "Word-wrapped text in the System font, with an invalid byte \x81 drawn visibly.",
             -1, &wrap, DT_LEFT | DT_WORDBREAK);
    DeleteObject(font);
    // Our icon "I" and cursor "C".
    for (const char* name : {"zelbrim.icon", "zelbrim.cursor"}) {
        auto img = win16::DecodeImage(ReadFile(std::string(ZELBRIM_SOURCE_DIR) + "/res/" + name));
        ASSERT_TRUE(img.has_value()) << name;
        HICON icon = win16::CreateIconFromImage(*img);
        // The prefix "zelbrim." has eight characters, so name[8] is the extension's first letter:
        // the icon goes to x = 232 and the cursor to 266.
        DrawIcon(dc, name[8] == 'i' ? 232 : 266, 305, icon);
        win16::DestroyIconImage(icon);
    }
    // A pop-up menu.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Drawn after the scroll bar and the list so that it covers them, as an open menu would.
    style::PopupMenuFrame(dc, RECT{150, 170, 290, 222});
    // With a menu row of 18, Copy takes rows 171 to 189, the separator runs to 197 and Paste to
    // 215, within the frame's 222.
    int mh = GetSystemMetrics(SM_CYMENU);
    style::MenuItem(dc, RECT{151, 171, 289, static_cast<int16_t>(171 + mh)}, "&Copy\tCtrl+C", true,
                    false, true, style::CheckMarkWidth());
    style::MenuSeparator(
        dc, RECT{151, static_cast<int16_t>(171 + mh), 289, static_cast<int16_t>(171 + mh + 8)});
    style::MenuItem(
        dc, RECT{151, static_cast<int16_t>(179 + mh), 289, static_cast<int16_t>(179 + 2 * mh)},
        "&Paste", false, true, false, style::CheckMarkWidth());
    // The system's icons, as message boxes show them.
    int ix = 60;
    for (LPCSTR id : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_APPLICATION}) {
        EXPECT_TRUE(DrawIcon(dc, ix, 305, LoadIcon(0, id)));
        // 32-pixel icons with a gap of 2: the fifth starts at 196 and ends at 228, just before our
        // own icon at 232.
        ix += 34;
    }
    DeleteDC(dc);

    std::string path = std::string(ZELBRIM_BINARY_DIR) + "/gdi_look.png";
    ASSERT_TRUE(win16::SavePng(sheet, path));
    // A close-up at 4x of the popups, the buttons and a caption's left end.
    ASSERT_TRUE(win16::SavePng(Zoom(sheet, 325, 5, 100, 30, 4),
                               std::string(ZELBRIM_BINARY_DIR) + "/gdi_look_popup.png"));
    // At 3x, unlike its neighbours: the 250 x 110 area becomes 750 x 330.
    ASSERT_TRUE(win16::SavePng(Zoom(sheet, 335, 45, 250, 110, 3),
                               std::string(ZELBRIM_BINARY_DIR) + "/gdi_look_buttons.png"));
    ASSERT_TRUE(win16::SavePng(Zoom(sheet, 0, 0, 160, 50, 4),
                               std::string(ZELBRIM_BINARY_DIR) + "/gdi_look_caption.png"));
    std::printf("screenshot: %s\n", path.c_str());
}

TEST(GdiLook, ScreenshotAt192Dpi) {
    // The same parts on a high-DPI screen: every size doubles, lines stay crisp.
    win16::gdi::OverrideScreen(192, 1280, 960);
    win16::Surface sheet;
    sheet.Resize(560, 300);
    HDC all = SurfaceDC(sheet, 0, 0, 560, 300);
    style::Fill(all, RECT{0, 0, 560, 300}, RGB(0, 128, 128));
    DeleteDC(all);
    DrawWindow(sheet, 10, 10, 300, 120, kCaption | kSysMenu, 1, "Dialog at 192 DPI", true);
    HDC dc = SurfaceDC(sheet, 10, 140, 540, 150);
    style::Fill(dc, RECT{0, 0, 540, 150}, GetSysColor(COLOR_WINDOW));
    HFONT font = DialogFont();
    HGDIOBJ old = SelectObject(dc, font);
    COLORREF white = GetSysColor(COLOR_WINDOW);
    // The control rectangles are doubled by hand: 140 x 46 here against 70 x 23 in the 96 DPI
    // sheet.
    style::PushButton(dc, RECT{10, 10, 150, 56}, "&OK", style::kDefault | style::kFocus);
    style::PushButton(dc, RECT{170, 10, 310, 56}, "Cancel", 0);
    style::CheckBox(dc, RECT{10, 70, 250, 102}, "&Check box", style::Check::On, 0, false, white);
    style::RadioButton(dc, RECT{10, 106, 250, 138}, "&Radio", true, 0, false, white);
    style::ScrollBar(dc, RECT{330, 10, 364, 140}, true, 40, 0, 100, false, 0);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 40);
    ASSERT_TRUE(win16::SavePng(sheet, std::string(ZELBRIM_BINARY_DIR) + "/gdi_look_192.png"));
    // Zeros remove the override; other tests in the program expect the default metrics, such as a
    // caption height of 20.
    win16::gdi::OverrideScreen(0, 0, 0);
}

TEST(GdiLook, StylePainterParts) {
    win16::Surface s;
    s.Resize(200, 100);
    HDC dc = SurfaceDC(s, 0, 0, 200, 100);
    auto at = [&](int x, int y) { return win16::gdi::ToColorRef(s.Row(y)[x]); };
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), face = GetSysColor(COLOR_BTNFACE),
                   light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // Green is a colour that no check expects from the painter, so it shows which pixels were left
    // alone.
    style::Fill(dc, RECT{0, 0, 200, 100}, RGB(0, 255, 0));
    // Normal: rounded outline (corners untouched), light top-left, shadow bottom-right.
    style::ButtonFace(dc, RECT{0, 0, 40, 20}, false, false);
    EXPECT_EQ(at(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(at(1, 0), frame);
    EXPECT_EQ(at(0, 1), frame);
    EXPECT_EQ(at(2, 2), light);
    // The right and bottom edges are exclusive, so the outline lies at column 39 and row 19, and
    // this point is two pixels inside it.
    EXPECT_EQ(at(37, 17), shadow);
    EXPECT_EQ(at(20, 10), face);
    // Default: a two-pixel outline. Pressed: a thin shadow at the top left, no light.
    style::ButtonFace(dc, RECT{50, 0, 90, 20}, false, true);
    EXPECT_EQ(at(60, 1), frame);
    // Rows 0 and 1 are outline, which moves the light edge down to row 2.
    EXPECT_EQ(at(60, 2), light);
    style::ButtonFace(dc, RECT{100, 0, 140, 20}, true, false);
    EXPECT_EQ(at(110, 1), shadow);
    EXPECT_EQ(at(110, 2), face);
    // The same place in the button as (37, 17) above, where the unpressed face has its shadow.
    EXPECT_EQ(at(137, 17), face);
    // A checked box holds an X; an unchecked one is white inside.
    int box = style::CheckSize();
    // The rectangle is exactly as high as the box, so the box must start at row 30.
    style::CheckBox(dc, RECT{0, 30, 100, static_cast<int16_t>(30 + box)}, "", style::Check::On, 0,
                    false, RGB(255, 255, 255));
    EXPECT_EQ(at(0, 30), frame);
    EXPECT_EQ(at(box / 2, 30 + box / 2), GetSysColor(COLOR_WINDOWTEXT));
    // One row under the top outline, midway between the arms of the X, where the white interior
    // still shows.
    EXPECT_EQ(at(box / 2, 31), GetSysColor(COLOR_WINDOW));
    style::CheckBox(dc, RECT{0, 50, 100, static_cast<int16_t>(50 + box)}, "", style::Check::Off, 0,
                    false, RGB(255, 255, 255));
    EXPECT_EQ(at(box / 2, 50 + box / 2), GetSysColor(COLOR_WINDOW));
    // A checked radio button has its dot in the middle.
    style::RadioButton(dc, RECT{100, 30, 200, 42}, "", true, 0, false, RGB(255, 255, 255));
    EXPECT_EQ(at(105, 35), GetSysColor(COLOR_WINDOWTEXT));
    // This corner was green before, so the control must also paint the background colour it is
    // given.
    EXPECT_EQ(at(100, 30), RGB(255, 255, 255)); // outside the circle
    DeleteDC(dc);

    // Scroll bar layout: square arrows, the thumb travelling from one end to the other.
    RECT bar{0, 0, 17, 117};
    // Square arrows take rows 0 to 17 and 100 to 117 of the bar. Sharing one outline row with
    // each, the 17-pixel thumb runs from 16 to 33 at position 0 and from 84 to 101 at position 10;
    // position 5 must fall between.
    style::ScrollParts top = style::LayoutScrollBar(bar, true, 0, 0, 10);
    style::ScrollParts mid = style::LayoutScrollBar(bar, true, 5, 0, 10);
    style::ScrollParts end = style::LayoutScrollBar(bar, true, 10, 0, 10);
    EXPECT_EQ(top.arrow1.bottom - top.arrow1.top, 17);
    EXPECT_EQ(top.thumb.top, top.arrow1.bottom - 1); // outlines are shared
    EXPECT_EQ(end.thumb.bottom, end.arrow2.top + 1);
    EXPECT_EQ(mid.thumb.bottom - mid.thumb.top, 17);
    EXPECT_GT(mid.thumb.top, top.thumb.top);
    EXPECT_LT(mid.thumb.top, end.thumb.top);
    style::ScrollParts none = style::LayoutScrollBar(bar, true, 0, 0, 0);
    EXPECT_TRUE(IsRectEmpty(&none.thumb)); // empty range
    // For a horizontal bar the arrows take their size from the height, 17, and the last one ends
    // at the bar's right edge.
    style::ScrollParts h = style::LayoutScrollBar(RECT{0, 0, 100, 17}, false, 0, 0, 1);
    EXPECT_EQ(h.arrow2.right, 100);
    EXPECT_EQ(h.arrow1.bottom, 17);
}

} // namespace
