// The real zelbrim on the X11 driver under the compositor's XWayland: a text copied by a
// Wayland program stays on the clipboard after that program quits, for Wayland and X11
// programs alike.
#include "x11/zelbrim_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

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
    // A Wayland owner that tells when a reader asks for its text.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_t owner = fork();
    if (owner == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], 1);
        setenv("WAYLAND_DISPLAY", wayland_.c_str(), 1);
        std::string client = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_clip_source";
        execl(client.c_str(), client.c_str(), "timed", "keep", "1", "0", "0", (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    ASSERT_GT(owner, 0);
    const std::string text = "keep 1 ";
    std::string said;
    EXPECT_TRUE(WaitUntil([&] {
        char buf[256];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            said.append(buf, static_cast<size_t>(n));
        return said.find("send 1 ") != std::string::npos;
    })) << "the program never read the text; the owner said: "
        << said;
    close(out[0]);
    // An X11 program reads it too, through the bridge, after the program's own read, which
    // came first: by then the program has its text.
    EXPECT_TRUE(
        WaitUntil([&] { return Shell("timeout 5 xclip -o -selection clipboard 2>&1") == text; }));
    // Gone at once, as a program that crashes: it clears nothing on its way out.
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    std::string wlPaste, xclip;
    EXPECT_TRUE(WaitUntil([&] {
        wlPaste = Shell(Wayland("timeout 5 wl-paste -n 2>&1"));
        return wlPaste == text;
    })) << "wl-paste read: "
        << wlPaste;
    xclip = Shell("timeout 5 xclip -o -selection clipboard 2>&1");
    EXPECT_EQ(xclip, text);
}
