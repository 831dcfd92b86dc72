// The monitor that holds a window, on a screen of two monitors of different sizes: the
// left one 1024 x 768 at 0,312 (primary), the right one 1920 x 1080 at 1024,0.
#include "user_probe.h"

#include <gtest/gtest.h>

using win16::display::ScreenRect;
using win16::testing::Desktop;
using win16::testing::DesktopOptions;

namespace {

DesktopOptions TwoMonitors() {
    DesktopOptions o;
    o.width = 2944;
    o.height = 1080;
    o.monitors = {{0, 312, 1024, 1080}, {1024, 0, 2944, 1080}};
    return o;
}

} // namespace

TEST(UserMonitors, AWindowsMonitorIsTheOneItOverlapsMostElseTheNearest) {
    Desktop desk(TwoMonitors());
    probe::Reset();
    const RECT left{0, 312, 1024, 1080}, right{1024, 0, 2944, 1080};
    struct Case {
        const char* what;
        int x, y, w, h;
        RECT monitor;
    } cases[] = {
        {"on the left one", 100, 400, 50, 20, left},
        {"on the right one", 2000, 100, 50, 20, right},
        {"across both, more on the right", 1000, 500, 60, 20, right},
        {"across both, more on the left", 990, 500, 60, 20, left},
        {"where neither shows it, nearer the left", 100, 100, 50, 20, left},
        {"where neither shows it, nearer the right", 1000, 0, 20, 20, right},
        {"beyond the screen's bottom right", 3000, 1200, 50, 20, right},
    };
    for (const Case& c : cases) {
        HWND w = probe::Make(c.x, c.y, c.w, c.h);
        RECT got;
        GetMonitorRect(w, &got);
        EXPECT_EQ(got.left, c.monitor.left) << c.what;
        EXPECT_EQ(got.top, c.monitor.top) << c.what;
        EXPECT_EQ(got.right, c.monitor.right) << c.what;
        EXPECT_EQ(got.bottom, c.monitor.bottom) << c.what;
        DestroyWindow(w);
        // No window, or one that is gone: the primary monitor.
        GetMonitorRect(w, &got);
        EXPECT_EQ(got.top, left.top) << c.what << ", gone";
        EXPECT_EQ(got.right, left.right) << c.what << ", gone";
    }
    RECT primary;
    GetMonitorRect(0, &primary);
    EXPECT_EQ(primary.left, left.left);
    EXPECT_EQ(primary.top, left.top);
    EXPECT_EQ(primary.right, left.right);
    EXPECT_EQ(primary.bottom, left.bottom);

    // One monitor, the whole screen, when the desktop tells of none.
    desk.Driver().SetMonitors({});
    GetMonitorRect(0, &primary);
    EXPECT_EQ(primary.right, 2944);
    EXPECT_EQ(primary.bottom, 1080);
}
