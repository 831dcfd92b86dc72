// The About dialog: its texts and icon, closed by Enter and Esc.
#include "app_session.h"
#include "testing/desktop_dialogs.h"

#include "app/popup.h"
#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"

using win16::testing::Desktop;

namespace {

HWND AboutDialog() {
    return win16::testing::FindDialogByCaption("About Zelbrim");
}

} // namespace

class AboutTest : public AppSession, public ::testing::WithParamInterface<UINT> {};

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
