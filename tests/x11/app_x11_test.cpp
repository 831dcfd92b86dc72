// The real zelbrim on the X server that scripts/test provides: its popup, the clipboard
// taken from xclip, the data file after a TERM signal, the single instance, a conversion
// asked for by another program, and screenshots of the popup.
#include <gtest/gtest.h>

#include "x11/zelbrim_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace x11test::app;

TEST_F(ZelbrimX11, PopupClipboardDataFileAndSingleInstance) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t first = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty()) << "no popup";
    auto t1 = std::chrono::steady_clock::now();
    std::printf("popup after %lld ms\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count());

    // The per-mille position 500,-1 of a 1024 x 768 screen: left 512, top (-19 * 768) / 10000
    // = -1, truncated toward zero; and topmost.
    std::string geometry = Shell("xdotool getwindowgeometry " + popup);
    EXPECT_NE(geometry.find("Position: 512,-1"), std::string::npos) << geometry;
    std::string state = Shell("xprop -id " + popup + " _NET_WM_STATE");
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;

    Copy("first from xclip");
    ASSERT_TRUE(CopyTaken());
    Copy("second from xclip");
    ASSERT_TRUE(CopyTaken());

    // A second copy ends at once and leaves one popup.
    pid_t second = Start();
    EXPECT_EQ(WaitExit(second, 20s), 0);
    EXPECT_EQ(PopupWindows(), popup);

    EXPECT_EQ(Terminate(first), 0);
    EXPECT_EQ(DataFile(), StackFile({"second from xclip", "first from xclip"}));
}

TEST_F(ZelbrimX11, TextOnTheClipboardBeforeTheStartIsTaken) {
    Copy("there before zelbrim");
    pid_t pid = Start();
    ASSERT_FALSE(WaitForPopup().empty());
    ASSERT_TRUE(CopyTaken());
    EXPECT_EQ(Terminate(pid), 0);
    EXPECT_EQ(DataFile(), StackFile({"there before zelbrim"}));
}

TEST_F(ZelbrimX11, ThePointerOverThePopupShowsTheProgramsCursor) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    XFixesCursorImage* cursor = nullptr;
    WaitUntil([&] { // the arrow with its "C", 32 x 32, hot spot at the tip
        // Again each time: the window manager may still be placing the popup.
        Shell("xdotool mousemove --window " + popup + " 5 5");
        if (cursor)
            XFree(cursor);
        cursor = XFixesGetCursorImage(dpy);
        return cursor && cursor->width == 32 && cursor->height == 32;
    });
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->width, 32);
    EXPECT_EQ(cursor->height, 32);
    EXPECT_EQ(cursor->xhot, 0);
    EXPECT_EQ(cursor->yhot, 0);
    XFree(cursor);
    EXPECT_EQ(Terminate(pid), 0);
}

TEST_F(ZelbrimX11, ConversionFromAnotherProgramUpperCasesTheClipboard) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("make me loud");
    ASSERT_TRUE(CopyTaken());
    PostCommand(std::stoul(popup), 432);
    EXPECT_EQ(ClipboardBecomes("MAKE ME LOUD"), "MAKE ME LOUD");
    EXPECT_EQ(Terminate(pid), 0);
    EXPECT_EQ(DataFile(), StackFile({"MAKE ME LOUD", "make me loud"}));
}

std::string PixelAt(const std::string& png, int x, int y) {
    return Trim(Shell("convert " + png + " -format '%[hex:p{" + std::to_string(x) + "," +
                      std::to_string(y) + "}]' info: 2>/dev/null"));
}

TEST_F(ZelbrimX11, ScreenshotsOfThePopupInBothSchemes) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    fs::create_directories(dir);
    std::string active = dir + "/popup_active.png", normal = dir + "/popup_normal.png";

    // Active: the popup takes the focus when it is clicked.
    Shell("xdotool mousemove --window " + popup + " 10 8 click 1 2>/dev/null");
    auto shows = [&](const std::string& png, const std::string& colour) {
        return system(("import -window " + popup + " " + png).c_str()) == 0 &&
               PixelAt(png, 3, 3) == colour;
    };
    WaitUntil([&] { return shows(active, "000080"); });

    // Normal: a window of another program takes the focus.
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    OpenEditor(dpy);
    WaitUntil([&] { return shows(normal, "C0C0C0"); });

    // The background inside the border: the caption colour, then the button face.
    EXPECT_EQ(PixelAt(active, 3, 3), "000080");
    EXPECT_EQ(PixelAt(normal, 3, 3), "C0C0C0");
    EXPECT_EQ(Terminate(pid), 0);
}

