// The real zelbrim and a window manager started at the same moment, as at login where
// the desktop starts its autostart programs alongside the window manager: the popup must
// come to the screen. Each case has an X server of its own, as the window manager must
// arrive after the program has connected.
#include <gtest/gtest.h>

#include "x11/x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using x11test::WaitUntil;

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Our popup: a window whose class is the popup's, at the top or inside a frame.
Window FindPopup(Display* dpy, Window parent, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &n)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint ch{};
        if (XGetClassHint(dpy, children[i], &ch)) {
            if (std::string(ch.res_class ? ch.res_class : "") == "ZelbrimFenwold") {
                found = children[i];
            }
            XFree(ch.res_name);
            XFree(ch.res_class);
        }
        if (!found && depth > 0) {
            found = FindPopup(dpy, children[i], depth - 1);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// A window manager that, like one still starting up, sets aside the first map request
// it redirects and answers only those that come after it has announced itself. It writes
// 'r' to `tell` once it redirects the root's maps.
int StallingWindowManager(Display* dpy, int tell) {
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(dpy, False);
    char c = 'r';
    if (write(tell, &c, 1) != 1) {
        return 1;
    }
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Window self = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    bool announced = false;
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != MapRequest) {
            continue;
        }
        if (!announced) {
            announced = true;
            XChangeProperty(dpy, self, check, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&self), 1);
            XChangeProperty(dpy, root, check, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&self), 1);
            XFlush(dpy);
            continue;
        }
        long state[2] = {NormalState, 0};
        XChangeProperty(dpy, ev.xmaprequest.window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XMapWindow(dpy, ev.xmaprequest.window);
        XFlush(dpy);
    }
}

class WindowManagerStart : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Installed("Xvfb")) {
            GTEST_SKIP() << "no Xvfb";
        }
        char pattern[] = "/tmp/zelbrim-x11-XXXXXX";
        home_ = mkdtemp(pattern);
        fs::create_directories(home_ + "/data");
    }

    void TearDown() override {
        EndServer();
        if (!home_.empty()) {
            fs::remove_all(home_);
        }
    }

    // A server of our own (the display number it chose itself) and our connection to it.
    void StartServer() {
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(told[1], 3);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(told[1]);
        std::string number;
        pollfd pfd{told[0], POLLIN, 0};
        char c = 0;
        while (poll(&pfd, 1, 20000) > 0 && read(told[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(told[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        dpy_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(dpy_, nullptr);
    }

    void EndServer() {
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        children_.clear();
        if (dpy_) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
            server_ = -1;
        }
    }

    pid_t Run(const std::function<void()>& exec) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
                signal(sig, SIG_DFL);
            }
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("DISPLAY", display_.c_str(), 1);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            exec();
            _exit(127);
        }
        children_.push_back(pid);
        return pid;
    }

    void StartZelbrim() {
        Run([this] {
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::string exe = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim";
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        });
    }

    void StartOpenbox() {
        Run([] { execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr)); });
    }

    // Waits for the popup to be on the screen; false when it stays off it.
    bool PopupComesUp() {
        Window popup = 0;
        bool viewable = WaitUntil([&] {
            if (!popup) {
                popup = FindPopup(dpy_, DefaultRootWindow(dpy_), 2);
            }
            XWindowAttributes wa{};
            return popup && XGetWindowAttributes(dpy_, popup, &wa) && wa.map_state == IsViewable;
        });
        EXPECT_NE(popup, 0u) << "no popup window";
        return viewable;
    }

    std::string home_;
    std::string display_;
    Display* dpy_ = nullptr;
    pid_t server_ = -1;
    std::vector<pid_t> children_;
};

// A window manager that arrived while our map request was on its way, and set it aside.
TEST_F(WindowManagerStart, PopupIsMappedWhenTheManagerSetsTheFirstRequestAside) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    Run([&] {
        close(told[0]);
        Display* dpy = XOpenDisplay(nullptr);
        _exit(dpy ? StallingWindowManager(dpy, told[1]) : 99);
    });
    close(told[1]);
    pollfd pfd{told[0], POLLIN, 0};
    char c = 0;
    ASSERT_TRUE(poll(&pfd, 1, 20000) > 0 && read(told[0], &c, 1) == 1 && c == 'r');
    close(told[0]);
    StartZelbrim();
    EXPECT_TRUE(PopupComesUp());
}

// The real race with a real window manager, in rounds, as it shows only now and then.
TEST_F(WindowManagerStart, PopupComesUpWhenOpenboxStartsAtTheSameMoment) {
    if (!Installed("openbox")) {
        GTEST_SKIP() << "no openbox";
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(StartServer());
        StartOpenbox();
        StartZelbrim();
        EXPECT_TRUE(PopupComesUp());
        EndServer();
    }
}

} // namespace
