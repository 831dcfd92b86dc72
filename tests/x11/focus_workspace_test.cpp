// The real zelbrim beside the user's other programs: the compact dialog's drop-down list
// worked from the keyboard, a click on a window that has just appeared under the pointer,
// and the popup across workspaces.
#include <gtest/gtest.h>

#include "x11/zelbrim_process.h"

#include <string>

using namespace x11test::app;

namespace {

std::string Named(const std::string& pattern) {
    return Trim(Shell("xdotool search --name '" + pattern + "' 2>/dev/null"));
}

std::string CurrentDesktop() {
    return Trim(Shell("xdotool get_desktop 2>/dev/null"));
}

std::string DesktopOf(const std::string& window) {
    return Trim(Shell("xprop -id " + window + " _NET_WM_DESKTOP 2>/dev/null"));
}

const std::string kOnEveryDesktop = "_NET_WM_DESKTOP(CARDINAL) = 4294967295";

bool Visible(const std::string& window) {
    std::string all = Shell("xdotool search --onlyvisible --name '' 2>/dev/null");
    return ("\n" + all).find("\n" + window + "\n") != std::string::npos;
}

// Three workspaces at least for the test, as many as before afterwards, and the first
// one in view at the end.
class Workspaces : public ZelbrimX11 {
  protected:
    void SetUp() override {
        ZelbrimX11::SetUp();
        if (IsSkipped())
            return;
        before_ = Desktops();
        if (before_ < 3)
            Shell("xdotool set_num_desktops 3");
        ASSERT_TRUE(WaitUntil([] { return Desktops() >= 3; })) << Desktops() << " workspaces";
    }
    void TearDown() override {
        if (before_ > 0) {
            Shell("xdotool set_desktop 0");
            if (before_ < 3)
                Shell("xdotool set_num_desktops " + std::to_string(before_));
        }
        ZelbrimX11::TearDown();
    }
    static int Desktops() {
        int n = 0;
        std::sscanf(Shell("xdotool get_num_desktops 2>/dev/null").c_str(), "%d", &n);
        return n;
    }
    void SwitchTo(int desktop) {
        Shell("xdotool set_desktop " + std::to_string(desktop));
        ASSERT_TRUE(WaitUntil([&] { return CurrentDesktop() == std::to_string(desktop); }))
            << "still on " << CurrentDesktop();
    }
    int before_ = 0;
};

} // namespace

// A choice in the drop-down list opened by F4 or Alt+Down copies and steps aside as one
// made in the list opened by its arrow.
TEST_F(ZelbrimX11, DropDownOpenedFromTheKeyboardStepsAsideAfterAChoice) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("older text");
    ASSERT_EQ(ClipboardBecomes("older text"), "older text");
    Copy("the newest");
    ASSERT_EQ(ClipboardBecomes("the newest"), "the newest");
    std::string editor = std::to_string(OpenEditor(dpy));

    Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Named("^Zelbrim - 20 bytes$");
        return !dialog.empty() && ActiveWindow() == dialog;
    })) << "no compact dialog, active "
        << ActiveWindow();
    ScreenBox expanded = WindowBox(dialog);
    const std::string clips[] = {"older text", "the newest"};
    int round = 0;
    for (const char* opens : {"F4", "alt+Down"}) {
        SCOPED_TRACE(opens);
        if (round > 0) { // back to the dialog, on its caption, then away from it
            Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
            ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
            ASSERT_TRUE(WaitUntil([&] { return WindowBox(dialog).width == expanded.width; }));
        }
        // The pointer rests in the editor, far from the dialog's caption.
        Shell("xdotool mousemove --window " + editor + " 150 150");
        Shell(std::string("xdotool key --delay 80 ") + opens + " Down Return");
        EXPECT_EQ(ClipboardBecomes(clips[round]), clips[round]);
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }))
            << "active " << ActiveWindow() << ", dialog " << dialog;
        EXPECT_TRUE(WaitUntil([&] { return WindowBox(dialog).width < expanded.width; }))
            << "dialog " << WindowBox(dialog).width << " wide, expanded " << expanded.width;
        ++round;
    }
    EXPECT_EQ(Terminate(pid), 0);
}