TEST_F(ZelbrimX11, EscOnThePopupHandsTheFocusBackToTheProgramUsedBefore) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Window editor = OpenEditor(dpy);
    // The user clicks the popup, then hits Esc on it.
    Shell("xdotool mousemove --window " + popup + " 10 8 click 1 2>/dev/null");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == popup; }));
    Shell("xdotool key Escape 2>/dev/null");
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == std::to_string(editor); }));
    EXPECT_EQ(Terminate(pid), 0);
}

// The user's road through the stack dialog: open it on the popup, take an older text
// back into the program used before, step aside with Esc, and reach the wide and the
// configuration views by their keys.
TEST_F(ZelbrimX11, StackDialogCopiesAnOlderTextBackAndStepsAside) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    std::string shots = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    fs::create_directories(shots);
    auto shot = [&](const std::string& name) {
        Shell("import -window root " + shots + "/dialog_x11_" + name + ".png 2>/dev/null");
    };
    auto named = [](const std::string& pattern) {
        return Trim(Shell("xdotool search --name '" + pattern + "' 2>/dev/null"));
    };

    Copy("older text");
    ASSERT_EQ(ClipboardBecomes("older text"), "older text");
    Copy("the newest");
    std::string editor = std::to_string(OpenEditor(dpy));

    // A double-click on the popup opens the compact dialog at the popup's corner, named by
    // its caption: both texts and their total.
    ScreenBox at = WindowBox(popup);
    Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = named("^Zelbrim - 20 bytes$");
        return !dialog.empty() && ActiveWindow() == dialog;
    })) << "no compact dialog, active "
        << ActiveWindow();
    // The window manager keeps a window's top edge on the screen (the popup's may stand a
    // pixel above it).
    int top = std::max(at.y, 0);
    ScreenBox compact = WindowBox(dialog);
    EXPECT_EQ(compact.x, at.x);
    EXPECT_EQ(compact.y, top);
    shot("compact");

    // Down and Enter copy the older text back; the focus goes back to the editor and
    // the dialog stays, collapsed.
    Shell("xdotool key --delay 60 Down Return");
    EXPECT_EQ(ClipboardBecomes("older text"), "older text");
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; })) << ActiveWindow();
    EXPECT_TRUE(WaitUntil([&] { return WindowBox(dialog).width < compact.width; }));
    EXPECT_EQ(named("^Zelbrim - 20 bytes$"), dialog);
    shot("collapsed");

    // A click on it expands it, a click into the editor collapses it again.
    Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
    EXPECT_TRUE(WaitUntil([&] { return WindowBox(dialog).width == compact.width; }));
    Shell("xdotool mousemove --window " + editor + " 50 50 click 1");
    EXPECT_TRUE(WaitUntil([&] { return WindowBox(dialog).width < compact.width; }));

    // Esc on the open drop-down list only closes it, copying nothing; the next Esc steps
    // aside.
    Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
    Shell("xdotool key --delay 80 F4 Down Escape Escape");
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; })) << ActiveWindow();
    EXPECT_EQ(ClipboardText(), "older text");
    EXPECT_FALSE(named("^Zelbrim - 20 bytes$").empty());

    // Alt+W gives the wide view, at the popup shifted only to fit on the screen; Alt+G
    // the configuration below it.
    Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; }));
    Shell("xdotool key alt+w");
    std::string wide;
    ASSERT_TRUE(WaitUntil([&] {
        wide = named("^Zelvanes brimBoard - 20 bytes$");
        return !wide.empty() && ActiveWindow() == wide;
    })) << "no wide dialog, active "
        << ActiveWindow();
    ScreenBox wideBox = WindowBox(wide);
    int screenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
    EXPECT_EQ(wideBox.x, std::min(screenWidth - wideBox.width, at.x));
    EXPECT_EQ(wideBox.y, top);
    shot("wide");
    Shell("xdotool key alt+g");
    std::string configuration;
    ASSERT_TRUE(WaitUntil([&] {
        configuration = named("^Zelvanes brimBoard - 20 bytes$");
        return !configuration.empty() && ActiveWindow() == configuration &&
               WindowBox(configuration).height > 2 * wideBox.height;
    })) << "no configuration view, active "
        << ActiveWindow();
    EXPECT_EQ(WindowBox(configuration).x, wideBox.x);
    shot("configuration");

    EXPECT_EQ(Terminate(pid), 0);
}

