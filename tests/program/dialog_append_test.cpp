// The append dialog on the test desktop: the separators, the size limits, the appends in a
// row, and the failures that leave the stack as it was.
#include "dialog_session.h"

#include "app/popup.h"
#include "app/reports.h"
#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"
#include "kernel/memory_faults.h"
#include "stack/stack_store.h"
#include "store/settings.h"

#include <functional>

using win16::testing::Desktop;
using win16::testing::kAlt;

namespace {

constexpr const char* APPEND_CAPTION = "Append selection to First item in stack";

HWND AppendDialog() {
    return win16::testing::FindDialogByCaption(APPEND_CAPTION);
}

// The stack's list lines as the stack holds them now; the stack dialog's list shows them.
std::vector<std::string> StackLines() {
    std::vector<std::string> lines;
    if (!LockTables())
        return lines;
    for (uint16_t i = 0; i < StackCapacity && StackTableAddress[i].preview[0]; ++i)
        lines.push_back(ListLine(StackTableAddress[i].preview, StackTableAddress[i].length));
    UnlockTables();
    return lines;
}

LRESULT AppendSelection(HWND dialog) {
    return SendDlgItemMessage(dialog, 150, LB_GETCURSEL, 0, 0);
}

} // namespace

class AppendTest : public DialogSession {
  protected:
    // With the stack (newest first) in the data file, opens the stack dialog in the view
    // (the compact one by its "Appe&nd" button, the others by the menu "Con&vert"), which
    // copies its selected line and opens the append dialog; runs the steps in it and closes
    // it with Esc unless a step did. `after` runs in the stack dialog once the append dialog
    // has ended; then the stack dialog's list must show the stack.
    void WithAppendDialog(
        const std::vector<std::string>& stack,
        const std::vector<std::function<void(Desktop&, HWND)>>& steps,
        const std::function<void()>& after = [] {}, int8_t view = 2) {
        Prepare(stack);
        Desktop& desk = desk_ ? *desk_ : Start();
        desk.Then([this, view] {
                ViewMode = view;
                OpenByDoubleClick();
            })
            .Then([&desk, view] {
                if (view == 0) {
                    desk.Key('N', kAlt);
                } else {
                    desk.Key('V', kAlt);
                    desk.Key('A');
                }
            });
        for (const auto& step : steps)
            desk.Then([&desk, step] { step(desk, AppendDialog()); });
        desk.Then([&desk] {
            if (AppendDialog())
                desk.Key(VK_ESCAPE);
        });
        bool ended = false;
        desk.Then([&] {
            after();
            EXPECT_EQ(AppendDialog(), 0);
            EXPECT_TRUE(IsWindow(StackDialog));
            EXPECT_EQ(ListLines(), StackLines());
            ended = true;
        });
        EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
        EXPECT_TRUE(ended);
    }
};

// ---- The separators ---------------------------------------------------------------------

struct SeparatorCase {
    const char* name;
    UINT mnemonic; // the radio button's key with Alt
    const char* typed;
    const char* joined;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
    *os << c.name;
}

class AppendSeparator : public AppendTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(AppendSeparator, JoinsTheFirstItemAndTheChosenOne) {
    const SeparatorCase& c = GetParam();
    Start();
    WithAppendDialog({"alpha", "beta"},
                     {[&](Desktop& desk, HWND dialog) {
                          ASSERT_NE(dialog, 0);
                          EXPECT_EQ(ListBoxLines(GetDlgItem(dialog, 150)), StackLines());
                          EXPECT_EQ(AppendSelection(dialog), 0);
                          EXPECT_TRUE(IsDlgButtonChecked(dialog, 453)); // new line at first
                          if (c.mnemonic)
                              desk.Key(c.mnemonic, kAlt);
                      },
                      [&](Desktop& desk, HWND dialog) {
                          if (c.typed) {
                              SetFocus(GetDlgItem(dialog, 250));
                              desk.Type(c.typed);
                          }
                      },
                      [&](Desktop& desk, HWND dialog) {
                          SetFocus(GetDlgItem(dialog, 150));
                          desk.Key(VK_DOWN); // line 1: 'beta'
                      },
                      [&](Desktop& desk, HWND) { desk.Key(VK_RETURN); },
                      [&](Desktop&, HWND dialog) {
                          EXPECT_EQ(StackTexts(), (std::vector<std::string>{c.joined, "beta"}));
                          EXPECT_EQ(desk_->Clipboard(), c.joined);
                          EXPECT_EQ(ListBoxLines(GetDlgItem(dialog, 150)),
                                    StackLines()); // refreshed
                          EXPECT_EQ(AppendSelection(dialog), 1);
                      }});
}

