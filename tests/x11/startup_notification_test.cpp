// Startup notification with the real program: a launcher's id (DESKTOP_STARTUP_ID, or a
// Wayland launcher's XDG_ACTIVATION_TOKEN) names the window the launch brings forward, dates
// its activation, and ends with "remove", also when a second copy only asks the running one
// to open its stack. A client of the test's own watches the root window as a launcher and a
// window manager do.
#include "x11/zelbrim_process.h"

#include <X11/Xatom.h>

#include <map>

namespace x11test::app {
namespace {

// What reaches the root window: the startup notification's messages (texts sent in pieces
// of 20 bytes), and the requests to activate a window with their time.
class RootWatch {
  public:
    explicit RootWatch(Display* dpy)
        : dpy_(dpy), begin_(XInternAtom(dpy, "_NET_STARTUP_INFO_BEGIN", False)),
          more_(XInternAtom(dpy, "_NET_STARTUP_INFO", False)),
          active_(XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False)) {
        XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask | SubstructureNotifyMask);
        XSync(dpy, False);
    }

    void Pump() {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type != ClientMessage) {
                continue;
            }
            XClientMessageEvent& cm = ev.xclient;
            if (cm.message_type == active_) {
                activations.push_back({cm.window, static_cast<Time>(cm.data.l[1] & 0xffffffffL)});
            } else if ((cm.message_type == begin_ || cm.message_type == more_) && cm.format == 8) {
                if (cm.message_type == begin_) {
                    partial_[cm.window].clear();
                } else if (!partial_.count(cm.window)) {
                    continue;
                }
                std::string& text = partial_[cm.window];
                size_t n = strnlen(cm.data.b, sizeof cm.data.b);
                text.append(cm.data.b, n);
                if (n < sizeof cm.data.b) {
                    messages.push_back(text);
                    partial_.erase(cm.window);
                }
            }
        }
    }

    bool Saw(const std::string& message) {
        return WaitUntil([&] {
            Pump();
            return std::find(messages.begin(), messages.end(), message) != messages.end();
        });
    }

    // The time of the latest request to activate `w`, 0 when none came.
    Time ActivatedAt(Window w) {
        Pump();
        Time t = 0;
        for (auto& [window, time] : activations) {
            if (window == w) {
                t = time;
            }
        }
        return t;
    }

    std::string Seen() {
        Pump();
        std::string all;
        for (const std::string& m : messages) {
            all += "\n  " + m;
        }
        return all.empty() ? " nothing" : all;
    }

    std::vector<std::string> messages;
    std::vector<std::pair<Window, Time>> activations;

  private:
    Display* dpy_;
    Atom begin_, more_, active_;
    std::map<Window, std::string> partial_;
};

// The server's time now, as a launcher takes it from the user's key press.
Time ServerNow(Display* dpy) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, w, PropertyChangeMask);
    Atom stamp = XInternAtom(dpy, "_ZELBRIM_TEST_STAMP", False);
    XChangeProperty(dpy, w, stamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent ev;
    XWindowEvent(dpy, w, PropertyChangeMask, &ev);
    XDestroyWindow(dpy, w);
    return ev.xproperty.time;
}

std::string StartupIdOf(Display* dpy, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string id;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_STARTUP_ID", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        id.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return id;
}

class Launches : public ZelbrimX11 {
  protected:
    // Starts a copy as a launcher does, with its id in `variable`.
    pid_t Launch(const char* variable, const std::string& id) {
        setenv(variable, id.c_str(), 1);
        pid_t pid = Start();
        unsetenv(variable);
        return pid;
    }

    // A copy that asks the running one for its stack, launched with `id`: it ends at once.
    void LaunchSecond(const char* variable, const std::string& id) {
        EXPECT_EQ(WaitExit(Launch(variable, id), 20s), 0) << id;
    }

    // The stack dialog of the copy `pid` once it is the active window.
    std::string WaitForActiveDialog(pid_t pid) {
        std::string dialog;
        WaitUntil([&] {
            dialog = Trim(Shell("xdotool search --all --pid " + std::to_string(pid) +
                                " --name '^Zelbrim' 2>/dev/null"));
            return !dialog.empty() && ActiveWindow() == dialog;
        });
        return dialog;
    }