TEST_F(ZelbrimX11, ALostDisplaySavesTheStackAndEnds) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("kept when the display goes");
    ASSERT_TRUE(CopyTaken());
    // The X server drops the program's connection.
    Shell("xkill -id " + popup + " >/dev/null 2>&1");
    EXPECT_EQ(WaitExit(pid, 20s), 0);
    EXPECT_EQ(DataFile(), StackFile({"kept when the display goes"}));
}

TEST_F(ZelbrimX11, HangUpAndInterruptSaveLikeTerminate) {
    for (int sig : {SIGHUP, SIGINT}) {
        fs::remove(home_ + "/data/zelvanes/Zelbrim.dat");
        pid_t pid = Start();
        ASSERT_FALSE(WaitForPopup().empty());
        std::string text = "saved at signal " + std::to_string(sig);
        Copy(text);
        ASSERT_TRUE(CopyTaken());
        kill(pid, sig);
        EXPECT_EQ(WaitExit(pid, 20s), 0) << sig;
        EXPECT_EQ(DataFile(), StackFile({text})) << sig;
        // The next start finds neither this popup nor this clipboard owner.
        EndLastChild();
        EXPECT_TRUE(WaitUntil([&] { return PopupWindows().empty(); }));
    }
}

// A save that fails at the end of the session holds nothing up: no box waits, the
// failure is said on the standard error, and the stack is kept in a rescue file.
TEST_F(ZelbrimX11, AFailedSaveAtTheEndIsReportedOnStderrAndTheStackIsKeptInARescueFile) {
    struct Case {
        const char* what;
        std::function<void()> spoil; // makes the data file unwritable
        std::string failure;         // what the standard error says of the save
        const char* rescue;          // the rescue file's name
    } cases[] = {
        {"a data directory that does not exist",
         [&] {
             std::ofstream(home_ + "/data/zelvanes/ZELVANES.INI")
                 << "[Zelbrim]\r\nClipDir=H:\\GONE\\\r\n";
         },
         "File write error: H:\\GONE\\Zelbrim.dat: No such file or directory", "Zelbrim.dat"},
        {"a FIFO named Zelbrim.dat",
         [&] {
             fs::remove(home_ + "/data/zelvanes/ZELVANES.INI");
             ASSERT_EQ(mkfifo((home_ + "/data/zelvanes/Zelbrim.dat").c_str(), 0600), 0);
         },
         "File write error: C:\\Zelbrim.dat: ", "Zelbrim1.dat"},
    };
    fs::create_directories(home_ + "/data/zelvanes");
    int run = 0;
    for (const Case& c : cases) {
        c.spoil();
        std::string errors = home_ + "/stderr" + std::to_string(run++);
        pid_t pid = Start(errors);
        ASSERT_TRUE(WaitForPopupOf(pid)) << c.what;
        std::string text = std::string("kept despite ") + c.what;
        Copy(text);
        ASSERT_TRUE(CopyTaken()) << c.what;
        auto asked = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        int code = WaitExit(pid, 1s);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - asked);
        std::string said = ReadFile(errors);
        EXPECT_EQ(code, 0) << c.what << ": still running after " << took.count()
                           << " ms; it said:\n"
                           << said;
        if (code != 0) {
            EXPECT_EQ(Terminate(pid), 0) << c.what;
        }
        EXPECT_NE(said.find(c.failure), std::string::npos) << c.what << ":\n" << said;
        std::string rescue = home_ + "/state/zelbrim/" + c.rescue;
        EXPECT_NE(said.find("the stack that could not be saved is kept in H:\\state\\zelbrim\\" +
                            std::string(c.rescue)),
                  std::string::npos)
            << c.what << ":\n"
            << said;
        EXPECT_EQ(ReadFile(rescue), StackFile({text})) << c.what;
        EndLastChild(); // the copy's clipboard owner
    }
}

