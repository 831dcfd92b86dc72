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
    // The letters as drawn, where the face is wider than its average says.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int drawn = LOWORD(GetTextExtent(ic, letters, 52)) / 52;
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    return {std::max<int>(tm.tmAveCharWidth, drawn), tm.tmHeight};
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
            int left = std::max(std::min<int>(options.width - width, popup.left), -5);
            int top = std::max(std::min<int>(options.height - height, popup.top), -5);
            EXPECT_EQ(window.left, left);
            EXPECT_EQ(window.top, top);
            if (c.corner) {
                EXPECT_EQ(window.right, options.width);
                EXPECT_EQ(window.bottom, options.height);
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