    static std::string Id(const std::string& name, Time t) {
        return "zelbrim-test-" + name + "_TIME" + std::to_string(t);
    }
};

TEST_F(Launches, ALaunchedCopyTiesItsPopupToItsLaunchAndEndsIt) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    RootWatch watch(dpy);
    Time t = ServerNow(dpy);
    std::string id = Id("first", t);
    pid_t pid = Launch("DESKTOP_STARTUP_ID", id);
    ASSERT_TRUE(WaitForPopupOf(pid));
    Window popup = std::stoul(PopupWindows());
    EXPECT_TRUE(watch.Saw("remove: ID=" + id)) << "messages:" << watch.Seen();
    EXPECT_EQ(StartupIdOf(dpy, popup), id);
    EXPECT_EQ(watch.ActivatedAt(popup), t);
}

TEST_F(Launches, ASecondCopyHandsItsLaunchToTheRunningCopyWhichBringsTheDialogForward) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t first = Start();
    ASSERT_TRUE(WaitForPopupOf(first));
    RootWatch watch(dpy);
    Window editor = OpenEditor(dpy);

    // The dialog opens for the launch, from the editor's focus.
    Time t = ServerNow(dpy);
    std::string id = Id("open", t);
    LaunchSecond("DESKTOP_STARTUP_ID", id);
    std::string dialog = WaitForActiveDialog(first);
    ASSERT_FALSE(dialog.empty()) << "no active dialog; active " << ActiveWindow();
    EXPECT_TRUE(watch.Saw("remove: ID=" + id)) << "messages:" << watch.Seen();
    Window dialogWindow = std::stoul(dialog);
    EXPECT_EQ(StartupIdOf(dpy, dialogWindow), id);
    EXPECT_EQ(watch.ActivatedAt(dialogWindow), t);

    // Open and behind the editor, it comes forward for a Wayland launcher's token.
    Shell("xdotool windowactivate --sync " + std::to_string(editor) + " 2>/dev/null");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == std::to_string(editor); }));
    t = ServerNow(dpy);
    id = Id("forward", t);
    LaunchSecond("XDG_ACTIVATION_TOKEN", id);
    EXPECT_EQ(WaitForActiveDialog(first), dialog) << "active " << ActiveWindow();
    EXPECT_TRUE(watch.Saw("remove: ID=" + id)) << "messages:" << watch.Seen();
    EXPECT_EQ(StartupIdOf(dpy, dialogWindow), id);
    EXPECT_EQ(watch.ActivatedAt(dialogWindow), t);

    // In front already, nothing is activated, and the launch ends all the same.
    t = ServerNow(dpy);
    id = Id("in-front", t);
    LaunchSecond("DESKTOP_STARTUP_ID", id);
    EXPECT_TRUE(watch.Saw("remove: ID=" + id)) << "messages:" << watch.Seen();
    EXPECT_EQ(ActiveWindow(), dialog);
}

TEST_F(Launches, AnIdThatIsNoLaunchIdIsIgnoredAndTheStackOpensAllTheSame) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t first = Start();
    ASSERT_TRUE(WaitForPopupOf(first));
    RootWatch watch(dpy);
    const std::vector<std::string> refused = {
        "with blank_TIME1", "with\"quote", "back\\slash", std::string(256, 'x'), "caf\xc3\xa9",
    };
    for (const std::string& id : refused) {
        LaunchSecond("DESKTOP_STARTUP_ID", id);
    }
    std::string dialog = WaitForActiveDialog(first);
    ASSERT_FALSE(dialog.empty()) << "no active dialog; active " << ActiveWindow();
    // A valid launch after them: once its end is seen, all that came before it is too.
    std::string id = std::string(255, 'y');
    LaunchSecond("DESKTOP_STARTUP_ID", id);
    ASSERT_TRUE(watch.Saw("remove: ID=" + id)) << "messages:" << watch.Seen();
    EXPECT_EQ(watch.messages, std::vector<std::string>{"remove: ID=" + id});
    EXPECT_EQ(StartupIdOf(dpy, std::stoul(dialog)), "");
}

} // namespace
} // namespace x11test::app
