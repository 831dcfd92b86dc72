// The real zelbrim beside the user's other programs: the compact dialog's drop-down list
// worked from the keyboard, a click on a window that has just appeared under the pointer,
// and the popup across workspaces.
#include <gtest/gtest.h>

#include "x11/zelbrim_process.h"

#include <string>

using namespace x11test::app;

namespace {

std::string Named(const std::string& pattern) {
    return Trim(Shell("xdotool search --name '" + pattern + "' 2>/dev/null"));
}

} // namespace

// A choice in the drop-down list opened by F4 or Alt+Down copies and steps aside as one
// made in the list opened by its arrow.
TEST_F(ZelbrimX11, DropDownOpenedFromTheKeyboardStepsAsideAfterAChoice) {
    Display* dpy = Connect();
    ASSERT_NE(dpy, nullptr);
    pid_t pid = Start();
    std::string popup = WaitForPopup();
    ASSERT_FALSE(popup.empty());
    Copy("older text");
    ASSERT_EQ(ClipboardBecomes("older text"), "older text");
    Copy("the newest");
    ASSERT_EQ(ClipboardBecomes("the newest"), "the newest");
    std::string editor = std::to_string(OpenEditor(dpy));

    Shell("xdotool mousemove --window " + popup + " 10 8 click --repeat 2 --delay 80 1");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
        dialog = Named("^Zelbrim - 20 bytes$");
        return !dialog.empty() && ActiveWindow() == dialog;
    })) << "no compact dialog, active "
        << ActiveWindow();
    ScreenBox expanded = WindowBox(dialog);
    const std::string clips[] = {"older text", "the newest"};
    int round = 0;
    for (const char* opens : {"F4", "alt+Down"}) {
        SCOPED_TRACE(opens);
        if (round > 0) { // back to the dialog, on its caption, then away from it
            Shell("xdotool mousemove --window " + dialog + " 40 4 click 1");
            ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << ActiveWindow();
            ASSERT_TRUE(WaitUntil([&] { return WindowBox(dialog).width == expanded.width; }));
        }
        // The pointer rests in the editor, far from the dialog's caption.
        Shell("xdotool mousemove --window " + editor + " 150 150");
        Shell(std::string("xdotool key --delay 80 ") + opens + " Down Return");
        EXPECT_EQ(ClipboardBecomes(clips[round]), clips[round]);
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == editor; }))
            << "active " << ActiveWindow() << ", dialog " << dialog;
        EXPECT_TRUE(WaitUntil([&] { return WindowBox(dialog).width < expanded.width; }))
            << "dialog " << WindowBox(dialog).width << " wide, expanded " << expanded.width;
        ++round;
    }
    EXPECT_EQ(Terminate(pid), 0);
}
