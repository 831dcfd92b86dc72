// The stack dialog's commands on the list: delete, the conversions and their keys, the
// sub-dialogs, the menu and the results that end the dialog.
#include "dialog_session.h"

#include "store/settings.h"
#include "win16/resources.h"

using win16::testing::Desktop;
using win16::testing::ForeignId;
using win16::testing::kAlt;

namespace {

// Drives the stack dialog with keys and clicks on the test desktop and checks the list, the
// caption, the clipboard and the focus. A test prepares the stack, queues steps with Then, and Run
// plays them while WinMain runs. Input sent in one step is checked in a following step, once the
// program has handled it. The steps capture the test's locals by reference, so those have to live
// until Run returns. Two parameterized fixtures repeat a script over several stacks and
// sub-dialogs.
struct DeleteCase {
    int8_t view;
    Lines stack;
    // Counted from 0 at the top, which makes it the number of Down presses from the line selected
    // at opening.
    int line;
    Lines after;
    // An index into the shortened list; -1 once the list is empty.
    LRESULT selected;
    const char* caption;
};

class DeleteLine : public DialogSession, public testing::WithParamInterface<DeleteCase> {};

} // namespace

TEST_P(DeleteLine, RemovesTheItemAndSelectsTheNextNewer) {
    const DeleteCase c = GetParam();
    Prepare(c.stack);
    Desktop& desk = Start();
    desk.Then([&] {
            // Set ahead of the double click, so that the dialog already opens in the view of the
            // case.
            ViewMode = c.view;
            OpenByDoubleClick();
        })
        .Then([&] {
            // The Down keys go in ahead of Alt+D in the same step, so the selection has reached
            // the line when the delete comes.
            for (int i = 0; i < c.line; ++i)
                desk.Key(VK_DOWN);
            desk.Key('D', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(ListLines(), c.after);
            EXPECT_EQ(Selection(), c.selected);
            EXPECT_EQ(Caption(), c.caption);
            // The stack itself must have lost the item, not just the list that shows it.
            EXPECT_EQ(int(StackTexts().size()), int(c.after.size()));
            EXPECT_EQ(GetActiveWindow(), StackDialog); // a delete does not step aside
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The caption adds up the lengths of the items that are left: without "aa" it is 3 + 1 = 4 bytes,
// without "bbb" 2 + 1 = 3, without "c" 2 + 3 = 5. The last row empties the stack, in view 0, where
// the caption is worded differently.
INSTANTIATE_TEST_SUITE_P(
    Dialog, DeleteLine,
    testing::Values(
        DeleteCase{2, {"aa", "bbb", "c"}, 0, {"bbb  +3", "c  +1"}, 0, "ZelbrimBoard - 4 bytes"},
        DeleteCase{2, {"aa", "bbb", "c"}, 1, {"aa  +2", "c  +1"}, 0, "ZelbrimBoard - 3 bytes"},
        DeleteCase{2, {"aa", "bbb", "c"}, 2, {"aa  +2", "bbb  +3"}, 1, "ZelbrimBoard - 5 bytes"},
        DeleteCase{0, {"only"}, 0, {}, -1, "Zelbrim - 0 bytes"}),
    [](const testing::TestParamInfo<DeleteCase>& info) {
        // View, line and stack size together keep the names unique, as googletest requires; the
        // first row becomes View2Line0Of3.
        return "View" + std::to_string(info.param.view) + "Line" + std::to_string(info.param.line) +
               "Of" + std::to_string(info.param.stack.size());
    });

TEST_F(DialogSession, DeleteAndCopyWithNothingSelectedBeep) {
    Desktop& desk = Start(); // an empty stack
    size_t beeps = 0;
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            EXPECT_EQ(Selection(), -1);
            // Counted after the dialog has opened, so that just the three keys below are measured:
            // each of them has to beep once.
            beeps = desk.Beeps().size();
            desk.Key('D', kAlt);
            desk.Key(VK_RETURN);
            desk.Key('L', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Beeps().size(), beeps + 3);
            EXPECT_EQ(desk.Clipboard(), "");
            // Enter with a line selected would copy; with none it must leave the dialog open too.
            EXPECT_TRUE(IsWindow(StackDialog));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Both copies come from outside the dialog while it is open. The total is 20 + 3 + 3 = 26 bytes
// after the first and stays 26 after the second, because an equal text moves to the top instead of
// being stacked twice.
TEST_F(DialogSession, PushWhileOpenUpdatesTheListAndTheCaption) {
    Prepare({"one", "two"});
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 3;
            OpenByDoubleClick();
        })
        .Then([&] {
            // Moves the selection off the first line, so that the 0 expected afterwards shows that
            // the copy brought it back to the top.
            desk.Key(VK_DOWN);
            desk.SetClipboard("from another program");
        })
        .Then([&] {
            EXPECT_EQ(ListLines(), (Lines{"from another program  +20", "one  +3", "two  +3"}));
            EXPECT_EQ(Selection(), 0);
            EXPECT_EQ(Caption(), "Zelvanes brimBoard - 26 bytes");
            desk.SetClipboard("two"); // an equal text moves up
        })
        .Then([&] {
            EXPECT_EQ(ListLines(), (Lines{"two  +3", "from another program  +20", "one  +3"}));
            EXPECT_EQ(Caption(), "Zelvanes brimBoard - 26 bytes");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The buttons below the part that is shown act by their mnemonics in every view of "D".
TEST_F(DialogSession, HiddenButtonsOfTheFullTemplateActByTheirMnemonics) {
    Prepare({"Mixed Case text", "b\r\na\r\nc"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] {
            // Another program's window gives the focus somewhere to go, which makes the later
            // check that it stayed in the dialog meaningful.
            editor = desk.OpenOther("Editor");
            Settings.autoFocus = 0;
            ViewMode = 1;
            OpenByDoubleClick();
        })
        .Then([&] {
            // A button may count as visible for Windows and still lie below the dialog's bottom
            // edge. Either way the user does not see it, so the test fails only if it is both
            // visible and inside.
            EXPECT_FALSE(IsWindowVisible(Item(CMD_TO_LOWER)) &&
                         WindowRect(Item(CMD_TO_LOWER)).top < WindowRect(StackDialog).bottom);
            desk.Key('L', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "mixed case text");
            EXPECT_EQ(ListLines().front(), "mixed case text  +15");
            desk.Key('U', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "MIXED CASE TEXT");
            // End goes to the last line, the item with the three rows; the conversion before it
            // had left the selection on its own result at the top.
            desk.Key(VK_END); // the rows
            desk.Key('O', kAlt);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "a\r\nb\r\nc\r\n"); // one row end each
            desk.Key('P', kAlt); // the sorted rows are on top and selected
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "A\r\nB\r\nC\r\n");
            desk.Key('C', kAlt);
        })
        .Then([&] {
            auto shown = win16::testing::MessageBoxesShown();
            // Stops this step if no box came up, since back() on an empty vector is undefined.
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().caption, "Zelbrim");
            EXPECT_EQ(shown.back().owner, StackDialog);
            // Auto focus off: every conversion left the focus in the dialog.
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
            // The panel's check box is reached from the teeny view as well.
            EXPECT_EQ(IsDlgButtonChecked(StackDialog, 305), 1u);
            desk.Key('I', kAlt);
        })
        .Then([&] { EXPECT_EQ(IsDlgButtonChecked(StackDialog, 305), 0u); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Auto focus is left on here, unlike in the test above: after the conversion the other program's
// window is active again while the dialog stays open behind it.
TEST_F(DialogSession, ConversionStepsAsideWithAutoFocus) {
    Prepare({"Text"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            // The dialog opens under the pointer, on its caption: moved away first, or
            // the refocus keeps the dialog in front.
            RECT r = WindowRect(Item(IDC_WIDE));
            desk.MoveMouse(r.left + 2, r.bottom + 2);
        })
        .Then([&] { desk.Key('U', kAlt); }) // "&upper" in the compact view
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "TEXT");
            EXPECT_EQ(desk.ActiveOther(), editor);
            EXPECT_TRUE(IsWindow(StackDialog));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// The editor and About open as dialogs of the stack dialog, which holds the focus for
// them; the editor's item is copied first, About copies nothing, and both come back to
// the list.
TEST_F(DialogSession, SubDialogsCopyFirstAndGiveTheFocusBack) {
    Prepare({"newest", "older"});
    Desktop& desk = Start();
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            // Selects "older", so the copy made for the editor is visible twice: on the clipboard
            // and as the new first line of the list.
            desk.Key(VK_DOWN);
            desk.Key('E', kAlt); // "&Edit/find"
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "older");
            EXPECT_EQ(ListLines().front(), "older  +5");
            HWND editor = win16::testing::FindDialogByCaption(
                "Zelbrim Editor - (Ctrl+Enter to start new line)");
            // The checks below need a real window, so the step ends here if the editor did not
            // open.
            ASSERT_NE(editor, 0);
            EXPECT_EQ(GetParent(editor), StackDialog);
            EXPECT_EQ(PendingIndex, IDC_EDIT_FIND);
            EXPECT_EQ(Settings.autoFocus, 0); // while a sub-dialog runs
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            // Esc on an unchanged text closes the editor without a question.
            EXPECT_EQ(win16::testing::MessageBoxesShown().size(), 0u);
            EXPECT_EQ(Settings.autoFocus, 1); // back from the check box
            EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
            // Leaves the compact view for one with the File menu, which the next step uses.
            desk.Key('W', kAlt);
        })
        .Then([&] {
            // The selection moves to a line other than the one on the clipboard. If About copied
            // its item first like the editor, the clipboard would no longer hold "older" below.
            desk.Key(VK_DOWN);
            desk.Key('F', kAlt);
            desk.Key('A'); // "&About"
        })
        .Then([&] {
            HWND about = win16::testing::FindDialogByCaption("About Zelbrim");
            ASSERT_NE(about, 0);
            EXPECT_EQ(GetParent(about), StackDialog);
            EXPECT_EQ(PendingIndex, IDC_ABOUT);
            EXPECT_EQ(Settings.autoFocus, 0); // while a sub-dialog runs
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_EQ(win16::testing::FindDialogByCaption("About Zelbrim"), 0);
            EXPECT_EQ(desk.Clipboard(), "older");
            EXPECT_EQ(Settings.autoFocus, 1);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

namespace {

// A sub-dialog, the keys that open it and what the clipboard should hold after it fails. With
// copiesFirst the copy has already happened by then and is not taken back.
struct UnmadeSubDialog {
    const char* name;
    const char* templateName;
    std::vector<UINT> keys; // with Alt on the first
    bool copiesFirst;
};

void PrintTo(const UnmadeSubDialog& c, std::ostream* os) {
    *os << c.name;
}

class SubDialogNotMade : public DialogSession,
                         public testing::WithParamInterface<UnmadeSubDialog> {};

} // namespace

// A sub-dialog whose template cannot be made into a window: "Low Memory ???" owned by the
// popup, and the stack dialog carries on with the focus on its list.
TEST_P(SubDialogNotMade, IsReportedAndTheStackDialogCarriesOn) {
    const UnmadeSubDialog& c = GetParam();
    // A template under the sub-dialog's own name, with a control of a window class that is not
    // registered. Windows gives up on a dialog when one of its controls cannot be created, and
    // that is the failure wanted here.
    std::string script = std::string(c.templateName) +
                         " DIALOG 0, 0, 100, 50\nBEGIN\n"
                         "    CONTROL \"\", 1, \"NoSuchClass\", 0, 0, 0, 10, 10\nEND\n";
    win16::res::ParseError error;
    // Without the replacement the real sub-dialog would open and the script would test something
    // else, so the test ends here.
    ASSERT_TRUE(win16::res::AddScript(script, "unmade.rc", nullptr, &error)) << error.Describe();
    Prepare({"newest", "older"});
    Desktop& desk = Start();
    std::string clipboard;
    desk.Then([&] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&] {
            desk.Key(VK_DOWN);
            // Kept for About, which copies nothing: the clipboard must still hold this text at the
            // end.
            clipboard = desk.Clipboard();
            desk.Key(c.keys[0], kAlt);
            for (size_t i = 1; i < c.keys.size(); ++i)
                desk.Key(c.keys[i]);
        })
        .Then([&] {
            auto boxes = win16::testing::MessageBoxesShown();
            // An ASSERT inside a step leaves just that lambda, so the added templates are still
            // removed at the end of the test.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Low Memory ???");
            EXPECT_EQ(boxes[0].caption, "Zelbrim");
            EXPECT_EQ(boxes[0].owner, Popup);
            EXPECT_EQ(boxes[0].style, UINT(MB_SYSTEMMODAL));
            EXPECT_EQ(desk.Clipboard(), c.copiesFirst ? "older" : clipboard);
            ASSERT_TRUE(IsWindow(StackDialog));
            // A modal dialog disables its owner while it runs; after the failed start the stack
            // dialog must accept input again.
            EXPECT_TRUE(IsWindowEnabled(StackDialog));
            EXPECT_EQ(OpenDialogCount(), 1);
            EXPECT_EQ(Settings.autoFocus, 1); // back from the check box
            EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    // The added templates outlive the test body, so they are taken out here to let later tests
    // open the real dialogs.
    win16::res::RemoveAddedScripts();
}

// The editor has its own button key, while the other two go through a menu: Alt with the first key
// opens it and the plain second key picks the entry.
INSTANTIATE_TEST_SUITE_P(Templates, SubDialogNotMade,
                         testing::Values(UnmadeSubDialog{"Editor", "E", {'E'}, true},
                                         UnmadeSubDialog{"Append", "P", {'V', 'A'}, true},
                                         UnmadeSubDialog{"About", "A", {'F', 'A'}, false}),
                         [](const testing::TestParamInfo<UnmadeSubDialog>& info) {
                             return info.param.name;
                         });

TEST_F(DialogSession, FileMenuShowsTheViewAndTheKeepOnTopOption) {
    Desktop& desk = Start();
    desk.Then([&] {
            ViewMode = 3;
            OpenByDoubleClick();
        })
        .Then([&] { desk.Key('F', kAlt); })
        .Then([&] {
            // Read while the menu is open, after Alt+F, and taken from the dialog's menu bar,
            // where File comes first.
            HMENU file = GetSubMenu(GetMenu(StackDialog), 0);
            auto checked = [&](UINT id) {
                return (GetMenuState(file, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
            };
            EXPECT_TRUE(checked(IDC_KEEP_ON_TOP));
            EXPECT_TRUE(checked(IDC_WIDE));
            EXPECT_FALSE(checked(IDC_TEENY));
            EXPECT_FALSE(checked(IDC_CONFIGURE));
            EXPECT_FALSE(checked(IDC_WEENY));
            // The menu is still open, so the plain letter picks the entry.
            desk.Key('K'); // keep on top off: the dialog reopens, the popup goes down
        })
        .Then([&] {
            EXPECT_EQ(Settings.keepOnTop, 0);
            ASSERT_NE(StackDialog, 0);
            // The view has to survive the reopening, since the dialog is closed and made anew for
            // the option.
            EXPECT_EQ(ViewMode, 3);
            EXPECT_EQ(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
            desk.Key('G', kAlt);
        })
        .Then([&] { desk.Key('F', kAlt); })
        .Then([&] {
            // Fetched again: the dialog has been reopened since, and the earlier handle belonged
            // to the window that is gone.
            HMENU file = GetSubMenu(GetMenu(StackDialog), 0);
            EXPECT_FALSE(GetMenuState(file, IDC_KEEP_ON_TOP, MF_BYCOMMAND) & MF_CHECKED);
            EXPECT_TRUE(GetMenuState(file, IDC_CONFIGURE, MF_BYCOMMAND) & MF_CHECKED);
            EXPECT_FALSE(GetMenuState(file, IDC_WIDE, MF_BYCOMMAND) & MF_CHECKED);
            // The first Esc closes the open menu, the second the dialog.
            desk.Key(VK_ESCAPE);
            desk.Key(VK_ESCAPE);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Two ways out of the dialog: the close button ends the dialog alone and makes the editor window
// active again, while Alt+X ends the whole program. The dialog is opened a second time in between
// because Alt+X is a key of the dialog.
TEST_F(DialogSession, ExitEndsTheProgramAndCloseHandsTheFocusBack) {
    Prepare({"kept"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] { ClickControl(CMD_CLOSE_DIALOG); })
        .Then([&] {
            EXPECT_EQ(StackDialog, 0);
            EXPECT_EQ(desk.ActiveOther(), editor);
            OpenByDoubleClick();
        })
        .Then([&] { desk.Key('X', kAlt); });
    auto r = desk.Run(WinMain);
    // Here WinMain itself has to return, where the other tests just let their script run out.
    EXPECT_TRUE(r.returned);
    EXPECT_FALSE(IsWindow(Popup));
    // Looked up after WinMain has returned, so the item must still be in the data file once the
    // program has ended.
    EXPECT_NE(ReadHomeFile("Zelbrim.dat").find("kept"), std::string::npos);
}
