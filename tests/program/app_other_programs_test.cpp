// What other programs on the desktop can make of the program's windows: only the popup
// takes their commands, and only those that are theirs to send.
#include "app_session.h"
#include "testing/desktop_dialogs.h"

#include "app/commands.h"
#include "app/popup.h"

using win16::testing::Desktop;

TEST_F(AppSession, OnlyThePopupTakesCommandsFromOtherPrograms) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    desk.Then([&] { desk.SetClipboard("Hello"); })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            ASSERT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            // The box is a dialog of the program's: another program cannot press its OK.
            desk.PostFromOther("#32770", WM_COMMAND, IDOK, 0);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    win16::testing::KeepMessageBoxesOpen(false);
}
