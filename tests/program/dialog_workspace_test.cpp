// The stack dialog and the popup when a workspace switch hid them: a double-click on the
// popup brings the dialog back and nothing more, wherever the popup sits.
#include "dialog_session.h"

using win16::testing::Desktop;
using win16::testing::ForeignId;

namespace {
// A menu of ours is on the screen.
bool MenuShown() {
    return FindWindow("#32768", nullptr) && IsWindowVisible(FindWindow("#32768", nullptr));
}
} // namespace

// The first click of the double-click brings the hidden dialog over the popup; the second
// lands where the dialog has just appeared (its system-menu box at the top of the screen,
// "s&ort" in the bottom right corner) and does nothing there.
class HiddenDialogDoubleClick : public DialogSession, public testing::WithParamInterface<bool> {};

TEST_P(HiddenDialogDoubleClick, BringsTheDialogBackAndClicksNothingInIt) {
    const bool corner = GetParam();
    Prepare({"one", "two"});
    Desktop& desk = Start();
    desk.Then([&] {
            if (corner) {
                RECT p = WindowRect(Popup);
                MoveWindow(Popup, int16_t(640 - (p.right - p.left)),
                           int16_t(480 - (p.bottom - p.top)), int16_t(p.right - p.left),
                           int16_t(p.bottom - p.top), TRUE);
            }
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            desk.ActivateOther(desk.OpenOther("Editor", "", RECT{0, 200, 200, 300}));
        })
        .Then([&] { desk.HideOurs(StackDialog); }) // the user goes to another workspace
        .Then([&] {
            ASSERT_FALSE(IsWindowVisible(StackDialog));
            OpenByDoubleClick();
        })
        .Then([&] {
            EXPECT_TRUE(IsWindowVisible(StackDialog));
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_FALSE(MenuShown());
            EXPECT_EQ(desk.Clipboard(), ""); // no conversion ran
            EXPECT_EQ(StackTexts(), (Lines{"one", "two"}));
            EXPECT_EQ(OpenDialogCount(), 1);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, HiddenDialogDoubleClick, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "PopupInTheCorner" : "PopupAtTheTop";
                         });
