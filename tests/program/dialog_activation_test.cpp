// The stack dialog beside the user's other programs: the compact view collapsing and
// expanding with the activation, the caption's value, the Windows 3.0 drop-down list and
// a stack that cannot be locked when the dialog opens.
#include "dialog_session.h"

#include "kernel/memory_faults.h"
#include "stack/stack_store.h"

using win16::testing::Desktop;
using win16::testing::DesktopOptions;
using win16::testing::ForeignId;
using win16::testing::kAlt;

namespace {
int Width(HWND hwnd) {
    RECT r = WindowRect(hwnd);
    return r.right - r.left;
}
} // namespace

TEST_F(DialogSession, CompactViewCollapsesWhenTheProgramLosesActivationAndExpandsOnReturn) {
    Prepare({"one", "two"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{0, 300, 200, 400});
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            EXPECT_EQ(Width(StackDialog), Width(Item(408)));
            desk.Key(VK_DOWN);
        })
        .Then([&] {
            EXPECT_EQ(Caption(), "Zelbrim - 3 bytes");
            desk.ActivateOther(editor); // the user clicks into the editor
        })
        .Then([&] {
            EXPECT_EQ(Width(StackDialog), Width(Item(419)));
            EXPECT_EQ(WindowRect(StackDialog).bottom, WindowRect(Item(419)).bottom);
            EXPECT_EQ(Caption(), "Zelbrim - 6 bytes");
            RECT r = WindowRect(StackDialog);
            desk.Click(r.left + 40, r.top + 4); // and back on the dialog's caption
        })
        .Then([&] {
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(Width(StackDialog), Width(Item(408)));
            EXPECT_EQ(Selection(), 1); // the choice is kept
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(DialogSession, TeenyCaptionShowsTheSelectedLengthUntilTheProgramLosesActivation) {
    Prepare({"four", "eleven char"});
    Desktop& desk = Start();
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{0, 300, 200, 400});
            ViewMode = 1;
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            EXPECT_EQ(Caption(), "ZelbrimBoard - 15 bytes");
            desk.Key(VK_DOWN);
        })
        .Then([&] {
            EXPECT_EQ(Caption(), "ZelbrimBoard - 11 bytes");
            desk.ActivateOther(editor);
        })
        .Then([&] {
            EXPECT_EQ(Caption(), "ZelbrimBoard - 15 bytes");
            EXPECT_EQ(Width(StackDialog), Width(Item(419))); // the teeny view keeps its size
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Windows 3.0 sends no close-up: a choice in the drop-down list waits for Copy, and Esc
// first only forgets it.
TEST_F(DialogSession, OnWindows30AChoiceInTheDropDownWaitsForCopy) {
    Prepare({"one", "two", "three"});
    DesktopOptions options;
    options.windowsMinor = 0;
    Desktop& desk = Start(options);
    ForeignId editor = 0;
    desk.Then([&] {
            editor = desk.OpenOther("Editor", "", RECT{0, 300, 200, 400});
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] { desk.Key(VK_F4); })
        .Then([&] {
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN); // closes the list only
        })
        .Then([&] {
            EXPECT_FALSE(DropDownOpen());
            EXPECT_EQ(ComboPending, 1);
            EXPECT_EQ(desk.Clipboard(), "");
            desk.Key(VK_ESCAPE); // forgets the pending choice, nothing more
        })
        .Then([&] {
            EXPECT_EQ(ComboPending, 0);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(desk.Clipboard(), "");
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN); // Copy
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "three");
            EXPECT_EQ(ComboPending, 0);
            EXPECT_EQ(desk.ActiveOther(), editor);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(DialogSession, StackThatCannotBeLockedOpensAnEmptyUnplacedDialog) {
    Prepare({"one"});
    Desktop& desk = Start();
    desk.Then([&] {
            win16::FailLocksOf(StackTableHandle);
            OpenByDoubleClick();
        })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(ListLines(), Lines{});
            EXPECT_EQ(Caption(), " ");
            auto shown = win16::testing::MessageBoxesShown();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown[0].text, "Low Memory ???");
            size_t beeps = desk.Beeps().size();
            desk.Key('D', kAlt);
            desk.Then([&, beeps] { EXPECT_GT(desk.Beeps().size(), beeps); });
        })
        .Then([&] {
            win16::ResetMemoryFaults();
            // Only the caption of the unplaced compact template shows: Alt+F4 closes it.
            desk.Key(VK_F4, kAlt);
        })
        .Then([&] {
            EXPECT_EQ(StackDialog, 0);
            EXPECT_EQ(StackTexts(), Lines{"one"});
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

namespace {
int NoticesOf(Desktop& desk, ForeignId companion, WPARAM id, DWORD lParam) {
    int n = 0;
    for (const auto& p : desk.PostedTo(companion))
        n += p.msg == WM_COMMAND && p.wParam == id && p.lParam == lParam;
    return n;
}
} // namespace

// With the companion task manager running, the copy's focus return is left to it, and on
// Windows 3.0 the dialog tells it the keep-on-top option each time the program comes back.
class CompanionByVersion : public DialogSession, public testing::WithParamInterface<BYTE> {};

TEST_P(CompanionByVersion, TakesTheFocusReturnAndOnWindows30TheKeepOnTopNotice) {
    const BYTE minor = GetParam();
    Prepare({"one", "two"});
    DesktopOptions options;
    options.windowsMinor = minor;
    Desktop& desk = Start(options);
    ForeignId companion = 0, editor = 0;
    int before = 0;
    desk.Then([&] {
            companion = desk.OpenOther(COMPANION_CLASS, "", RECT{0, 400, 50, 450}, false);
            editor = desk.OpenOther("Editor", "", RECT{0, 300, 200, 400});
        })
        .Then([&] { OpenByDoubleClick(); })
        .Then([&] {
            desk.Key(VK_DOWN);
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(desk.Clipboard(), "two");
            EXPECT_EQ(NoticesOf(desk, companion, COMPANION_RETURN_FOCUS, COMPANION_MARKER), 1);
            desk.ActivateOther(editor);
        })
        .Then([&] {
            before = NoticesOf(desk, companion, COMPANION_KEEP_ON_TOP, 1);
            RECT r = WindowRect(StackDialog);
            desk.Click(r.left + 40, r.top + 4);
        })
        .Then([&] {
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_EQ(NoticesOf(desk, companion, COMPANION_KEEP_ON_TOP, 1) - before,
                      minor == 0 ? 1 : 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Dialog, CompanionByVersion, testing::Values(BYTE(0), BYTE(10)),
                         [](const testing::TestParamInfo<BYTE>& info) {
                             return "Windows3" + std::to_string(info.param);
                         });
