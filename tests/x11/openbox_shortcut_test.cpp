// The README's keyboard shortcut for Openbox, as a user sets it up: its rc.xml keybinding,
// pressed, opens the running copy's stack dialog with the focus in its list. The test runs
// an X server and an Openbox of its own, configured with that keybinding, so that the
// window manager the other tests share is left as it is.
#include "x11/zelbrim_process.h"

#include <X11/Xatom.h>

namespace x11test::app {
namespace {

// The Openbox keybinding the README gives, from its first "<keybind" line to "</keybind>".
std::string ReadmeKeybind() {
    std::istringstream readme(ReadFile(fs::path(ZELBRIM_SOURCE_DIR) / "README.md"));
    std::string line, bind;
    while (std::getline(readme, line)) {
        if (bind.empty() && line.find("<keybind ") == std::string::npos) {
            continue;
        }
        bind += line + "\n";
        if (line.find("</keybind>") != std::string::npos) {
            return bind;
        }
    }
    return {};
}

class OpenboxShortcut : public ZelbrimX11 {
  protected:
    // The desktop goes last: the connections to it and the programs on it end first.
    void TearDown() override {
        if (dpy_) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
        }
        ZelbrimX11::TearDown();
        for (auto it = desktop_.rbegin(); it != desktop_.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
        }
        // The tests after this one in the same process use the shared display again.
        if (!sharedDisplay_.empty())
            setenv("DISPLAY", sharedDisplay_.c_str(), 1);
    }

    // Starts an X server of the test's own and Openbox on it with `rc` for its configuration,
    // and makes that display the test's; false when either does not come up.
    bool StartDesktop(const std::string& rc) {
        std::string config = home_ + "/rc.xml";
        std::ofstream(config) << rc;
        Proc server = Spawn("exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>'" +
                            home_ + "/xvfb.log'");
        desktop_.push_back(server.pid);
        std::string number;
        bool ready = WaitUntil([&] {
            char buf[32];
            ssize_t n;
            while ((n = read(server.out, buf, sizeof buf)) > 0) {
                number.append(buf, static_cast<size_t>(n));
            }
            return number.find('\n') != std::string::npos;
        });
        if (!ready) {
            ADD_FAILURE() << "the X server did not start: " << ReadFile(home_ + "/xvfb.log");
            return false;
        }
        if (const char* shared = std::getenv("DISPLAY"))
            sharedDisplay_ = shared;
        setenv("DISPLAY", (":" + Trim(number)).c_str(), 1);
        // What the shortcut starts finds this build's zelbrim, in the running copy's home.
        std::string env = "HOME='" + home_ + "' XDG_DATA_HOME='" + home_ + "/data' PATH='" +
                          ZELBRIM_BINARY_DIR + ":" + std::getenv("PATH") +
                          "' ASAN_OPTIONS=detect_leaks=0";
        desktop_.push_back(Spawn("exec env " + env + " openbox --sm-disable --config-file '" +
                                 config + "' >'" + home_ + "/openbox.log' 2>&1")
                               .pid);
        Display* dpy = Connect();
        if (!dpy) {
            ADD_FAILURE() << "cannot connect to " << std::getenv("DISPLAY");
            return false;
        }
        Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        if (!WaitUntil([&] {
                Atom type = None;
                int format = 0;
                unsigned long n = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW,
                                   &type, &format, &n, &after, &data);
                if (data) {
                    XFree(data);
                }
                return n == 1;
            })) {
            ADD_FAILURE() << "Openbox did not start: " << ReadFile(home_ + "/openbox.log");
            return false;
        }
        return true;
    }

    std::vector<pid_t> desktop_; // the X server, then Openbox
    std::string sharedDisplay_;
};

TEST_F(OpenboxShortcut, TheReadmesKeybindingOpensTheStackWithTheFocusInItsList) {
    std::string keybind = ReadmeKeybind();
    ASSERT_NE(keybind.find("<command>zelbrim</command>"), std::string::npos)
        << "the README's Openbox keybinding: " << keybind;
    ASSERT_TRUE(StartDesktop("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                             "<keyboard>\n" +
                             keybind + "</keyboard>\n</openbox_config>\n"));
    pid_t pid = Start();
    ASSERT_TRUE(WaitForPopupOf(pid));
    Copy("older text");
    ASSERT_EQ(ClipboardBecomes("older text"), "older text");
    Copy("the newest");
    ASSERT_TRUE(CopyTaken());
    std::string editor = std::to_string(OpenEditor(Connect()));

    Shell("xdotool key super+v");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Trim(Shell("xdotool search --all --pid " + std::to_string(pid) +
                            " --name '^Zelbrim' 2>/dev/null"));
        return !dialog.empty() && ActiveWindow() == dialog;
    })) << "no active stack dialog after Super+V; active "
        << ActiveWindow() << ", the editor " << editor
        << "; Openbox said: " << ReadFile(home_ + "/openbox.log");
    // The keys go to its list: Down picks the older text, Enter copies it back.
    Shell("xdotool key --delay 60 Down Return");
    EXPECT_EQ(ClipboardBecomes("older text"), "older text");
}

} // namespace
} // namespace x11test::app