namespace {

// Drags the files' URIs from a source of our own onto the middle of the window, as a file
// manager does; the source's exit status (0 when the drop was taken).
int DropOn(const std::string& window, const std::vector<std::string>& paths) {
    std::string uris;
    for (const std::string& p : paths) {
        uris += "file://";
        for (unsigned char c : p) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uris += std::isalnum(c) || std::strchr("/-._~", c) ? std::string(1, char(c)) : escaped;
        }
        uris += "\r\n";
    }
    ScreenBox box = WindowBox(window);
    Window target = std::stoul(window);
    pid_t source = x11test::ForkClient([&](Display* dpy) {
        return x11test::DragUris(dpy, target, box.x + box.width / 2, box.y + box.height / 2, uris);
    });
    return x11test::WaitChild(source);
}

} // namespace

TEST_F(ZelbrimX11, FilesDroppedOnThePopupAndTheDialogPutTheirPathsOnTheClipboardAndTheStack) {
    std::string folder = home_ + "/Drop folder";
    fs::create_directories(folder);
    std::vector<std::string> files = {folder + "/first file.txt", folder + "/zweite-\xc3\xbc.txt"};
    for (const std::string& f : files)
        std::ofstream(f) << "x";
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    std::string aware;
    WaitUntil([&] {
        return (aware = Shell("xprop -id " + popup + " XdndAware")).find("ATOM") !=
               std::string::npos;
    });
    ASSERT_NE(aware.find("ATOM"), std::string::npos) << aware;

    EXPECT_EQ(DropOn(popup, files), 0);
    EXPECT_EQ(ClipboardBecomes(files[0] + "\n" + files[1]), files[0] + "\n" + files[1]);

    // The same onto the open stack dialog.
    PostCommand(std::stoul(popup), 417);
    std::string dialog;
    WaitUntil([&] {
        return !(dialog = Trim(Shell("xdotool search --name '^Zelbrim' 2>/dev/null"))).empty();
    });
    ASSERT_FALSE(dialog.empty()) << "no stack dialog";
    WaitUntil([&] {
        return Shell("xprop -id " + dialog + " XdndAware").find("ATOM") != std::string::npos;
    });
    std::reverse(files.begin(), files.end());
    EXPECT_EQ(DropOn(dialog, files), 0);
    EXPECT_EQ(ClipboardBecomes(files[0] + "\n" + files[1]), files[0] + "\n" + files[1]);

    EXPECT_EQ(Terminate(pid), 0);
    EXPECT_EQ(DataFile(), StackFile({files[0] + "\r\n" + files[1], files[1] + "\r\n" + files[0]}));
}

namespace {

// The popup's system menu is open: a menu window of ours is shown.
bool MenuShown() {
    return !Trim(Shell("xdotool search --onlyvisible --class '^#32768$' 2>/dev/null")).empty();
}

} // namespace

// Esc in the popup's system menu closes the menu and nothing else; Enter on "Move" starts
// the move by keys.
TEST_F(ZelbrimX11, SystemMenuEscKeepsTheFocusAndEnterOnMoveStartsAMove) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    OpenEditor(dpy);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Shell("xdotool mousemove --window " + popup + " 10 8 click 1 2>/dev/null");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == popup; }));

    // Alt alone opens it: openbox keeps Alt+Space for a window menu of its own.
    Shell("xdotool key alt 2>/dev/null");
    ASSERT_TRUE(WaitUntil(MenuShown));
    Shell("xdotool key Escape 2>/dev/null");
    ASSERT_TRUE(WaitUntil([] { return !MenuShown(); }));
    // The menu opened again comes after anything the Esc could still have done.
    Shell("xdotool key alt 2>/dev/null");
    ASSERT_TRUE(WaitUntil(MenuShown));
    EXPECT_EQ(ActiveWindow(), popup);

    int left = WindowBox(popup).x;
    Shell("xdotool key Down Down Return 2>/dev/null"); // "&Move"
    ASSERT_TRUE(WaitUntil([] { return !MenuShown(); }));
    Shell("xdotool key Right Return 2>/dev/null");
    EXPECT_TRUE(WaitUntil([&] { return WindowBox(popup).x == left + 8; })) << WindowBox(popup).x;
    EXPECT_EQ(ActiveWindow(), popup);
    EXPECT_EQ(Terminate(pid), 0);
}

