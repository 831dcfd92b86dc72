// The editor on the real zelbrim: the stack dialog opened with a double-click on the
// popup, the editor with its key, a calculation typed in, and its text added to the
// clipboard that other programs read; screenshots at 96 and 192 DPI.
#include <gtest/gtest.h>

#include "x11/x11_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A command's output without its last line break.
std::string Shell(const std::string& command) {
    std::string out = x11test::Shell(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Polls until `done` holds; generous, since a loaded machine can take seconds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// The first window whose name matches the pattern, once there is one.
std::string WaitForWindow(const std::string& namePattern, std::chrono::milliseconds limit = 20s) {
    std::string id;
    WaitUntil(
        [&] {
            id = Shell("xdotool search --onlyvisible --name '" + namePattern +
                       "' 2>/dev/null | head -1");
            return !id.empty();
        },
        limit);
    return id;
}

std::string ClipboardText() {
    return Shell("xclip -o -selection clipboard 2>/dev/null");
}

class EditorX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        x11test::ClearClipboard();
        char pattern[] = "/tmp/zelbrim-editor-XXXXXX";
        home_ = mkdtemp(pattern);
        fs::create_directories(home_ + "/data/zelvanes");
        resources_ = Shell("xrdb -query 2>/dev/null");
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!home_.empty()) {
            // The screen's resources as they were before the test.
            std::ofstream(home_ + "/resources") << resources_ << "\n";
            Shell("xrdb -load " + home_ + "/resources");
            fs::remove_all(home_);
        }
    }

    // A stack of one item, then the program with the screen at this resolution.
    void Start(int dpi) {
        std::string item = "start";
        std::string data("qv\x01\x00\xa0\x0f", 6);
        data += std::string("\x06\x09\x63\x00", 4) + char(item.size()) + std::string(3, '\0') +
                item + '\0';
        std::ofstream(home_ + "/data/zelvanes/Zelbrim.dat", std::ios::binary) << data;
        std::ofstream(home_ + "/dpi") << "Xft.dpi: " << dpi << "\n";
        Shell("xrdb -merge " + home_ + "/dpi");
        pid_ = fork();
        if (pid_ == 0) {
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::string exe = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim";
            execl(exe.c_str(), exe.c_str(), (char*)nullptr);
            _exit(127);
        }
    }

    // The user's way in: a double-click on the popup, then Alt+E on the stack dialog.
    std::string OpenEditor() {
        std::string popup;
        EXPECT_TRUE(WaitUntil([&] {
            popup =
                Shell("xdotool search --onlyvisible --class ZelbrimFenwold 2>/dev/null | head -1");
            return !popup.empty();
        }));
        // A loaded server may take two clicks for two single ones: then once more.
        std::string dialog;
        for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
            Shell("xdotool mousemove --window " + popup + " 8 6 click --repeat 2 --delay 60 1");
            dialog = WaitForWindow("^Zelbrim - ", 5s);
        }
        EXPECT_FALSE(dialog.empty()) << "the stack dialog is open";
        Shell("xdotool windowactivate --sync " + dialog + " 2>/dev/null");
        std::string editor;
        for (int attempt = 0; attempt < 3 && editor.empty(); ++attempt) {
            Shell("xdotool key --clearmodifiers alt+e");
            editor = WaitForWindow("^Zelbrim Editor", 5s);
        }
        EXPECT_FALSE(editor.empty()) << "the editor is open";
        Shell("xdotool windowactivate --sync " + editor + " 2>/dev/null");
        return editor;
    }

    std::string home_;
    std::string resources_;
    pid_t pid_ = -1;
};

std::string ScreenshotPath(const std::string& name) {
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    fs::create_directories(dir);
    return dir + "/" + name + ".png";
}

int WindowWidth(const std::string& window) {
    std::string g = Shell("xdotool getwindowgeometry " + window + " | grep Geometry");
    return std::atoi(g.substr(g.find(':') + 1).c_str());
}

} // namespace

TEST_F(EditorX11, ACalculationTypedInTheEditorReachesTheClipboard) {
    Start(96);
    std::string editor = OpenEditor();
    ASSERT_FALSE(editor.empty());
    EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "start"; })) << "the item was copied";
    Shell("xdotool key --clearmodifiers ctrl+a");
    Shell("xdotool type --delay 40 '25.25+35-80'");
    Shell("xdotool key --clearmodifiers alt+m");
    Shell("xdotool key --clearmodifiers Return");
    // Math off again, Enter adds the whole text to the clipboard and closes the editor.
    Shell("xdotool key --clearmodifiers alt+m");
    Shell("xdotool key --clearmodifiers Return");
    EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "25.25+35-80= -19.75"; }))
        << "the clipboard holds '" << ClipboardText() << "'";
    EXPECT_TRUE(WaitUntil([] {
        return Shell("xdotool search --onlyvisible --name '^Zelbrim Editor' 2>/dev/null").empty();
    })) << "the editor closed";
}

TEST_F(EditorX11, ScreenshotsOfTheEditorAt96And192Dpi) {
    int widths[2] = {};
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Start(dpi);
        std::string editor = OpenEditor();
        ASSERT_FALSE(editor.empty());
        widths[dpi == 192] = WindowWidth(editor);
        Shell("xdotool key --clearmodifiers ctrl+a");
        Shell("xdotool type --delay 20 '4*2'");
        EXPECT_EQ(system(("import -window " + editor + " " +
                          ScreenshotPath("x11_editor_" + std::to_string(dpi) + "_math_off"))
                             .c_str()),
                  0);
        Shell("xdotool key --clearmodifiers alt+m");
        Shell("xdotool key --clearmodifiers Return");
        // The result is on the screen once the text's copy to the clipboard shows it.
        Shell("xdotool key --clearmodifiers ctrl+a ctrl+c");
        EXPECT_TRUE(WaitUntil([] { return ClipboardText() == "4*2= 8"; })) << ClipboardText();
        EXPECT_EQ(system(("import -window " + editor + " " +
                          ScreenshotPath("x11_editor_" + std::to_string(dpi) + "_math_on"))
                             .c_str()),
                  0);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        WaitUntil(
            [] { return Shell("xdotool search --class ZelbrimFenwold 2>/dev/null").empty(); });
    }
    EXPECT_NEAR(widths[1], 2 * widths[0], widths[0] / 10) << "dialog units follow the DPI";
}
