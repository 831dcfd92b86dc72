// The real zelbrim on the X11 driver under the compositor's XWayland: a text copied by a
// Wayland program stays on the clipboard after that program quits, for Wayland and X11
// programs alike.
#include "x11/zelbrim_process.h"

#include <sys/prctl.h>

namespace {

using namespace x11test::app;

// Why the keep-alive through XWayland is not checked on KWin.
constexpr const char* kKwinBridge =
    "KWin's bridge between the X11 and Wayland clipboards does not carry them while a Wayland "
    "window is active (xclip and wl-paste read nothing)";

class XWaylandKeepAlive : public ZelbrimX11 {
  protected:
    void SetUp() override {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!wayland)
            GTEST_SKIP() << "no Wayland compositor";
        const char* compositor = std::getenv("ZELBRIM_TEST_COMPOSITOR");
        if (compositor && std::string(compositor) == "kwin")
            GTEST_SKIP() << kKwinBridge;
        wayland_ = wayland;
        // With no Wayland display to choose, the program takes the X11 driver.
        unsetenv("WAYLAND_DISPLAY");
        ZelbrimX11::SetUp();
    }
    void TearDown() override {
        ZelbrimX11::TearDown();
        if (!wayland_.empty())
            setenv("WAYLAND_DISPLAY", wayland_.c_str(), 1);
    }

    // A command of a Wayland program, on the compositor.
    std::string Wayland(const std::string& command) {
        return "WAYLAND_DISPLAY=" + wayland_ + " " + command;
    }

    std::string wayland_;
};

} // namespace

TEST_F(XWaylandKeepAlive, AWaylandProgramsTextStaysAfterItQuits) {
    Start();
    ASSERT_FALSE(WaitForPopup().empty());
    // A copy that hands its text over once and quits: its end tells that the program has
    // read it, and leaves the Wayland side with no owner, as a killed one does.
    pid_t copy = fork();
    if (copy == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("WAYLAND_DISPLAY", wayland_.c_str(), 1);
        execlp("wl-copy", "wl-copy", "--foreground", "--paste-once", "keep me", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(copy, 0);
    int status = -1;
    EXPECT_TRUE(WaitUntil([&] { return waitpid(copy, &status, WNOHANG) == copy; }))
        << "the program never read the text";
    if (status == -1) {
        kill(copy, SIGKILL);
        waitpid(copy, nullptr, 0);
    }
    std::string wlPaste, xclip;
    EXPECT_TRUE(WaitUntil([&] {
        wlPaste = Shell(Wayland("timeout 5 wl-paste -n 2>&1"));
        return wlPaste == "keep me";
    })) << "wl-paste read: "
        << wlPaste;
    xclip = Shell("timeout 5 xclip -o -selection clipboard 2>&1");
    EXPECT_EQ(xclip, "keep me");
}