// Started from another program's window, the popup has the focus, and Esc hands it back.
TEST_F(ZelbrimX11, EscRightAfterTheStartGivesTheFocusToTheWindowActiveBefore) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    Window editor = OpenEditor(dpy);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == popup; }));
    Shell("xdotool key Escape 2>/dev/null");
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == std::to_string(editor); }));
    EXPECT_EQ(Terminate(pid), 0);
}

// The popup's size is fixed for the window manager, and the popup is neither in the
// taskbar nor in the pager.
TEST_F(ZelbrimX11, ThePopupHasAFixedSizeAndStaysOutOfTheTaskbarAndThePager) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    std::string state;
    EXPECT_TRUE(WaitUntil([&] {
        state = Shell("xprop -id " + popup + " _NET_WM_STATE");
        return state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
               state.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos;
    })) << state;
    std::string hints = Shell("xprop -id " + popup + " WM_NORMAL_HINTS");
    auto sizeAfter = [&](const std::string& label) {
        size_t at = hints.find(label);
        if (at == std::string::npos)
            return std::string("none");
        size_t end = hints.find('\n', at);
        return hints.substr(at + label.size(), end - at - label.size());
    };
    ScreenBox box = WindowBox(popup);
    ASSERT_TRUE(box.sized) << "no geometry of " << popup;
    std::string want = std::to_string(box.width) + " by " + std::to_string(box.height);
    EXPECT_EQ(sizeAfter("program specified minimum size: "), want) << hints;
    EXPECT_EQ(sizeAfter("program specified maximum size: "), want) << hints;
    // So the window manager offers neither.
    std::string actions = Shell("xprop -id " + popup + " _NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    EXPECT_EQ(Terminate(pid), 0);
}

// With "Avoid virtual desktops" on (the default) the popup is on every workspace.
TEST_F(ZelbrimX11, ThePopupIsOnEveryDesktop) {
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    EXPECT_TRUE(WaitUntil([&] {
        return Shell("xprop -id " + popup + " _NET_WM_DESKTOP").find("4294967295") !=
               std::string::npos;
    }));
    Shell("xdotool set_desktop 1");
    bool switched = WaitUntil([] { return Trim(Shell("xdotool get_desktop")) == "1"; });
    bool shown = WaitUntil([&] {
        return Trim(Shell("xdotool search --onlyvisible --class ZelbrimFenwold 2>/dev/null")) ==
               popup;
    });
    Shell("xdotool set_desktop 0");
    EXPECT_TRUE(switched);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Terminate(pid), 0);
}

TEST_F(ZelbrimX11, SaveConfigurationWritesTheNewLimitsIntoTheSettingsFile) {
    fs::create_directories(home_ + "/data/zelvanes");
    std::string ini = home_ + "/data/zelvanes/ZELVANES.INI";
    std::ofstream(ini, std::ios::binary)
        << "[Zelbrim]\r\nClipDir=\r\nSizes=4000,200,2\r\nClipStartup=500,-1,1310100001\r\n";
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    // The wide view's window is named by its caption; each view switch makes a new one.
    auto dialog = [&] {
        return Trim(Shell("xdotool search --name '^Zelvanes brimBoard' 2>/dev/null"));
    };
    auto activeIs = [&](const std::string& w) {
        return !w.empty() && Trim(Shell("xdotool getactivewindow 2>/dev/null")) == w;
    };
    Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
    std::string wide;
    ASSERT_TRUE(WaitUntil([&] { return activeIs(wide = dialog()); })) << "no wide dialog";
    Shell("xdotool key alt+g");
    std::string configuration;
    ASSERT_TRUE(WaitUntil([&] {
        configuration = dialog();
        return configuration != wide && activeIs(configuration);
    })) << "no configuration view";
    Shell("xdotool key alt+z type 100");
    Shell("xdotool key alt+x type 50");
    Shell("xdotool key alt+n");
    EXPECT_TRUE(WaitUntil([&] {
        return ReadFile(ini).find("Sizes=128,50,2\r\n") != std::string::npos;
    })) << ReadFile(ini);
    EXPECT_EQ(Terminate(pid), 0);
    EXPECT_NE(ReadFile(ini).find("Sizes=128,50,2\r\n"), std::string::npos) << ReadFile(ini);
}