INSTANTIATE_TEST_SUITE_P(Separators, AppendSeparator,
                         ::testing::Values(SeparatorCase{"NewLine", 0, nullptr, "alpha\r\nbeta"},
                                           SeparatorCase{"Tab", 'T', nullptr, "alpha\tbeta"},
                                           SeparatorCase{"Space", 'S', nullptr, "alpha beta"},
                                           SeparatorCase{"EndToEnd", 'J', nullptr, "alphabeta"},
                                           SeparatorCase{"OwnChar", 'U', ",", "alpha,beta"},
                                           SeparatorCase{"OneCharOnly", 'U', ";;", "alpha;beta"},
                                           SeparatorCase{"OwnCharEmpty", 'U', "", "alphabeta"}),
                         [](const ::testing::TestParamInfo<SeparatorCase>& info) {
                             return info.param.name;
                         });

// Under UTF-8 a typed character is several bytes: the box takes one whole character.
INSTANTIATE_TEST_SUITE_P(OwnCharacters, AppendSeparator,
                         ::testing::Values(SeparatorCase{"TwoBytes", 'U', "\xC3\xA9",
                                                         "alpha\xC3\xA9"
                                                         "beta"},
                                           SeparatorCase{"FourBytes", 'U', "\xF0\x9F\x98\x80",
                                                         "alpha\xF0\x9F\x98\x80"
                                                         "beta"},
                                           SeparatorCase{"OneWholeCharOnly", 'U', "\xC3\xA9;",
                                                         "alpha\xC3\xA9"
                                                         "beta"}),
                         [](const ::testing::TestParamInfo<SeparatorCase>& info) {
                             return info.param.name;
                         });

TEST_F(AppendTest, TheFirstItemAppendedToItself) {
    Start();
    WithAppendDialog(
        {"alpha", "beta"},
        {[](Desktop& desk, HWND) { desk.Key('S', kAlt); },
         [](Desktop& desk, HWND) { desk.Key(VK_RETURN); },
         [](Desktop&, HWND dialog) {
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha alpha", "beta"}));
             EXPECT_EQ(AppendSelection(dialog), 0);
         }});
}

// Several appends in a row: the same line stays selected, and each append (by Enter or
// by a double click on a line) extends the first item again.
TEST_F(AppendTest, AppendsInARowKeepTheLineSelected) {
    Start();
    WithAppendDialog(
        {"a", "b", "c"},
        {[](Desktop& desk, HWND) {
             desk.Key(VK_DOWN);
             desk.Key(VK_DOWN);
         },
         [](Desktop& desk, HWND) { desk.Key(VK_RETURN); },
         [](Desktop& desk, HWND dialog) {
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"a\r\nc", "b", "c"}));
             EXPECT_EQ(AppendSelection(dialog), 2);
             desk.Key(VK_RETURN);
         },
         [](Desktop& desk, HWND dialog) {
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"a\r\nc\r\nc", "b", "c"}));
             EXPECT_EQ(AppendSelection(dialog), 2);
             // A double click on line 1 appends 'b'.
             RECT item;
             SendDlgItemMessage(dialog, 150, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
             desk.DoubleClickClient(GetDlgItem(dialog, 150), item.left + 4, item.top + 2);
         },
         [](Desktop&, HWND dialog) {
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"a\r\nc\r\nc\r\nb", "b", "c"}));
             EXPECT_EQ(ListBoxLines(GetDlgItem(dialog, 150)), StackLines());
             EXPECT_EQ(AppendSelection(dialog), 1);
         }});
}

// In the compact view the stack dialog's list is a combo box; it follows the stack too.
TEST_F(AppendTest, FromTheCompactView) {
    Start();
    WithAppendDialog(
        {"alpha", "beta"},
        {[](Desktop& desk, HWND) {
             desk.Key(VK_DOWN);
             desk.Key(VK_RETURN);
         },
         [](Desktop&, HWND) {
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha\r\nbeta", "beta"}));
         }},
        [] { EXPECT_EQ(Selection(), 0); }, 0);
}

