// The lists of the open dialogs show the stack as it is, also when other programs change it
// underneath: line i of a list always shows stack item i, so each command on a line acts
// on the item that the line shows.
#include "dialog_session.h"

#include "dialogs/config_panel.h"
#include "stack/stack_store.h"

using win16::testing::Desktop;
using win16::testing::kAlt;

namespace {

constexpr const char* APPEND_CAPTION = "Append selection to First item in stack";

HWND AppendDialog() {
    return win16::testing::FindDialogByCaption(APPEND_CAPTION);
}

// The list lines of the stack as it holds them now.
Lines StackLines() {
    Lines lines;
    if (!LockTables())
        return lines;
    for (uint16_t i = 0; i < StackCapacity && StackTableAddress[i].preview[0]; ++i)
        lines.push_back(ListLine(StackTableAddress[i].preview, StackTableAddress[i].length));
    UnlockTables();
    return lines;
}

class ReloadFromOutside : public DialogSession, public testing::WithParamInterface<int8_t> {};

} // namespace

// Another program rewrites the data file and asks for a reload while the dialog shows a
// longer stack: the lines then show the loaded stack, so Del on the line showing "one"
// removes "one", and Copy on the last line copies what that line shows.
TEST_P(ReloadFromOutside, TheDialogShowsTheLoadedStackAndActsOnTheLinesShown) {
    const int8_t view = GetParam();
    Prepare({"one", "two", "three", "four"});
    Desktop& desk = Start();
    size_t beeps = 0;
    desk.Then([&] {
            ViewMode = view;
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_EQ(ListLines().size(), 4u);
            WriteHomeFile("Zelbrim.dat", DataFileBytes({"their saved"}, {"zero", "one", "two"}));
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_STACK, 0);
        })
        .Then([&] {
            ASSERT_TRUE(IsWindow(StackDialog));
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"zero", "one", "two"}));
            EXPECT_EQ(ListLines(), StackLines());
            if (view == 3) {
                HWND saved = GetDlgItem(StackDialog, IDC_SAVED_LIST);
                EXPECT_EQ(ListBoxLines(saved), Lines{"their saved  +11"});
            }
            beeps = desk.Beeps().size();
            desk.Key(VK_DOWN); // the line showing "one"
            desk.Key('D', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"zero", "two"}));
            EXPECT_EQ(ListLines(), StackLines());
            desk.Key(VK_DOWN); // the last line
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(desk.Beeps().size(), beeps);
            EXPECT_EQ(desk.Clipboard(), "two");
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"two", "zero"}));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, ReloadFromOutside, testing::Values(int8_t(0), int8_t(3)),
                         [](const testing::TestParamInfo<int8_t>& info) {
                             return "View" + std::to_string(info.param);
                         });

// The dialog ends otherwise before it takes the reload (the user's Close was queued first):
// the reload still runs, and the dialog opens again on what it loaded.
TEST_F(DialogSession, AReloadAskedForAsTheDialogClosesStillRuns) {
    Prepare({"one", "two"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            WriteHomeFile("Zelbrim.dat", DataFileBytes({}, {"theirs"}));
            PostMessage(Popup, WM_COMMAND, CMD_RELOAD_STACK, 0);
            PostMessage(StackDialog, WM_COMMAND, CMD_CLOSE_DIALOG, 0);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), std::vector<std::string>{"theirs"});
            ASSERT_TRUE(IsWindow(StackDialog));
            EXPECT_EQ(ListLines(), StackLines());
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// A reload asked for while the append dialog is open waits until it closes: until then its
// list and the stack dialog's keep showing the stack that they act on.
TEST_F(DialogSession, AReloadFromOutsideWaitsForTheAppendDialog) {
    Prepare({"alpha", "beta"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            desk.Key('V', kAlt);
            desk.Key('A');
        })
        .Then([&] {
            ASSERT_NE(AppendDialog(), 0);
            WriteHomeFile("Zelbrim.dat", DataFileBytes({}, {"theirs"}));
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_STACK, 0);
        })
        .Then([&] {
            HWND append = AppendDialog();
            ASSERT_NE(append, 0);
            EXPECT_EQ(ListBoxLines(GetDlgItem(append, IDC_STACK_LIST)), StackLines());
            EXPECT_EQ(ListLines(), StackLines());
            desk.Key(VK_DOWN); // "beta"
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha\r\nbeta", "beta"}));
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_EQ(AppendDialog(), 0);
            ASSERT_TRUE(IsWindow(StackDialog));
            // The load ends with a capture of the clipboard: the join is on it.
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha\r\nbeta", "theirs"}));
            EXPECT_EQ(ListLines(), StackLines());
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// A copy made by another program while the append dialog is open: its list follows the
// stack, and the join takes the item that the chosen line shows, whether the line was
// chosen before the copy or after it.
namespace {

struct CopyCase {
    const char* name;
    bool chooseFirst;
    const char* copied;
    std::vector<std::string> after;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyWhileAppending : public DialogSession, public testing::WithParamInterface<CopyCase> {};

} // namespace

TEST_P(CopyWhileAppending, TheAppendListFollowsAndTheJoinTakesTheLineShown) {
    const CopyCase& c = GetParam();
    Prepare({"alpha", "beta"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            desk.Key('V', kAlt);
            desk.Key('A');
        })
        .Then([&] {
            ASSERT_NE(AppendDialog(), 0);
            if (c.chooseFirst)
                desk.Key(VK_DOWN); // "beta"
        })
        .Then([&] { desk.SetClipboard(c.copied); })
        .Then([&] {
            HWND append = AppendDialog();
            ASSERT_NE(append, 0);
            EXPECT_EQ(ListBoxLines(GetDlgItem(append, IDC_STACK_LIST)), StackLines());
            if (!c.chooseFirst) {
                desk.Key(VK_DOWN);
                desk.Key(VK_DOWN); // "beta", now on line 2
            }
        })
        .Then([&] {
            char chosen[140] = {};
            HWND list = GetDlgItem(AppendDialog(), IDC_STACK_LIST);
            SendMessage(list, LB_GETTEXT, WPARAM(SendMessage(list, LB_GETCURSEL, 0, 0)),
                        reinterpret_cast<LPARAM>(chosen));
            EXPECT_STREQ(chosen, "beta  +4");
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(StackTexts(), c.after);
            EXPECT_EQ(ListBoxLines(GetDlgItem(AppendDialog(), IDC_STACK_LIST)), StackLines());
            EXPECT_EQ(ListLines(), StackLines());
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Append, CopyWhileAppending,
    testing::Values(
        CopyCase{"ChosenAfterTheCopy", false, "intruder", {"intruder\r\nbeta", "alpha", "beta"}},
        CopyCase{"ChosenBeforeTheCopy", true, "intruder", {"intruder\r\nbeta", "alpha", "beta"}},
        // The chosen item itself copied again: it moves to the top, and the choice with it.
        CopyCase{"ChosenItemCopiedAgain", true, "beta", {"beta\r\nbeta", "alpha"}}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });
