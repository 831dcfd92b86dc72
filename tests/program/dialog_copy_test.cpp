// The stack dialog's list and its copy back: opening on the stack, the copy sequence and
// how the dialog steps aside or keeps the focus afterwards.
#include "dialog_session.h"

using win16::testing::Desktop;
using win16::testing::ForeignId;
using win16::testing::kAlt;

TEST_F(DialogSession, DoubleClickOpensTheCompactDialogOnTheStack) {
    Prepare({"newest", "middle text", "oldest of all"});
    Desktop& desk = Start();
    desk.Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(GetLastActivePopup(Popup), StackDialog);
            EXPECT_EQ(ListLines(), (Lines{"newest  +6", "middle text  +11", "oldest of all  +13"}));
            EXPECT_EQ(Selection(), 0);
            // With the first line selected the caption still gives the sum of the stack, 6 + 11 +
            // 13 = 30, not the 6 bytes of that line.
            EXPECT_EQ(Caption(), "Zelbrim - 30 bytes");
            EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
            // Opened on the popup's corner, and above the popup that keeps on top.
            RECT popup = WindowRect(Popup);
            // The popup's own corner must report the dialog, which proves both its position and
            // that it lies above.
            EXPECT_EQ(WindowFromPoint(POINT{int16_t(popup.left + 2), int16_t(popup.top + 2)}),
                      StackDialog);
            // The popup is disabled while its dialog runs; a request to open it from
            // another program (a second copy) brings the open one forward instead.
            EXPECT_FALSE(IsWindowEnabled(Popup));
            desk.ActivateOther(desk.OpenOther("Editor"));
        })
        .Then([&] {
            // None of this program's windows is active now, so the change seen in the next step
            // can only come from the posted command.
            EXPECT_EQ(GetActiveWindow(), 0);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_OPEN_DIALOG, 0);
        })
        .Then([&] {
            // The command must not open a second dialog on top of the running one.
            EXPECT_EQ(OpenDialogCount(), 1);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(DialogSession, DownAndEnterCopyAnOlderTextBackAndStepAside) {
    Prepare({"newest", "middle text", "oldest of all"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] { desk.Key(VK_DOWN); })
        .Then([&] {
            EXPECT_EQ(Caption(), "Zelbrim - 11 bytes"); // the selected item's length
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "middle text");
            // The copied text moves to the front instead of being added again, so there are still
            // three lines and the sum stays 30.
            EXPECT_EQ(ListLines(), (Lines{"middle text  +11", "newest  +6", "oldest of all  +13"}));
            EXPECT_EQ(Selection(), 0);
            // Auto focus is on by default: the dialog stays open, collapsed, and the
            // editor has the focus again.
            EXPECT_TRUE(IsWindow(StackDialog));
            EXPECT_EQ(desk.ActiveOther(), editor);
            EXPECT_TRUE(IsWindowEnabled(StackDialog));
            // Once the dialog has stepped aside the caption goes back to the sum, although a line
            // of 11 bytes is selected.
            EXPECT_EQ(Caption(), "Zelbrim - 30 bytes");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// What follows a copy by Enter, by the options: the dialog ends (auto close), steps
// aside (auto focus) or keeps the focus.
struct CopyOptions {
    // These two are written to Settings; the next two members are what must be true after Enter.
    uint8_t autoClose, autoFocus;
    bool dialogOpen, editorActive;
};
class CopyByOptions : public DialogSession, public testing::WithParamInterface<CopyOptions> {};

TEST_P(CopyByOptions, EndsStepsAsideOrKeepsTheFocus) {
    const CopyOptions c = GetParam();
    Prepare({"newest", "older"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    // The options are set while the program is running but before the dialog opens, because the
    // dialog fills its check boxes from them.
    desk.Then([&] {
            editor = desk.OpenOther("Editor");
            Settings.autoClose = c.autoClose;
            Settings.autoFocus = c.autoFocus;
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            EXPECT_EQ(IsDlgButtonChecked(StackDialog, IDC_AUTO_FOCUS), c.autoFocus);
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "older");
            EXPECT_EQ(StackTexts(), (Lines{"older", "newest"}));
            EXPECT_EQ(StackDialog != 0, c.dialogOpen);
            // Both sides are turned into truth values, so a case can also demand that the editor
            // is not active.
            EXPECT_EQ(desk.ActiveOther() == editor, c.editorActive);
            // Not giving the focus to the editor is not enough: the dialog must be active with its
            // list focused, ready for the next key.
            if (c.dialogOpen && !c.editorActive) {
                EXPECT_EQ(GetActiveWindow(), StackDialog);
                EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
            }
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// With auto close on the dialog ends and the editor becomes active whatever auto focus says. Auto
// focus only makes a difference while the dialog stays open.
INSTANTIATE_TEST_SUITE_P(Dialog, CopyByOptions,
                         testing::Values(CopyOptions{1, 1, false, true},
                                         CopyOptions{1, 0, false, true},
                                         CopyOptions{0, 1, true, true},
                                         CopyOptions{0, 0, true, false}),
                         [](const testing::TestParamInfo<CopyOptions>& info) {
                             // Gives names such as AutoClose1AutoFocus0. Test names must be
                             // unique, so no two rows may agree in both options.
                             return "AutoClose" + std::to_string(info.param.autoClose) +
                                    "AutoFocus" + std::to_string(info.param.autoFocus);
                         });

TEST_F(DialogSession, CopyWithNothingSelectedBeepsAndCopyOfTheTopChangesNothing) {
    Prepare({"top", "below"});
    Desktop& desk = Start();
    desk.Then([&] {
            // Keeps the dialog active after a copy, so that the later keys still reach it.
            Settings.autoFocus = 0;
            OpenByDoubleClick();
        })
        .Then([&] {
            desk.SetClipboard("other"); // pushed and selected; Enter copies it back
        })
        .Then([&] {
            EXPECT_EQ(ListLines().front(), "other  +5");
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            // Copying the top line back neither doubles it nor changes the order.
            EXPECT_EQ(ListLines(), (Lines{"other  +5", "top  +3", "below  +5"}));
            EXPECT_EQ(desk.Clipboard(), "other");
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, CB_SETCURSEL, WPARAM(-1), 0);
            desk.SetClipboard("unchanged");
        })
        .Then([&] {
            // The clipboard change has selected the newly pushed text, so the selection has to be
            // cleared once more right before the click.
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, CB_SETCURSEL, WPARAM(-1), 0);
            size_t beeps = desk.Beeps().size();
            ClickControl(IDOK);
            // Queued from within the running step, because the click is handled only after this
            // step returns. beeps is a local of the step and so is captured by value.
            desk.Then([&, beeps] {
                EXPECT_EQ(desk.Beeps().size(), beeps + 1);
                EXPECT_EQ(desk.Clipboard(), "unchanged");
                EXPECT_EQ(Selection(), -1);
            });
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// A choice in the drop-down list copies at once; with the pointer resting on the
// caption the dialog keeps the focus, while Enter at the same place still steps aside.
TEST_F(DialogSession, DropDownChoiceOnTheCaptionKeepsTheFocusEnterDoesNot) {
    Prepare({"one", "two", "three"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    // Worked out at each call from the dialog's present place: 30 pixels in from the left and
    // about halfway down the caption.
    auto pointerOnCaption = [&] {
        RECT r = WindowRect(StackDialog);
        desk.MoveMouse(r.left + 30, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 1);
    };
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            pointerOnCaption();
            desk.Key(VK_F4); // the list drops down
        })
        .Then([&] {
            EXPECT_TRUE(DropDownOpen());
            // The open list leaves a choice pending; it is settled when the list closes.
            EXPECT_EQ(ComboPending, 1);
            desk.Key(VK_DOWN);
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN); // the choice closes the list
        })
        .Then([&] {
            EXPECT_FALSE(DropDownOpen());
            EXPECT_EQ(desk.Clipboard(), "three");
            EXPECT_EQ(ListLines().front(), "three  +5");
            EXPECT_EQ(Selection(), 0);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            // Auto focus is on, so without the pointer on the caption the editor would be active
            // here.
            EXPECT_EQ(desk.ActiveOther(), 0u);
            // The pointer goes to the same spot again, so that only the way of copying differs.
            pointerOnCaption();
            // The order is now three, one, two, so one step down selects "one".
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN); // Copy by Enter
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "one");
            EXPECT_EQ(desk.ActiveOther(), editor);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Esc: first closes an open drop-down list, and nothing more; then, with auto close off,
// steps aside whatever the auto-focus option; with auto close on it ends the dialog.
class EscByAutoFocus : public DialogSession, public testing::WithParamInterface<uint8_t> {};

TEST_P(EscByAutoFocus, ClosesTheDropDownThenStepsAside) {
    {
        const uint8_t autoFocus = GetParam();
        Prepare({"one", "two"});
        Desktop& desk = Start();
        ForeignId editor = 0;
        desk.Then([&] {
                editor = desk.OpenOther("Editor");
                Settings.autoFocus = autoFocus;
            })
            .Then([&] { OpenByDoubleClick(); })
            .Then([&] { desk.Key(VK_F4); })
            .Then([&] {
                // Moves the choice inside the open list, so there is something for Esc to throw
                // away.
                desk.Key(VK_DOWN);
                desk.Key(VK_ESCAPE);
            })
            .Then([&] {
                EXPECT_FALSE(DropDownOpen());
                // The pending choice is dropped, so closing the list does not copy the line that
                // Down had reached.
                EXPECT_EQ(ComboPending, 0);
                EXPECT_EQ(desk.Clipboard(), "");
                EXPECT_EQ(GetActiveWindow(), StackDialog);
                RECT r = WindowRect(StackDialog);
                // The width of item 408 marks the expanded dialog and that of item 419 the
                // collapsed one, so comparing with them avoids fixed pixel sizes.
                EXPECT_EQ(r.right - r.left, RECT(WindowRect(Item(408))).right -
                                                WindowRect(Item(408)).left); // still expanded
                // The list is closed by now, so this second Esc acts on the dialog itself.
                desk.Key(VK_ESCAPE);
            })
            .Then([&] {
                EXPECT_TRUE(IsWindow(StackDialog));
                EXPECT_EQ(desk.ActiveOther(), editor);
                EXPECT_EQ(desk.Clipboard(), "");
                RECT r = WindowRect(StackDialog), t = WindowRect(Item(419));
                EXPECT_EQ(r.right - r.left, t.right - t.left); // collapsed
                // Collapsed, the dialog also ends at the lower edge of item 419.
                EXPECT_EQ(r.bottom, t.bottom);
                // 3 + 3 bytes for "one" and "two".
                EXPECT_EQ(Caption(), "Zelbrim - 6 bytes");
                OpenByDoubleClick(); // back to the dialog, which expands
            })
            .Then([&] {
                EXPECT_EQ(GetActiveWindow(), StackDialog);
                RECT r = WindowRect(StackDialog), b = WindowRect(Item(408));
                EXPECT_EQ(r.right - r.left, b.right - b.left);
                // Changed while the dialog is open: Esc goes by the setting at the time of the
                // key.
                Settings.autoClose = 1;
                desk.Key(VK_ESCAPE);
            })
            .Then([&] {
                EXPECT_EQ(StackDialog, 0);
                EXPECT_EQ(desk.ActiveOther(), editor);
            });
        EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, EscByAutoFocus, testing::Values(1, 0),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                             // to_string turns the uint8_t into its number; added to the string
                             // directly it would be a raw character.
                             return "AutoFocus" + std::to_string(info.param);
                         });

TEST_F(DialogSession, SystemMenuCloseWithAutoCloseOffEndsTheDialog) {
    Prepare({"one"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            // Makes sure of the starting point: with this option off, Esc would only step aside,
            // while Close has to end the dialog.
            EXPECT_EQ(Settings.autoClose, 0);
            // Alt+Space opens the system menu; the C in the next step picks Close from it.
            desk.Key(VK_SPACE, kAlt);
        })
        .Then([&] { desk.Key('C'); })
        .Then([&] {
            EXPECT_EQ(StackDialog, 0);
            // Closing this way must not switch the option on, and only the dialog goes: the popup
            // stays.
            EXPECT_EQ(Settings.autoClose, 0);
            EXPECT_EQ(desk.ActiveOther(), editor);
            EXPECT_TRUE(IsWindow(Popup));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(DialogSession, DoubleClickOnALineCopiesItAndStepsAside) {
    Prepare({"first", "second", "third"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{0, 300, 200, 400});
            // Set before opening, so the dialog comes up in the view whose list is a list box with
            // its lines in sight, which the LB_ message and the click on a line need.
            ViewMode = 2;
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            HWND list = Item(IDC_STACK_LIST);
            int row = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
            // Two whole rows down and half a row more is the middle of the third line; with rows
            // of 16 pixels that is 40.
            desk.DoubleClickClient(list, 10, 2 * row + row / 2); // the line of "third"
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "third");
            // The copied line moves to the front and the other two keep their order.
            EXPECT_EQ(ListLines(), (Lines{"third  +5", "first  +5", "second  +6"}));
            EXPECT_EQ(Selection(), 0);
            EXPECT_EQ(desk.ActiveOther(), editor);
            EXPECT_TRUE(IsWindow(StackDialog));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// However the drop-down list was opened, a choice in it made with the pointer away from
// the caption copies and steps aside; from the keyboard the pointer rests in the editor,
// where the program hears nothing of it.
enum class DropDownBy { ArrowClick, F4, AltDown };
class DropDownOpenedBy : public DialogSession, public testing::WithParamInterface<DropDownBy> {};

TEST_P(DropDownOpenedBy, ChoiceByEnterCopiesAndStepsAside) {
    const DropDownBy by = GetParam();
    Prepare({"one", "two", "three"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            RECT box = WindowRect(Item(IDC_STACK_LIST));
            if (by == DropDownBy::ArrowClick)
                desk.Click(box.right - 4, (box.top + box.bottom) / 2);
            else
                desk.MoveMouse(400, 350);
            if (by == DropDownBy::F4)
                desk.Key(VK_F4);
            else if (by == DropDownBy::AltDown)
                desk.Key(VK_DOWN, kAlt);
        })
        .Then([&] {
            ASSERT_TRUE(DropDownOpen());
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "two");
            EXPECT_EQ(desk.ActiveOther(), editor);
            RECT r = WindowRect(StackDialog), t = WindowRect(Item(419));
            EXPECT_EQ(r.right - r.left, t.right - t.left); // collapsed
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DropDownOpenedBy,
                         testing::Values(DropDownBy::ArrowClick, DropDownBy::F4,
                                         DropDownBy::AltDown),
                         [](const testing::TestParamInfo<DropDownBy>& info) {
                             return info.param == DropDownBy::ArrowClick ? "ArrowClick"
                                    : info.param == DropDownBy::F4       ? "F4"
                                                                         : "AltDown";
                         });

// A step aside with no window to go back to (none was active at the start, or it has
// closed) leaves the focus in the dialog's list, where the keys go on working.
namespace {
// Runs `step` once the step aside's modal wait is over: its empty passes run the script's
// steps, so this one goes to the end of the script until then.
void AfterTheWait(Desktop& desk, std::function<void()> step) {
    desk.Then([&desk, step] {
        if (WaitRunning)
            AfterTheWait(desk, step);
        else
            step();
    });
}
} // namespace

class NowhereToReturn : public DialogSession, public testing::WithParamInterface<bool> {};

TEST_P(NowhereToReturn, StepAsideKeepsTheFocusInTheList) {
    const bool editorClosed = GetParam();
    Prepare({"one", "two", "three"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] {
            if (editorClosed)
                editor = desk.OpenOther("Editor");
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            if (editorClosed)
                desk.CloseOther(editor);
        })
        .Then([&] {
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
            AfterTheWait(desk, [&] {
                EXPECT_EQ(desk.Clipboard(), "two");
                EXPECT_EQ(GetActiveWindow(), StackDialog);
                EXPECT_TRUE(IsWindowEnabled(StackDialog));
                EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
                desk.Key(VK_DOWN);
                desk.Key(VK_RETURN);
                AfterTheWait(desk, [&] {
                    EXPECT_EQ(desk.Clipboard(), "one");
                    EXPECT_EQ(GetFocus(), Item(IDC_STACK_LIST));
                });
            });
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, NowhereToReturn, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WindowClosed" : "NoneActiveAtStart";
                         });