// ---- The size limit ----------------------------------------------------------------------

struct SizeCase {
    const char* name;
    size_t first, chosen;
    UINT mnemonic;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class AppendTooLarge : public AppendTest, public ::testing::WithParamInterface<SizeCase> {};

// 2000 + 1997 + 3 is above 4000 - 1 whatever the separator; 2000 + 1996 + 3 passes that
// test, but the capture would not take a block of 3999 bytes: the first item would be lost.
TEST_P(AppendTooLarge, SaysSoAndLeavesTheStackAsItWas) {
    const SizeCase& c = GetParam();
    std::string first(c.first, 'f'), chosen(c.chosen, 'c');
    Start();
    WithAppendDialog({first, chosen},
                     {[&](Desktop& desk, HWND) {
                          if (c.mnemonic)
                              desk.Key(c.mnemonic, kAlt);
                      },
                      [](Desktop& desk, HWND dialog) {
                          SetFocus(GetDlgItem(dialog, 150));
                          desk.Key(VK_DOWN);
                          desk.Key(VK_RETURN);
                      },
                      [&](Desktop&, HWND dialog) {
                          auto boxes = win16::testing::MessageBoxesShown();
                          ASSERT_EQ(boxes.size(), 1u);
                          EXPECT_EQ(boxes[0].text, "Intermediate result too large");
                          EXPECT_EQ(boxes[0].caption, "Zelbrim");
                          EXPECT_EQ(boxes[0].owner, dialog);
                          EXPECT_EQ(boxes[0].style & MB_ICONMASK, UINT(MB_ICONINFORMATION));
                          EXPECT_EQ(StackTexts(), (std::vector<std::string>{first, chosen}));
                          EXPECT_EQ(desk_->Clipboard(), first);
                          EXPECT_EQ(ListBoxLines(GetDlgItem(dialog, 150)), StackLines());
                      }});
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppendTooLarge,
                         ::testing::Values(SizeCase{"NewLine", 2000, 1997, 0},
                                           SizeCase{"EndToEnd", 2000, 1997, 'J'},
                                           SizeCase{"Space", 2000, 1997, 'S'},
                                           SizeCase{"RefusedByTheCapture", 2000, 1996, 'J'}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return info.param.name;
                         });

// The box waits for the user while other programs go on copying: a copy made meanwhile
// is stacked as any other, quietly, and leaves the stack table unlocked.
TEST_F(AppendTest, ACopyElsewhereWhileTooLargeIsOpenIsStackedQuietly) {
    std::string first(2000, 'f'), chosen(1997, 'c');
    Start();
    size_t beeps = 0;
    WithAppendDialog(
        {first, chosen},
        {[](Desktop& desk, HWND dialog) {
             win16::testing::KeepMessageBoxesOpen(true);
             SetFocus(GetDlgItem(dialog, 150));
             desk.Key(VK_DOWN);
             desk.Key(VK_RETURN);
         },
         [&](Desktop& desk, HWND) {
             ASSERT_EQ(win16::testing::OpenMessageBox().text, "Intermediate result too large");
             beeps = desk.Beeps().size();
             desk.SetClipboard("copied meanwhile");
         },
         [&](Desktop& desk, HWND) {
             EXPECT_EQ(desk.Beeps().size(), beeps) << "no beep for the copy";
             EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
         },
         [&](Desktop& desk, HWND) {
             EXPECT_EQ(GlobalFlags(StackTableHandle) & 0xFFu, 0u) << "the lock count";
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{"copied meanwhile", first, chosen}));
             EXPECT_EQ(desk.Beeps().size(), beeps);
         }});
}

TEST_F(AppendTest, TheLargestJoinTheCaptureTakes) {
    std::string first(2000, 'f'), chosen(1995, 'c');
    Start();
    WithAppendDialog(
        {first, chosen},
        {[](Desktop& desk, HWND) { desk.Key('J', kAlt); },
         [](Desktop& desk, HWND dialog) {
             SetFocus(GetDlgItem(dialog, 150));
             desk.Key(VK_DOWN);
             desk.Key(VK_RETURN);
         },
         [&](Desktop&, HWND) {
             EXPECT_TRUE(win16::testing::MessageBoxesShown().empty());
             EXPECT_EQ(StackTexts(), (std::vector<std::string>{first + chosen, chosen}));
         }});
}

