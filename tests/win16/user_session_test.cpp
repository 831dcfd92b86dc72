// A scripted session: the test acts step by step while a small program runs its main
// loop, a modal loop of its own and a message-pumping wait.
#include "user_probe.h"

#include <cstring>
#include <gtest/gtest.h>

using win16::testing::Desktop;

namespace {

struct Program {
    HWND main = 0;
    HWND dialog = 0;
    HWND nextViewer = 0;
    std::vector<std::string> captured;
    bool waitStop = true;
    int waitPasses = 0;
    int dialogsOpened = 0;
};
Program* g;

std::string ClipText(HWND w) {
    std::string s;
    if (!OpenClipboard(w))
        return s;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        s = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return s;
}

LRESULT CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CHAR && w == 27) {
        DestroyWindow(h);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// A modal "dialog": the owner disabled, a nested loop until the dialog is gone.
void RunDialog() {
    ++g->dialogsOpened;
    g->dialog = CreateWindow("SessionDialog", "dialog", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 200,
                             100, 60, g->main, 0, 0, nullptr);
    EnableWindow(g->main, FALSE);
    MSG m;
    while (IsWindow(g->dialog) && GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EnableWindow(g->main, TRUE);
    SetActiveWindow(g->main);
    g->dialog = 0;
}

// The modal wait: pumps every message until stopped or out of passes.
void Wait() {
    g->waitStop = false;
    for (int budget = 200; !g->waitStop && budget > 0; --budget) {
        ++g->waitPasses;
        MSG m;
        while (!g->waitStop && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_LBUTTONDBLCLK:
        PostMessage(h, WM_COMMAND, 417, 0);
        return 0;
    case WM_LBUTTONDOWN:
        g->waitStop = true;
        return 0;
    case WM_COMMAND:
        if (w == 417)
            RunDialog();
        if (w == 500)
            Wait();
        return 0;
    case WM_DRAWCLIPBOARD:
        if (g->nextViewer)
            SendMessage(g->nextViewer, m, w, l);
        g->captured.push_back(ClipText(h));
        return 0;
    case WM_DESTROY:
        ChangeClipboardChain(h, g->nextViewer);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

int PASCAL SessionMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.lpszClassName = "SessionMain";
    RegisterClass(&wc);
    wc.style = 0;
    wc.lpfnWndProc = DialogProc;
    wc.lpszClassName = "SessionDialog";
    RegisterClass(&wc);
    g->main = CreateWindow("SessionMain", "main", WS_POPUP | WS_BORDER, 10, 10, 60, 30, 0, 0,
                           instance, nullptr);
    g->nextViewer = SetClipboardViewer(g->main);
    ShowWindow(g->main, show);
    UpdateWindow(g->main);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 42;
}

TEST(UserSession, TheTestActsWhileTheProgramRunsItsOwnLoops) {
    Desktop desk;
    Program program;
    g = &program;
    auto editor = desk.OpenOther("Editor");
    desk.Then([&] {
            EXPECT_EQ(GetActiveWindow(), program.main);
            desk.DoubleClick(20, 20);
        })
        .Then([&] {
            // Inside the dialog's loop now.
            ASSERT_TRUE(IsWindow(program.dialog));
            EXPECT_EQ(GetLastActivePopup(program.main), program.dialog);
            EXPECT_FALSE(IsWindowEnabled(program.main));
            // A second double-click on the disabled main window does nothing but beep.
            desk.DoubleClick(20, 20);
            desk.SetClipboard("copied elsewhere");
        })
        .Then([&] {
            EXPECT_EQ(program.dialogsOpened, 1);
            EXPECT_FALSE(desk.Beeps().empty());
            EXPECT_EQ(program.captured.back(), "copied elsewhere"); // captured inside the dialog
            EXPECT_EQ(GetActiveWindow(), program.dialog);
            desk.Key(VK_ESCAPE);
        })
        .Then([&] {
            EXPECT_FALSE(IsWindow(program.dialog));
            EXPECT_EQ(GetActiveWindow(), program.main);
            PostMessage(program.main, WM_COMMAND, 500, 0); // the modal wait
        })
        .Then([&] {
            // This step runs inside the wait (its PeekMessage found nothing to do).
            EXPECT_FALSE(program.waitStop);
            EXPECT_GE(program.waitPasses, 1);
            desk.Click(20, 20);
        })
        .Then([&] {
            EXPECT_TRUE(program.waitStop);
            EXPECT_LT(program.waitPasses, 50); // ended by the click, not by its budget
            desk.ActivateOther(editor);
        })
        .Then([&] {
            EXPECT_EQ(GetActiveWindow(), 0);
            PostMessage(program.main, WM_CLOSE, 0, 0);
        });
    auto r = desk.Run(SessionMain);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.exitCode, 42);
    EXPECT_EQ(desk.StepsLeft(), 0u);
}

TEST(UserSession, UnlockedBlocksMoveAtEachDispatchedMessage) {
    Desktop desk; // strict memory by default
    probe::Register();
    HWND w = probe::Make(0, 0, 10, 10);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    char* before = static_cast<char*>(GlobalLock(h));
    std::strcpy(before, "kept");
    GlobalUnlock(h);
    PostMessage(w, WM_USER, 0, 0);
    desk.Pump();
    char* after = static_cast<char*>(GlobalLock(h));
    EXPECT_NE(after, before);
    EXPECT_STREQ(after, "kept");
    // A locked block stays where it is.
    PostMessage(w, WM_USER, 0, 0);
    desk.Pump();
    EXPECT_EQ(static_cast<char*>(GlobalLock(h)), after);
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
}

} // namespace
