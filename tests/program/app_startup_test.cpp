// Start-up, single instance, the viewer chain and shut-down of the program as a whole.
#include "app_session.h"
#include "dialogs/dialog_state.h"
#include "testing/desktop_dialogs.h"

#include "app/commands.h"
#include "app/geometry.h"
#include "app/popup.h"
#include "desktop/focus.h"
#include "kernel/memory_faults.h"

using win16::testing::Desktop;

TEST_F(AppSession, FirstStartCreatesTheSettingsAndPutsThePopupAtTheTopMiddle) {
    Desktop& desk = Start();
    // Set inside the step and tested after Run, so that the test cannot pass if the step was never
    // reached.
    bool checked = false;
    desk.Then([&] {
        checked = true;
        ASSERT_NE(Popup, 0);
        EXPECT_EQ(FindWindow(POPUP_CLASS, nullptr), Popup);
        RECT r;
        GetWindowRect(Popup, &r);
        EXPECT_EQ(r.left, 320);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, PopupWidth);
        EXPECT_EQ(r.bottom - r.top, PopupHeight);
        EXPECT_TRUE(IsWindowVisible(Popup));
        EXPECT_TRUE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(GetClipboardViewer(), Popup);
        // Read while the program still runs, so these defaults were written at the start and not
        // by a save on closing.
        std::string ini = ReadHomeFile("ZELVANES.INI");
        EXPECT_NE(ini.find("ClipStartup=500,-1,1010100001"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Sizes=4000,200,2"), std::string::npos) << ini;
    });
    auto r = desk.Run(WinMain);
    EXPECT_TRUE(r.scriptEnded);
    EXPECT_TRUE(checked);
}

// Copying a text that is already stacked moves it to the top instead of adding it twice: three
// copies leave two entries.
TEST_F(AppSession, TextsCopiedElsewhereAreStackedNewestFirst) {
    Desktop& desk = Start();
    desk.Then([&] { desk.SetClipboard("first"); })
        .Then([&] { desk.SetClipboard("second"); })
        .Then([&] { desk.SetClipboard("first"); })
        .Then([&] {
            EXPECT_EQ(StackTexts(), (std::vector<std::string>{"first", "second"}));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, SavedStackAndADifferentClipboardTextAtStartUp) {
    WriteHomeFile("Zelbrim.dat", DataFileBytes({}, {"newest saved", "older saved"}));
    Desktop& desk = Start();
    // Set before Run, so the program finds this text when it starts. It goes on top of the stack
    // loaded from the file, and the two saved texts move down by one.
    desk.SetClipboard("on the clipboard");
    desk.Then([&] {
        EXPECT_EQ(StackTexts(),
                  (std::vector<std::string>{"on the clipboard", "newest saved", "older saved"}));
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, SecondCopyAsksTheFirstToOpenItsDialogAndLeavesNothingBehind) {
    Desktop& desk = Start();
    win16::testing::ForeignId editor = 0;
    HWND editorHwnd = 0;
    int secondExit = -1;
    desk.Then([&] {
            editor = desk.OpenOther("Editor");
            editorHwnd = desk.WindowOf(editor);
        })
        .Then([&] { desk.ClickClient(Popup, 5, 5); })
        .Then([&] {
            // The click took the focus from the editor, and the popup has noted the editor as the
            // window to give it back to.
            EXPECT_EQ(FocusReturnWindow, editorHwnd);
            // The second WinMain runs to its end within this call, which hands back its exit code.
            secondExit = desk.StartSecondCopy(WinMain);
        })
        .Then([&] {
            EXPECT_EQ(secondExit, 0);
            EXPECT_EQ(WindowsOfClass(POPUP_CLASS), 1);
            // Together with NextViewer at 0 this shows a chain that holds the first copy's popup
            // and nothing else.
            EXPECT_EQ(GetClipboardViewer(), Popup);
            EXPECT_EQ(NextViewer, 0);
            // The 417 arrived: the first copy opens its dialog.
            EXPECT_NE(StackDialog, 0);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_TRUE(win16::testing::MessageBoxesShown().empty());
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// A new viewer joins at the front, so the chain runs from the popup to ours and then to behind.
// Windows tells the first window of the chain about a leaving one, and the popup must either
// relink itself or pass the notice on.
TEST_F(AppSession, ViewerChainIsServedAndRelinked) {
    Desktop& desk = Start();
    win16::testing::Viewer& behind = desk.AddViewer(); // joined first: last in the chain
    win16::testing::Viewer& ours = desk.AddViewer();   // ours links to this one
    desk.Then([&] {
            EXPECT_EQ(NextViewer, ours.hwnd);
            desk.SetClipboard("seen by all");
        })
        .Then([&] {
            EXPECT_EQ(ours.DrawCount(), 1);
            EXPECT_EQ(behind.DrawCount(), 1);
            EXPECT_EQ(StackTexts().at(0), "seen by all");
            behind.Leave(); // about another window: passed on to ours
        })
        .Then([&] {
            EXPECT_EQ(NextViewer, ours.hwnd);
            // ours can have dropped its link to behind only if the popup passed the notice on.
            EXPECT_EQ(ours.next, 0);
            ours.Leave(); // our next viewer leaves: we link to what followed it
        })
        .Then([&] {
            // Nothing followed ours any more, so the popup takes over 0 and becomes the end of the
            // chain.
            EXPECT_EQ(NextViewer, 0);
            desk.SetClipboard("after");
        })
        .Then([&] {
            // Still 1: the second text no longer reaches the viewer that left, while the popup
            // goes on stacking.
            EXPECT_EQ(ours.DrawCount(), 1);
            EXPECT_EQ(StackTexts().at(0), "after");
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, NoMemoryForTheTablesEndsTheProgramBeforeItJoinsAnything) {
    Desktop& desk = Start();
    win16::FailAllocations(1, 1000);
    auto r = desk.Run(WinMain);
    // Reset straight after Run, so that the failures do not reach the checks below or a later
    // test.
    win16::ResetMemoryFaults();
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.exitCode, 0);
    // No viewer and no timer: the program gave up before it had anything to undo.
    EXPECT_EQ(GetClipboardViewer(), 0);
    EXPECT_EQ(TimerState, 0);
    EXPECT_FALSE(desk.Beeps().empty());
    EXPECT_FALSE(HomeFileExists("Zelbrim.dat"));
}

TEST_F(AppSession, ARefusedTimerLeavesTheProgramRunningWithoutChecks) {
    Desktop& desk = Start();
    // Set before Run, so that the program's request for a timer at its start is already refused.
    desk.RefuseTimers(true);
    desk.Then([&] {
            EXPECT_EQ(TimerState, 0);
            ShowWindow(Popup, SW_HIDE);
        })
        .ThenAdvance(30000)
        .Then([&] {
            // With a running timer a hidden popup is back within 15 seconds, so after 30 it stays
            // hidden because nothing checks. Capturing texts does not depend on the timer.
            EXPECT_FALSE(IsWindowVisible(Popup));
            desk.SetClipboard("still captured");
        })
        .Then([&] { EXPECT_EQ(StackTexts().at(0), "still captured"); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, OpenDialogBringsAnOpenWindowOfTheProgramForwardInstead) {
    Desktop& desk = Start();
    // Without this the count's box would not stay open over the following steps.
    win16::testing::KeepMessageBoxesOpen(true);
    size_t shown = 0;
    desk.Then([&] { desk.SetClipboard("Hello"); })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            // The count's box is open, owned by the popup: the last active popup.
            ASSERT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_EQ(GetLastActivePopup(Popup), win16::testing::OpenMessageBox().hwnd);
            // The count's own box is already in this number, so any further box would show as a
            // difference.
            shown = win16::testing::MessageBoxesShown().size();
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_OPEN_DIALOG, 0);
        })
        .Then([&] {
            // No attempt at a dialog (which would have shown "Low Memory ???").
            EXPECT_EQ(win16::testing::MessageBoxesShown().size(), shown);
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_EQ(GetActiveWindow(), win16::testing::OpenMessageBox().hwnd);
            // The answer is given here, and the box is gone by the next step, once the program has
            // had its turn.
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        })
        .Then([&] { EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 0); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