// An own character of four bytes takes more than the usual room: 2000 + 1994 + 4 and the
// NUL pass what the capture takes, where a comma's join would not.
TEST_F(AppendTest, AnOwnCharacterOfFourBytesCountsInTheSizeLimit) {
    std::string first(2000, 'f'), chosen(1994, 'c');
    Start();
    WithAppendDialog({first, chosen},
                     {[](Desktop& desk, HWND) { desk.Key('U', kAlt); },
                      [](Desktop& desk, HWND dialog) {
                          SetFocus(GetDlgItem(dialog, 250));
                          desk.Type("\xF0\x9F\x98\x80");
                      },
                      [](Desktop& desk, HWND dialog) {
                          SetFocus(GetDlgItem(dialog, 150));
                          desk.Key(VK_DOWN);
                          desk.Key(VK_RETURN);
                      },
                      [&](Desktop&, HWND) {
                          auto boxes = win16::testing::MessageBoxesShown();
                          ASSERT_EQ(boxes.size(), 1u);
                          EXPECT_EQ(boxes[0].text, "Intermediate result too large");
                          EXPECT_EQ(StackTexts(), (std::vector<std::string>{first, chosen}));
                      }});
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(AppendTest, WithNothingSelectedTheStackDialogBeepsAndOpensNothing) {
    Desktop& desk = Start();
    desk.Then([this] {
            ViewMode = 2;
            OpenByDoubleClick();
        })
        .Then([&desk] {
            desk.Key('V', kAlt);
            desk.Key('A');
        })
        .Then([&desk] {
            EXPECT_EQ(AppendDialog(), 0);
            EXPECT_EQ(desk.Beeps(), (std::vector<UINT>{0}));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppendTest, ABusyClipboardChangesNothing) {
    Start();
    WithAppendDialog({"alpha", "beta"},
                     {[](Desktop& desk, HWND) {
                          desk.HoldClipboard(true);
                          desk.Key(VK_DOWN);
                          desk.Key(VK_RETURN);
                      },
                      [](Desktop& desk, HWND) {
                          desk.HoldClipboard(false);
                          EXPECT_EQ(desk.Beeps(), (std::vector<UINT>{0}));
                          EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha", "beta"}));
                      }});
}

TEST_F(AppendTest, NoMemoryForTheJoinSaysLowMemory) {
    Start();
    WithAppendDialog({"alpha", "beta"},
                     {[](Desktop& desk, HWND) {
                          desk.Key(VK_DOWN);
                          desk.Key(VK_RETURN);
                          win16::FailAllocations(1, 2); // the joined text and its retry
                      },
                      [](Desktop&, HWND dialog) {
                          win16::ResetMemoryFaults();
                          auto boxes = win16::testing::MessageBoxesShown();
                          ASSERT_EQ(boxes.size(), 1u);
                          EXPECT_EQ(boxes[0].text, "Low Memory ???");
                          EXPECT_EQ(boxes[0].owner, dialog);
                          EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha", "beta"}));
                      }});
}

// The list cannot be filled again after the append: the dialog closes, the append is done.
TEST_F(AppendTest, ClosesWhenItsListCannotBeFilledAgain) {
    Desktop& desk = Start();
    desk.Then([&desk] {
        // A viewer ahead of the popup lets the capture run, then takes the stack's lock away.
        win16::testing::Viewer& viewer = desk.AddViewer();
        viewer.passOn = false;
        viewer.onDraw = [](win16::testing::Viewer& v) {
            SendMessage(v.next, WM_DRAWCLIPBOARD, 0, 0);
            if (AppendDialog())
                win16::FailLocksOf(StackTableHandle);
        };
    });
    WithAppendDialog(
        {"alpha", "beta"}, {[](Desktop& desk, HWND) {
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
        }},
        [&] {
            win16::ResetMemoryFaults();
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"alpha\r\nbeta", "beta"}));
            EXPECT_EQ(KeptCursor, HCURSOR(0)); // the hourglass is gone
        });
}
