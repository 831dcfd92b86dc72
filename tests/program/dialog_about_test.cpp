// The About dialog: its texts and icon, closed by Enter and Esc; screenshots of the About
// and append dialogs at 96 and 192 DPI.
#include "dialog_session.h"

#include "app/popup.h"
#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"
#include "gdi/screenshot.h"

#include <filesystem>

using win16::testing::Desktop;

namespace {

HWND AboutDialog() {
    return win16::testing::FindDialogByCaption("About Zelbrim");
}

} // namespace

class AboutTest : public DialogSession, public ::testing::WithParamInterface<UINT> {};

TEST_P(AboutTest, ShowsTheProgramAndClosesOnTheKey) {
    Desktop& desk = Start();
    int result = 0;
    desk.Then([&] {
            PendingIndex = SUB_DIALOG_ABOUT;
            result = DialogBox(AppInstance, "A", Popup, SubDialogProc);
        })
        .Then([&] {
            HWND about = AboutDialog();
            ASSERT_NE(about, 0);
            EXPECT_FALSE(GetWindowLong(about, GWL_STYLE) & WS_SYSMENU);
            EXPECT_EQ(GetParent(about), Popup);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL); // the only stop of the Tab key
            bool sawIcon = false, sawVersion = false;
            for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if ((GetWindowLong(c, GWL_STYLE) & 0x0F) == SS_ICON)
                    sawIcon = sawIcon || SendMessage(c, STM_GETICON, 0, 0) != 0;
                sawVersion = sawVersion || win16::testing::TextOf(c) ==
                                               "Zelbrim Version 3.1\nClipboard Stack Manager "
                                               "(Text format)";
            }
            EXPECT_TRUE(sawIcon);
            EXPECT_TRUE(sawVersion);
            desk.Key(GetParam());
        })
        .Then([&] {
            EXPECT_EQ(AboutDialog(), 0);
            EXPECT_EQ(result, 1);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutTest, ::testing::Values(UINT(VK_RETURN), UINT(VK_ESCAPE)));

// Screenshots for a person to look at: build/<config>/screenshots/<dialog>_<dpi>.png.
class SubDialogScreenshot : public AppSession, public ::testing::WithParamInterface<int> {};

TEST_P(SubDialogScreenshot, AppendAndAbout) {
    int dpi = GetParam();
    win16::testing::DesktopOptions options;
    options.dpi = dpi;
    options.width = 640 * dpi / 96;
    options.height = 480 * dpi / 96;
    Desktop& desk = Start(options);
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    struct Shot {
        int16_t index;
        const char* templateName;
        const char* caption;
        const char* file;
    } shots[] = {{SUB_DIALOG_APPEND, "P", "Append selection to First item in stack", "append"},
                 {SUB_DIALOG_ABOUT, "A", "About Zelbrim", "about"}};
    desk.Then([&] { desk.SetClipboard("beta\twith a tab"); }).Then([&] {
        desk.SetClipboard("  alpha, the first item");
    });
    for (const Shot& shot : shots) {
        desk.Then([&, shot] {
                PendingIndex = shot.index;
                DialogBox(AppInstance, shot.templateName, Popup, SubDialogProc);
            })
            .Then([&, shot] {
                HWND dialog = win16::testing::FindDialogByCaption(shot.caption);
                ASSERT_NE(dialog, 0);
                std::string path = dir + "/" + shot.file + "_" + std::to_string(dpi) + ".png";
                EXPECT_TRUE(win16::SaveWindowPng(dialog, path));
                desk.Key(VK_ESCAPE);
            });
    }
    desk.Then([] {});
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dpi, SubDialogScreenshot, ::testing::Values(96, 192));
