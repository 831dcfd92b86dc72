// The popup and the stack dialog on a desktop of two monitors of different sizes: the
// screen is 2944 x 1080, the left monitor 1024 x 768 at 0,312 and the right one
// 1920 x 1080 at 1024,0, so the top left corner of the screen is shown by neither.
#include "dialog_session.h"

using win16::display::ScreenRect;
using win16::testing::Desktop;
using win16::testing::DesktopOptions;

namespace {

const ScreenRect kLeft{0, 312, 1024, 1080};
const ScreenRect kRight{1024, 0, 2944, 1080};

DesktopOptions TwoMonitors(bool leftIsPrimary) {
    DesktopOptions o;
    o.width = 2944;
    o.height = 1080;
    o.monitors = leftIsPrimary ? std::vector<ScreenRect>{kLeft, kRight}
                               : std::vector<ScreenRect>{kRight, kLeft};
    return o;
}

bool Within(const RECT& r, const ScreenRect& m) {
    return r.left >= m.left && r.top >= m.top && r.right <= m.right && r.bottom <= m.bottom;
}

::testing::AssertionResult AtLeastAQuarterOn(const RECT& r, const ScreenRect& m) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (r.left <= m.right - w / 4 && r.right >= m.left + w / 4 && r.top <= m.bottom - h / 4 &&
        r.bottom >= m.top + h / 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "popup at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
}

struct StartCase {
    const char* name;
    bool leftIsPrimary;
    const char* clipStartup; // the popup's per-mille position
    bool exact;              // else anywhere with a quarter on the primary
    int left, top;           // where it starts
};

class MonitorStart : public DialogSession, public ::testing::WithParamInterface<StartCase> {};

} // namespace

TEST_P(MonitorStart, ThePerMillePositionIsOfThePrimaryMonitor) {
    const StartCase c = GetParam();
    Prepare({},
            std::string("Sizes=4000,200,2\r\nClipStartup=") + c.clipStartup + ",1010100001\r\n");
    Desktop& desk = Start(TwoMonitors(c.leftIsPrimary));
    desk.Then([&] {
        RECT r = WindowRect(Popup);
        if (c.exact) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
        }
        EXPECT_TRUE(AtLeastAQuarterOn(r, c.leftIsPrimary ? kLeft : kRight));
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorStart,
    ::testing::Values(
        // (5009 * 1024) / 10000 = 512 and 312 + (-19 * 768) / 10000 = 311.
        StartCase{"TopMiddleOfTheLeft", true, "500,-1", true, 512, 311},
        // 1024 + (5009 * 1920) / 10000 = 1985 and (-19 * 1080) / 10000 = -2.
        StartCase{"TopMiddleOfTheRight", false, "500,-1", true, 1985, -2},
        // Of the whole screen this would be 589,-2, which no monitor shows.
        StartCase{"NotInTheCornerNoMonitorShows", true, "200,-1", true, 205, 311},
        // 312 + (5009 * 768) / 10000 = 696.
        StartCase{"LeftEdgeMiddle", true, "0,500", true, 0, 696},
        // Of the whole screen the clamps would keep it on the right monitor.
        StartCase{"BottomRightCornerOfTheLeft", true, "1000,1000", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogSession, APopupDraggedWhereNoMonitorShowsItComesBackAtOnce) {
    Desktop& desk = Start(TwoMonitors(true));
    desk.Then([&] { MoveWindow(Popup, 2000, 500, PopupWidth, PopupHeight, TRUE); })
        .Then([&] {
            EXPECT_EQ(WindowRect(Popup).left, 2000);
            MoveWindow(Popup, 100, 100, PopupWidth, PopupHeight, TRUE); // above the left one
        })
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, 2000);
            EXPECT_EQ(r.top, 500);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(DialogSession, ThePositionIsSavedInPerMilleOfThePopupsMonitor) {
    Desktop& desk = Start(TwoMonitors(true));
    desk.Then([&] { MoveWindow(Popup, 2000, 500, PopupWidth, PopupHeight, TRUE); }).Then([&] {
        PostMessage(Popup, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_TRUE(desk.Run(WinMain).returned);
    // 1000 * (2000 - 1024) / 1920 and 1000 * 500 / 1080.
    std::string ini = ReadHomeFile("ZELVANES.INI");
    EXPECT_NE(ini.find("ClipStartup=508,462,"), std::string::npos) << ini;
}

// The timer brings a hidden popup back at its per-mille position on the monitor it was
// on, and a popup whose monitor went away back on one that is still there.
TEST_F(DialogSession, TheTimerBringsThePopupBackOnAMonitorThatShowsIt) {
    Desktop& desk = Start(TwoMonitors(true));
    desk.Then([&] { MoveWindow(Popup, 2000, 500, PopupWidth, PopupHeight, TRUE); })
        .ThenAdvance(15000) // past the skipped ticks
        .Then([&] { desk.HideOurs(Popup); })
        .ThenAdvance(5000)
        .Then([&] {
            EXPECT_TRUE(IsWindowVisible(Popup));
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, 1985);
            EXPECT_EQ(r.top, -2);
            desk.Driver().SetMonitors({kLeft});
        })
        .ThenAdvance(5000)
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, 512);
            EXPECT_EQ(r.top, 311);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

namespace {
struct DialogCase {
    const char* name;
    int popupLeft, popupTop;
    ScreenRect monitor; // the popup's
    bool compact;       // the compact view, collapsed and expanded again
};

class MonitorDialog : public DialogSession, public ::testing::WithParamInterface<DialogCase> {};
} // namespace

TEST_P(MonitorDialog, OpensAndStaysOnThePopupsMonitor) {
    const DialogCase c = GetParam();
    Prepare({"a text", "another"});
    Desktop& desk = Start(TwoMonitors(true));
    win16::testing::ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{1500, 100, 1600, 200});
            MoveWindow(Popup, int16_t(c.popupLeft), int16_t(c.popupTop), PopupWidth, PopupHeight,
                       TRUE);
            ViewMode = c.compact ? 0 : 3;
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            RECT r = WindowRect(StackDialog);
            EXPECT_TRUE(Within(r, c.monitor))
                << "dialog at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
            if (c.compact)
                desk.ActivateOther(editor); // collapses it
        })
        .Then([&] {
            if (c.compact)
                SetActiveWindow(StackDialog); // expands it
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            RECT r = WindowRect(StackDialog);
            EXPECT_TRUE(Within(r, c.monitor))
                << "dialog at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
            EndDialog(StackDialog, IDCANCEL);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorDialog,
    ::testing::Values(DialogCase{"NearTheLeftMonitorsRightEdge", 1000, 700, kLeft, false},
                      DialogCase{"CompactNearTheLeftMonitorsRightEdge", 1000, 1060, kLeft, true},
                      DialogCase{"InTheRightMonitorsCorner", 2930, 1070, kRight, false}),
    [](const auto& info) { return std::string(info.param.name); });