// The dialog left open on the first workspace; on the second a double-click on the popup
// brings it back over the popup. The double-click's second press lands in the dialog that
// has just appeared under the pointer and does nothing there: no system menu at the top,
// no "s&ort" (which would add a new line to the clipboard) in the bottom right corner.
class HiddenDialog : public Workspaces, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenDialog, DoubleClickThatBringsItBackClicksNothingInIt) {
    const bool corner = GetParam();
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    {
        pid_t pid = Start();
        std::string popup = WaitForPopup();
        ASSERT_FALSE(popup.empty());
        Copy("older text");
        ASSERT_EQ(ClipboardBecomes("older text"), "older text");
        Copy("the newest");
        ASSERT_EQ(ClipboardBecomes("the newest"), "the newest");
        if (corner) {
            ScreenBox p = WindowBox(popup);
            int x = DisplayWidth(dpy, DefaultScreen(dpy)) - p.width;
            int y = DisplayHeight(dpy, DefaultScreen(dpy)) - p.height;
            Shell("xdotool windowmove " + popup + " " + std::to_string(x) + " " +
                  std::to_string(y));
            ASSERT_TRUE(WaitUntil([&] { return WindowBox(popup).x == x; }));
        }
        std::string editor = std::to_string(OpenEditor(dpy));
        Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
        std::string dialog;
        ASSERT_TRUE(WaitUntil([&] {
            dialog = Named("^Zelbrim - 20 bytes$");
            return !dialog.empty() && ActiveWindow() == dialog;
        })) << "no compact dialog, active "
            << ActiveWindow();
        Shell("xdotool windowactivate " + editor);
        ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }));

        SwitchTo(1);
        ASSERT_TRUE(WaitUntil([&] { return !Visible(dialog); })) << "the dialog still shows";
        Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
        EXPECT_TRUE(WaitUntil([&] { return Visible(dialog) && ActiveWindow() == dialog; }))
            << "active " << ActiveWindow() << ", dialog " << dialog;
        // Whatever the clicks did is done once the program has taken a later copy.
        Copy("marker");
        std::string caption;
        EXPECT_TRUE(WaitUntil([&] {
            caption = Trim(Shell("xdotool getwindowname " + dialog + " 2>/dev/null"));
            return caption != "Zelbrim - 20 bytes";
        }));
        EXPECT_EQ(caption, "Zelbrim - 26 bytes") << "a conversion ran";
        EXPECT_EQ(Trim(Shell("xdotool search --onlyvisible --class '#32768' 2>/dev/null")), "")
            << "a menu opened";
        EXPECT_EQ(ActiveWindow(), dialog);
        EXPECT_EQ(Terminate(pid), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(X11, HiddenDialog, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PopupInTheCorner" : "PopupAtTheTop";
                         });

// With "Avoid virtual desktops" on, the popup stays on every workspace and where the user
// put it when the program is activated on another workspace: its dialog brought forward
// there by a second start.
TEST_F(Workspaces, ThePopupStaysOnEveryWorkspaceWhereTheUserPutItWhenActivatedElsewhere) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    ASSERT_TRUE(WaitUntil([&] { return DesktopOf(popup) == kOnEveryDesktop; }));
    // The user puts the popup elsewhere than its saved place.
    Shell("xdotool windowmove " + popup + " 200 300");
    ASSERT_TRUE(WaitUntil([&] { return WindowBox(popup).x == 200; }));
    Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Named("^Zelbrim - 0 bytes$");
        return !dialog.empty() && ActiveWindow() == dialog;
    })) << "no compact dialog, active "
        << ActiveWindow();

    SwitchTo(1);
    Start(); // the second copy asks the first to bring its dialog forward, here
    EXPECT_TRUE(WaitUntil([&] { return Visible(dialog) && ActiveWindow() == dialog; }))
        << "active " << ActiveWindow() << ", dialog " << dialog;
    EXPECT_TRUE(WaitUntil([&] { return DesktopOf(popup) == kOnEveryDesktop; })) << DesktopOf(popup);

    SwitchTo(2);
    EXPECT_TRUE(WaitUntil([&] { return Visible(popup); })) << "the popup is not on workspace 2";
    ScreenBox at = WindowBox(popup);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 300);
    EXPECT_EQ(DesktopOf(popup), kOnEveryDesktop);
    EXPECT_EQ(Terminate(pid), 0);
}
