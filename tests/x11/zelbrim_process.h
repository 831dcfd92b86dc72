// The real zelbrim as a child process on the X server that scripts/test provides: its
// start in a home of its own, its end, its popup and its data file; and the other
// programs' side of the desktop (xclip, xdotool, our ClientMessages).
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

inline std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ZelbrimX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        x11test::ClearClipboard();
        char pattern[] = "/tmp/zelbrim-x11-XXXXXX";
        home_ = mkdtemp(pattern);
        fs::create_directories(home_ + "/data");
    }
    void TearDown() override {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (dpy_)
            XCloseDisplay(dpy_);
        if (copyTold_[0] >= 0)
            close(copyTold_[0]);
        if (!home_.empty())
            fs::remove_all(home_);
    }

    // Starts the program; its standard error goes to `errors` when one is named.
    pid_t Start(const std::string& errors = {}) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!errors.empty()) {
                int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(fd, 2);
                close(fd);
            }
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
            setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
            setenv("ASAN_OPTIONS", asanOptions_.c_str(), 1);
            std::string exe = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim";
            execl(exe.c_str(), exe.c_str(), (char*)nullptr);
            _exit(127);
        }
        pids_.push_back(pid);
        return pid;
    }

    // Waits for the child's end; its exit status, or -1 when it runs on past the limit.
    int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pids_.erase(std::remove(pids_.begin(), pids_.end(), pid), pids_.end());
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Asks the child to end as the session's end does; its exit status as WaitExit gives it.
    int Terminate(pid_t pid, std::chrono::milliseconds limit = 20s) {
        kill(pid, SIGTERM);
        return WaitExit(pid, limit);
    }

    // Ends the child started last (the last copy, or another client of the test's own) by
    // its id.
    void EndLastChild() {
        if (pids_.empty())
            return;
        pid_t pid = pids_.back();
        pids_.pop_back();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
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

    std::string DataFile() { return ReadFile(home_ + "/data/zelvanes/Zelbrim.dat"); }

    std::string home_;
    // For the program under AddressSanitizer, as Start gives them.
    std::string asanOptions_ = "detect_leaks=0";
    std::vector<pid_t> pids_;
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

// What begins each item of the stack in the data file.
inline const std::string kStackRecordTag("\x06\x09\x63\x00", 4);

// The data file of this stack, newest first, with the item size of the settings.
inline std::string StackFile(const std::vector<std::string>& stack, unsigned itemSize = 4000) {
    std::string s("qv\x01\x00", 4);
    s += char(itemSize & 0xFF);
    s += char(itemSize >> 8);
    for (const auto& t : stack) {
        s += kStackRecordTag;
        s += char(t.size() & 0xFF);
        s += char(t.size() >> 8);
        s += std::string(2, '\0');
        s += t;
        s += '\0';
    }
    return s;
}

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
