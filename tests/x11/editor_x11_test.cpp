// The editor on the real zelbrim: the stack dialog opened with a double-click on the
// popup, the editor with its key, a calculation typed in, and its text added to the
// clipboard that other programs read; screenshots at 96 and 192 DPI.
#include "x11/zelbrim_process.h"

namespace {

using namespace x11test::app;

// The first window whose name matches the pattern, once there is one.
std::string WaitForWindow(const std::string& namePattern, std::chrono::milliseconds limit = 20s) {
    std::string id;
    WaitUntil(
        [&] {
            id = Trim(Shell("xdotool search --onlyvisible --name '" + namePattern +
                            "' 2>/dev/null | head -1"));
            return !id.empty();
        },
        limit);
    return id;
}

// The program on a screen of a resolution of the test's choosing; the screen's resources
// are put back as they were afterwards.
class EditorX11 : public ZelbrimX11 {
  protected:
    void SetUp() override {
        ZelbrimX11::SetUp();
        if (IsSkipped())
            return;
        resources_ = Trim(Shell("xrdb -query 2>/dev/null"));
    }
    void TearDown() override {
        if (!home_.empty()) {
            std::ofstream(home_ + "/resources") << resources_ << "\n";
            Shell("xrdb -nocpp -load " + home_ + "/resources");
        }
        ZelbrimX11::TearDown();
    }

    // A stack of one item, then the program with the screen at this resolution. The
    // resources outlive xrdb's connection only while another client (the window manager)
    // keeps the server from resetting.
    pid_t Start(int dpi) {
        fs::create_directories(home_ + "/data/zelvanes");
        std::ofstream(home_ + "/data/zelvanes/Zelbrim.dat", std::ios::binary)
            << StackFile({"start"});
        std::ofstream(home_ + "/dpi") << "Xft.dpi: " << dpi << "\n";
        Shell("xrdb -nocpp -merge " + home_ + "/dpi");
        return ZelbrimX11::Start();
    }

    // The user's way in: a double-click on the popup, then Alt+E on the stack dialog.
    std::string OpenZelbrimEditor() {
        std::string popup = WaitForPopup();
        EXPECT_FALSE(popup.empty());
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

    std::string resources_;
};

std::string ScreenshotPath(const std::string& name) {
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    fs::create_directories(dir);
    return dir + "/" + name + ".png";
}

} // namespace

TEST_F(EditorX11, ACalculationTypedInTheEditorReachesTheClipboard) {
    Start(96);
    std::string editor = OpenZelbrimEditor();
    ASSERT_FALSE(editor.empty());
    EXPECT_EQ(ClipboardBecomes("start"), "start") << "the item was copied";
    Shell("xdotool key --clearmodifiers ctrl+a");
    Shell("xdotool type --delay 40 '25.25+35-80'");
    Shell("xdotool key --clearmodifiers alt+m");
    Shell("xdotool key --clearmodifiers Return");
    // Math off again, Enter adds the whole text to the clipboard and closes the editor.
    Shell("xdotool key --clearmodifiers alt+m");
    Shell("xdotool key --clearmodifiers Return");
    EXPECT_EQ(ClipboardBecomes("25.25+35-80= -19.75"), "25.25+35-80= -19.75");
    EXPECT_TRUE(WaitUntil([] {
        return Trim(Shell("xdotool search --onlyvisible --name '^Zelbrim Editor' 2>/dev/null"))
            .empty();
    })) << "the editor closed";
}

TEST_F(EditorX11, ScreenshotsOfTheEditorAt96And192Dpi) {
    int widths[2] = {};
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        pid_t pid = Start(dpi);
        std::string editor = OpenZelbrimEditor();
        ASSERT_FALSE(editor.empty());
        widths[dpi == 192] = WindowBox(editor).width;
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
        EXPECT_EQ(ClipboardBecomes("4*2= 8"), "4*2= 8");
        EXPECT_EQ(system(("import -window " + editor + " " +
                          ScreenshotPath("x11_editor_" + std::to_string(dpi) + "_math_on"))
                             .c_str()),
                  0);
        kill(pid, SIGKILL);
        WaitExit(pid, 20s);
        WaitUntil([&] { return PopupWindows().empty(); });
    }
    // Within a tenth: the letters as drawn, which give the unit, do not scale exactly.
    EXPECT_NEAR(widths[1], 2 * widths[0], 2 * widths[0] / 10) << "dialog units follow the DPI";
}
