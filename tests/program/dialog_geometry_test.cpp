// The stack dialog's size in each view, from its templates' markers at 96 and 192 DPI,
// and its place at the popup.
#include "dialog_session.h"

using win16::testing::Desktop;
using win16::testing::DesktopOptions;
using win16::testing::ForeignId;

namespace {

// The dialog font's base units, as the dialog manager takes them.
struct BaseUnits {
    int x, y;
};
BaseUnits DialogFontUnits() {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HFONT font = CreateFont(-MulDiv(8, GetDeviceCaps(ic, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, 0, 0,
                            0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    HGDIOBJ old = SelectObject(ic, font);
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    // The average of the letters as drawn, to the nearest pixel.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int drawn = (LOWORD(GetTextExtent(ic, letters, 52)) / 26 + 1) / 2;
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    return {drawn, tm.tmHeight};
}

// The visible part of each view in dialog units: the marker's width, and how far down
// the client area goes (to the marker's top or bottom edge).
struct ViewSize {
    int8_t view;
    bool collapsed;
    int width, depth;
};

struct GeometryCase {
    ViewSize size;
    int dpi;
    bool corner; // the popup in the bottom right corner of the screen
};

class DialogGeometry : public DialogSession, public testing::WithParamInterface<GeometryCase> {};

} // namespace

TEST_P(DialogGeometry, SizedByTheViewsMarkerAndPlacedAtThePopup) {
    const GeometryCase c = GetParam();
    Prepare({"a text", "another"});
    DesktopOptions options;
    options.dpi = c.dpi;
    options.width = 640 * c.dpi / 96;
    options.height = 480 * c.dpi / 96;
    Desktop& desk = Start(options);
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{0, 0, 100, 100});
            if (c.corner) {
                RECT p = WindowRect(Popup);
                MoveWindow(Popup, int16_t(options.width - (p.right - p.left) / 2),
                           int16_t(options.height - (p.bottom - p.top) / 2),
                           int16_t(p.right - p.left), int16_t(p.bottom - p.top), TRUE);
            }
            ViewMode = c.size.view;
            OpenByDoubleClick();
        })
        .Then([&] {
            if (c.size.collapsed)
                desk.ActivateOther(editor);
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            BaseUnits units = DialogFontUnits();
            RECT window = WindowRect(StackDialog);
            POINT origin{0, 0};
            ClientToScreen(StackDialog, &origin);
            int width = MulDiv(c.size.width, units.x, 4);
            int height = origin.y - window.top + MulDiv(c.size.depth, units.y, 8);
            EXPECT_EQ(window.right - window.left, width);
            EXPECT_EQ(window.bottom - window.top, height);
            RECT popup = WindowRect(Popup);
            // A dialog wider (taller) than the screen starts at its left (top) edge.
            bool wide = width > options.width, tall = height > options.height;
            int left = wide ? 0 : std::max(std::min<int>(options.width - width, popup.left), -5);
            int top = tall ? 0 : std::max(std::min<int>(options.height - height, popup.top), -5);
            EXPECT_EQ(window.left, left);
            EXPECT_EQ(window.top, top);
            if (c.corner) {
                EXPECT_EQ(window.right, wide ? width : options.width);
                EXPECT_EQ(window.bottom, tall ? height : options.height);
            }
            EXPECT_EQ(DialogRect.left, window.left);
            EXPECT_EQ(DialogRect.top, window.top);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

namespace {
std::vector<GeometryCase> AllGeometry() {
    // "T": expanded to "b" (144 wide, down to its bottom at 87), collapsed to "T" (100
    // wide, its bottom at 11). "D": "t" (132, its top at 47), "s" (136, 65), "b" (327,
    // 65 in the wide view, 192 with the configuration).
    const ViewSize sizes[] = {{0, false, 144, 87},  {0, true, 100, 11},  {1, false, 132, 47},
                              {2, false, 136, 65},  {3, false, 327, 65}, {10, false, 327, 192},
                              {13, false, 327, 192}};
    std::vector<GeometryCase> all;
    for (int dpi : {96, 192})
        for (const ViewSize& s : sizes)
            for (bool corner : {false, true})
                all.push_back({s, dpi, corner});
    return all;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Dialog, DialogGeometry, testing::ValuesIn(AllGeometry()),
                         [](const testing::TestParamInfo<GeometryCase>& info) {
                             const GeometryCase& c = info.param;
                             return "View" + std::to_string(c.size.view) +
                                    (c.size.collapsed ? "Collapsed" : "") + "Dpi" +
                                    std::to_string(c.dpi) + (c.corner ? "InTheCorner" : "");
                         });

namespace {
struct ScreenCase {
    int8_t view;
    bool corner; // the popup in the bottom right corner of the screen
};
class DialogOnAHighDpiScreen : public DialogSession,
                               public testing::WithParamInterface<ScreenCase> {};
} // namespace

// 192 DPI on a 1024 x 768 screen: the wide and configuration views are wider than the
// screen, the others fit.
TEST_P(DialogOnAHighDpiScreen, FitsOnTheScreenOrKeepsItsCaptionAndLeftEdgeOnIt) {
    const ScreenCase c = GetParam();
    Prepare({"a text", "another"});
    DesktopOptions options;
    options.dpi = 192;
    options.width = 1024;
    options.height = 768;
    Desktop& desk = Start(options);
    desk.Then([&] {
            if (c.corner) {
                RECT p = WindowRect(Popup);
                MoveWindow(Popup, int16_t(options.width - (p.right - p.left) / 2),
                           int16_t(options.height - (p.bottom - p.top) / 2),
                           int16_t(p.right - p.left), int16_t(p.bottom - p.top), TRUE);
            }
            ViewMode = c.view;
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            RECT w = WindowRect(StackDialog);
            POINT client{0, 0};
            ClientToScreen(StackDialog, &client);
            bool fits = w.right - w.left <= options.width;
            EXPECT_EQ(fits, c.view < 3) << "the case is not the one meant";
            // On the screen but for the few pixels the popup itself may lie beyond an
            // edge; wider than the screen, from its left edge on.
            if (fits) {
                EXPECT_GE(w.left, -5);
                EXPECT_LE(w.right, options.width);
            } else {
                EXPECT_EQ(w.left, 0);
            }
            // The caption, with its system-menu box, on the screen.
            EXPECT_GE(w.top, -5);
            EXPECT_LE(client.y, options.height);
            EXPECT_LE(w.bottom, options.height);
            EXPECT_EQ(DialogRect.left, w.left);
            EXPECT_EQ(DialogRect.top, w.top);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogOnAHighDpiScreen,
                         testing::Values(ScreenCase{0, false}, ScreenCase{1, true},
                                         ScreenCase{2, false}, ScreenCase{3, false},
                                         ScreenCase{3, true}, ScreenCase{10, false},
                                         ScreenCase{13, true}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return "View" + std::to_string(info.param.view) +
                                    (info.param.corner ? "InTheCorner" : "");
                         });
