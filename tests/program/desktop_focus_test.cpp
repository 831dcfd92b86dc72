// The focus return with and without the companion, the notices of Windows 3.0, and the
// ending conditions of the modal wait.
#include "app_session.h"

#include "app/commands.h"
#include "app/paint.h"
#include "app/popup.h"
#include "desktop/focus.h"

using win16::testing::Desktop;
using win16::testing::DesktopOptions;
using win16::testing::ForeignId;

namespace {
int CountPosted(const std::vector<win16::testing::Posted>& posted, WPARAM id, DWORD lParam) {
    int n = 0;
    for (const auto& p : posted)
        if (p.msg == WM_COMMAND && p.wParam == id && p.lParam == lParam)
            ++n;
    return n;
}
} // namespace

TEST_F(AppSession, CompanionReturnsTheFocusInsteadOfUs) {
    Desktop& desk = Start();
    ForeignId editor = 0, companion = 0;
    desk.Then([&] {
            companion = desk.OpenOther(COMPANION_CLASS, "", RECT{0, 400, 50, 450}, false);
            editor = desk.OpenOther("Editor");
        })
        .Then([&] { desk.ClickClient(Popup, 4, 4); })
        .Then([&] { desk.Key(VK_ESCAPE); })
        .Then([&] {
            EXPECT_EQ(
                CountPosted(desk.PostedTo(companion), COMPANION_RETURN_FOCUS, COMPANION_MARKER), 1);
            EXPECT_EQ(GetActiveWindow(), Popup); // we activated nothing ourselves
            // Windows 3.1: the keep-on-top notice is never sent.
            EXPECT_EQ(CountPosted(desk.PostedTo(companion), COMPANION_KEEP_ON_TOP, 1), 0);
            EXPECT_EQ(CountPosted(desk.PostedTo(editor), COMPANION_RETURN_FOCUS, COMPANION_MARKER),
                      0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, OnWindows30TheCompanionHearsTheKeepOnTopOption) {
    DesktopOptions options;
    options.windowsMinor = 0;
    Desktop& desk = Start(options);
    ForeignId companion = desk.OpenOther(COMPANION_CLASS, "", RECT{0, 400, 50, 450}, false);
    desk.Then([&] {
        EXPECT_EQ(IsWindows30, 1);
        // Start-up's CMD_SHOW_POPUP told it, and so did the focus the popup took.
        EXPECT_GE(CountPosted(desk.PostedTo(companion), COMPANION_KEEP_ON_TOP, 1), 1);
        // No topmost windows on Windows 3.0.
        EXPECT_FALSE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

namespace {
// A window that keeps a message in the queue and lets the clock run 10 ms per message.
int Dispatched = 0;
LRESULT CALLBACK Ticker(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        ++Dispatched;
        auto& driver = Desktop::Current().Driver();
        driver.SetNow(driver.Now() + 10);
        PostMessage(hwnd, WM_USER, 0, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
} // namespace

TEST_F(AppSession, ModalWaitEndsAtAClickAtTheFocusLossAtTheDeadlineAndByItsBudget) {
    Desktop& desk = Start();
    // One step, the script's last: the wait's empty passes would run further steps.
    desk.Then([&] {
        // No messages: the budget ends it.
        ModalWait(200);
        EXPECT_EQ(WaitRunning, 0);
        EXPECT_EQ(WaitStop, 1);
        // A click on the popup ends it and does not light the popup.
        BYTE state = PaintState;
        PostMessage(Popup, WM_LBUTTONDOWN, 0, MAKELPARAM(4, 4));
        ModalWait(200);
        EXPECT_EQ(PaintState, state);
        EXPECT_EQ(WaitStop, 1);
        // The popup losing the focus ends it.
        PostMessage(Popup, WM_KILLFOCUS, 0, 0);
        ModalWait(200);
        EXPECT_EQ(WaitRunning, 0);
        // A steady flow of messages: it ends at the first one taken after the deadline.
        WNDCLASS wc{};
        wc.lpfnWndProc = Ticker;
        wc.hInstance = AppInstance;
        wc.lpszClassName = "Ticker";
        RegisterClass(&wc);
        HWND ticker = CreateWindow("Ticker", "", WS_POPUP, 0, 0, 1, 1, 0, 0, AppInstance, nullptr);
        PostMessage(ticker, WM_USER, 0, 0);
        Dispatched = 0;
        DWORD start = GetTickCount();
        ModalWait(200);
        EXPECT_GT(GetTickCount() - start, 200u);
        EXPECT_LE(GetTickCount() - start, 220u);
        EXPECT_GE(Dispatched, 20);
        EXPECT_LE(Dispatched, 22);
        DestroyWindow(ticker);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ModalWaitSpendsAtMostDPlusSixEmptyPassesFewerPastTheDeadline) {
    Desktop& desk = Start();
    // Each empty pass of the wait lets the desktop run one script step.
    int passes = 0, stillClock = -1, runningClock = -1;
    desk.Then([&] {
        passes = 0;
        ModalWait(200);
        stillClock = passes;
    });
    for (int i = 0; i < 300; ++i)
        desk.Then([&] { ++passes; });
    desk.Then([&] {
        passes = 0;
        ModalWait(200);
        runningClock = passes;
    });
    for (int i = 0; i < 300; ++i)
        desk.Then([&] {
            ++passes;
            desk.Driver().SetNow(desk.Driver().Now() + 1);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
    EXPECT_EQ(stillClock, 206);
    // From the 201st pass on each costs 2: the budget of 210 runs out at the 203rd.
    EXPECT_EQ(runningClock, 203);
}
