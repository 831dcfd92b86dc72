// The real zelbrim as a child process on the X server that scripts/test provides: its
// popup, and the other programs' side of the desktop (xclip, xdotool, our ClientMessages).
#pragma once

#include <gtest/gtest.h>

#include "x11/x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace x11test::app {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x11test::WaitUntil;

using x11test::Shell;

using programtest::ReadFile;
using programtest::StackFile;
using programtest::Trim;

class ZelbrimX11 : public ::testing::Test, protected programtest::ProgramUnderTest {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        x11test::ClearClipboard();
        MakeHome("x11");
    }
    void TearDown() override {
        CleanUp();
        if (dpy_)
            XCloseDisplay(dpy_);
        if (copyTold_[0] >= 0)
            close(copyTold_[0]);
    }

    static std::string ActiveWindow() { return Trim(Shell("xdotool getactivewindow 2>/dev/null")); }

    // A window of another program to come from and go back to, shown and active.
    Window OpenEditor(Display* dpy) {
        Window editor =
            XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 100, 200, 300, 200, 0, 0, 0xFFFFFF);
        XStoreName(dpy, editor, "editor");
        XMapWindow(dpy, editor);
        XFlush(dpy);
        std::string id = std::to_string(editor);
        EXPECT_TRUE(WaitUntil([&] {
            Shell("xdotool windowactivate --sync " + id + " 2>/dev/null");
            return ActiveWindow() == id;
        }));
        return editor;
    }

    // A connection of the test's own, closed (with its windows) at the test's end.
    Display* Connect() {
        if (!dpy_)
            dpy_ = XOpenDisplay(nullptr);
        return dpy_;
    }

    std::string PopupWindows() {
        return Trim(Shell("xdotool search --class ZelbrimFenwold 2>/dev/null"));
    }

    // The popup once it is on the screen (it exists a moment before it is shown).
    std::string WaitForPopup() {
        std::string w;
        WaitUntil([&] {
            w = Trim(Shell("xdotool search --onlyvisible --class ZelbrimFenwold 2>/dev/null"));
            return !w.empty();
        });
        return w;
    }

    // Another program copies `text`: it owns the clipboard until another owner takes it
    // (it is ended by its id at the end of the test). Returns once it owns the clipboard.
    void Copy(const std::string& text) {
        if (copyTold_[0] >= 0)
            close(copyTold_[0]);
        ASSERT_EQ(pipe(copyTold_), 0);
        int tell = copyTold_[1];
        pid_t pid = x11test::ForkClient(
            [text, tell](Display* dpy) { return x11test::ServeClipboard(dpy, text, tell); });
        close(copyTold_[1]);
        pids_.push_back(pid);
        ASSERT_EQ(CopyTold(), 'o') << "the copy never owned the clipboard";
    }

    // The program has read the text of the last Copy (the copy answered its request).
    bool CopyTaken() { return CopyTold() == 'r'; }

    // What the last copy tells next: 'o' it owns the clipboard, 'r' its text was read; 0
    // when it said nothing within a generous time.
    char CopyTold() {
        pollfd p{copyTold_[0], POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, 20000) == 1 && read(copyTold_[0], &c, 1) == 1)
            return c;
        return 0;
    }

    int copyTold_[2] = {-1, -1};
    Display* dpy_ = nullptr;
};

// The popup of the program started as `pid` is there once this holds: its handlers for the
// end of the session are in place (the popup of a copy before may not be gone yet).
inline bool WaitForPopupOf(pid_t pid) {
    return WaitUntil([&] {
        return !Trim(Shell("xdotool search --all --pid " + std::to_string(pid) +
                           " --class ZelbrimFenwold 2>/dev/null"))
                    .empty();
    });
}

// A window's rectangle on the screen, from xdotool; `sized` once its size was read.
struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool sized = false;
};

inline ScreenBox WindowBox(const std::string& window) {
    ScreenBox b;
    std::string g = Shell("xdotool getwindowgeometry " + window + " 2>/dev/null");
    size_t at = g.find("Position: ");
    if (at != std::string::npos)
        std::sscanf(g.c_str() + at, "Position: %d,%d", &b.x, &b.y);
    at = g.find("Geometry: ");
    if (at != std::string::npos)
        b.sized = std::sscanf(g.c_str() + at, "Geometry: %dx%d", &b.width, &b.height) == 2;
    return b;
}

// What other programs read from the clipboard, byte for byte.
inline std::string ClipboardText() {
    return Shell("xclip -selection clipboard -o 2>/dev/null");
}

// The clipboard's text once it is `expected`, or what it was at the deadline.
inline std::string ClipboardBecomes(const std::string& expected) {
    std::string got;
    WaitUntil([&] { return (got = ClipboardText()) == expected; });
    return got;
}

using programtest::kStackRecordTag;

// Asks a window to close as its close button does: the window manager's WM_DELETE_WINDOW.
inline void RequestClose(Display* dpy, unsigned long window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, window, False, NoEventMask, &close);
    XFlush(dpy);
}

// Posts WM_COMMAND id to the popup as another program of the family does.
inline void PostCommand(unsigned long window, long id) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XEvent ev = x11test::ZelbrimCommand(dpy, window, id);
    XSendEvent(dpy, window, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
}

} // namespace x11test::app
