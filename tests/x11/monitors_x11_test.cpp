// Two monitors of different sizes on the X server that scripts/test provides, made with
// RandR 1.5 (xrandr --setmonitor): the left half of the screen's lower half, the primary
// one, and the whole right half, so that the upper left quarter is shown by none. The
// driver reads them and follows their changes; the real zelbrim keeps its popup and its
// stack dialog on the monitor that holds the popup.
#include <gtest/gtest.h>

#include "x11/zelbrim_process.h"

#include <X11/Xlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace x11test::app;
using win16::display::ScreenRect;
using x11test::OpenDriver;
using x11test::PumpUntil;
using x11test::Recorder;

namespace {

std::string Describe(const std::vector<ScreenRect>& monitors) {
    std::ostringstream s;
    for (const ScreenRect& m : monitors)
        s << " " << m.left << "," << m.top << "-" << m.right << "," << m.bottom;
    return s.str();
}

bool Same(const std::vector<ScreenRect>& a, const std::vector<ScreenRect>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
            a[i].bottom != b[i].bottom)
            return false;
    return true;
}

std::string Geometry(const ScreenRect& m) {
    // Millimetres matter to nobody here: one per pixel.
    return std::to_string(m.Width()) + "/" + std::to_string(m.Width()) + "x" +
           std::to_string(m.Height()) + "/" + std::to_string(m.Height()) + "+" +
           std::to_string(m.left) + "+" + std::to_string(m.top);
}

// The two monitors while it lives; the screen's own single monitor again after. The right
// one takes the screen's output, which ends the screen's automatic monitor meanwhile.
struct TwoMonitors {
    ScreenRect left, right;
    bool made = false;
    TwoMonitors() {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        int w = DisplayWidth(dpy, DefaultScreen(dpy)), h = DisplayHeight(dpy, DefaultScreen(dpy));
        XCloseDisplay(dpy);
        left = {0, h / 2, w / 2, h};
        right = {w / 2, 0, w, h};
        std::string output = Trim(Shell("xrandr --listmonitors | awk 'NR==2 {print $NF}'"));
        made = std::system(
                   ("xrandr --setmonitor '*zelbrim-left' " + Geometry(left) + " none >/dev/null")
                       .c_str()) == 0 &&
               std::system(("xrandr --setmonitor zelbrim-right " + Geometry(right) + " " + output +
                            " >/dev/null")
                               .c_str()) == 0;
    }
    ~TwoMonitors() {
        std::system("xrandr --delmonitor zelbrim-right 2>/dev/null");
        std::system("xrandr --delmonitor zelbrim-left 2>/dev/null");
    }
    static std::string Listed() { return Shell("xrandr --listmonitors"); }
};

} // namespace

TEST(MonitorsTest, TheDriverReadsTheMonitorsPrimaryFirstAndFollowsTheirChanges) {
    REQUIRE_DISPLAY();
    Recorder rec;
    auto d = OpenDriver(rec);
    ASSERT_TRUE(d);
    const std::vector<ScreenRect> whole{{0, 0, d->ScreenWidth(), d->ScreenHeight()}};
    EXPECT_TRUE(Same(d->Monitors(), whole)) << Describe(d->Monitors());
    {
        TwoMonitors two;
        ASSERT_TRUE(two.made) << TwoMonitors::Listed();
        std::vector<ScreenRect> both{two.left, two.right};
        EXPECT_TRUE(PumpUntil(*d, [&] { return Same(d->Monitors(), both); }))
            << "monitors" << Describe(d->Monitors()) << "; xrandr:\n"
            << TwoMonitors::Listed();
    }
    EXPECT_TRUE(PumpUntil(*d, [&] { return Same(d->Monitors(), whole); }))
        << "monitors" << Describe(d->Monitors()) << "; xrandr:\n"
        << TwoMonitors::Listed();
}

TEST_F(ZelbrimX11, ThePopupAndTheDialogStayOnTheMonitorThatHoldsThePopup) {
    TwoMonitors two;
    ASSERT_TRUE(two.made) << TwoMonitors::Listed();
    fs::create_directories(home_ + "/data/zelvanes");
    std::ofstream(home_ + "/data/zelvanes/ZELVANES.INI")
        << "[Zelbrim]\r\nSizes=4000,200,2\r\nClipStartup=200,-1,1010100001\r\n";
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());

    // 200 per-mille of the primary monitor, its top edge: of the whole screen it would
    // be the quarter that no monitor shows.
    const ScreenRect& left = two.left;
    int x = left.left + 2009 * left.Width() / 10000;
    int y = left.top + (-19 * left.Height()) / 10000;
    ScreenBox at;
    EXPECT_TRUE(WaitUntil([&] {
        at = WindowBox(popup);
        return at.x == x && at.y == y;
    })) << "popup at "
        << at.x << "," << at.y << ", not " << x << "," << y;

    // Moved near the primary monitor's right edge, it opens the dialog on that monitor.
    int mx = left.right - at.width - 10, my = left.top + left.Height() / 2;
    Shell("xdotool windowmove " + popup + " " + std::to_string(mx) + " " + std::to_string(my));
    ASSERT_TRUE(WaitUntil([&] {
        at = WindowBox(popup);
        return at.x == mx && at.y == my;
    })) << "popup at "
        << at.x << "," << at.y << ", not " << mx << "," << my;
    PostCommand(std::stoul(popup), 417);
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        return !(dialog = Trim(Shell("xdotool search --onlyvisible --name '^Zelbrim' "
                                     "2>/dev/null")))
                    .empty();
    })) << "no stack dialog";
    ScreenBox box;
    EXPECT_TRUE(WaitUntil([&] {
        box = WindowBox(dialog);
        return box.sized && box.x >= left.left && box.y >= left.top &&
               box.x + box.width <= left.right && box.y + box.height <= left.bottom;
    })) << "dialog at "
        << box.x << "," << box.y << " " << box.width << "x" << box.height << "; xrandr:\n"
        << TwoMonitors::Listed();

    // The position is kept in per-mille of that monitor.
    EXPECT_EQ(Terminate(pid), 0);
    std::string ini = ReadFile(home_ + "/data/zelvanes/ZELVANES.INI");
    std::string expected = "ClipStartup=" + std::to_string(1000 * (mx - left.left) / left.Width()) +
                           "," + std::to_string(1000 * (my - left.top) / left.Height()) + ",";
    EXPECT_NE(ini.find(expected), std::string::npos) << ini;
}
