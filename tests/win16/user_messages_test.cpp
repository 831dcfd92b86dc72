// Windows, messages, queue order, nested loops, timers and painting on the headless
// desktop.
#include "user_probe.h"

#include "user/window_internal.h"

#include <gtest/gtest.h>

using win16::testing::Desktop;

namespace {

// Drives the window layer through the probe window procedure, which logs each message, offers it
// to a handler for that window, then to one for the class, and falls back to DefWindowProc. A test
// makes windows, sends or posts to them, and then reads the log or asks the windows for their
// state. The log and the handler tables are function statics that outlive a test, so SetUp empties
// them and registers the probe class. The desktop is a member and so exists before SetUp runs.
// Tests that look at one operation clear the log first, or creation messages would be counted too.
struct UserMessages : ::testing::Test {
    Desktop desk;
    void SetUp() override {
        probe::Reset();
    }
};

TEST_F(UserMessages, CreateWindowSendsCreateThenSizeThenMove) {
    HWND w = probe::Make(10, 20, 100, 50, WS_POPUP);
    ASSERT_NE(w, 0);
    // Only the four listed messages are picked from the log, so others sent during creation do not
    // upset the count or the indexes.
    auto seq = probe::Only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].second, WM_NCCREATE);
    EXPECT_EQ(seq[1].second, WM_CREATE);
    EXPECT_EQ(seq[2].second, WM_SIZE);
    EXPECT_EQ(seq[3].second, WM_MOVE);
    auto size = probe::Of(WM_SIZE).back();
    // WM_SIZE carries the client size, width in the low word and height in the high one. This
    // popup has no border, so that equals the full 100 by 50.
    EXPECT_EQ(LOWORD(size.lParam), 100);
    EXPECT_EQ(HIWORD(size.lParam), 50);
    auto move = probe::Of(WM_MOVE).back();
    EXPECT_EQ(LOWORD(move.lParam), 10);
    EXPECT_EQ(HIWORD(move.lParam), 20);
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(UserMessages, CreateFailsWhenCreateRefuses) {
    // The handler has to be class-wide: WM_CREATE arrives before CreateWindow returns, when the
    // test has no handle to key a per-window handler with.
    probe::ClassHandlers()[WM_CREATE] = [](HWND, WPARAM, LPARAM, LRESULT* r) {
        *r = -1;
        return true;
    };
    HWND w = probe::Make(0, 0, 10, 10);
    EXPECT_EQ(w, 0);
    // The refused window had already been set up, so it still hears WM_DESTROY, exactly once.
    EXPECT_EQ(probe::Of(WM_DESTROY).size(), 1u);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

TEST_F(UserMessages, ClientGeometryFollowsTheFrame) {
    HWND w = probe::Make(100, 50, 80, 40, WS_POPUP | WS_BORDER);
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.bottom, 90);
    // The border takes one pixel on each side: 80 - 2 = 78 across and 40 - 2 = 38 down.
    EXPECT_EQ(cr.right, 78);
    EXPECT_EQ(cr.bottom, 38);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    // The client origin lies inside the border, at 100 + 1 and 50 + 1.
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 51);
    ScreenToClient(w, &p);
    EXPECT_EQ(p.x, 0);
    HWND child = probe::Make(5, 6, 20, 10, WS_CHILD | WS_VISIBLE, w);
    GetWindowRect(child, &wr);
    // A child is placed relative to its parent's client area, not the window corner: 101 + 5 = 106
    // and 51 + 6 = 57.
    EXPECT_EQ(wr.left, 106);
    EXPECT_EQ(wr.top, 57);
    EXPECT_EQ(GetParent(child), w);
    EXPECT_TRUE(IsChild(w, child));
}

TEST_F(UserMessages, QueueOrderIsPostedThenPaintThenTimerThenQuit) {
    HWND w = probe::Make(0, 0, 50, 50);
    ASSERT_TRUE(SetTimer(w, 7, 100, nullptr));
    // Empties the queue of what creating and showing the window left, above all its first
    // WM_PAINT.
    desk.Pump();
    desk.Driver().SetNow(desk.Now() + 100); // the timer is due
    // The paint and the quit are requested before the posted messages, so the expected order can
    // only come from the queue's priorities and not from the order of the calls.
    InvalidateRect(w, nullptr, TRUE);
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 1, 0, 0);
    PostMessage(w, WM_USER + 2, 0, 0);
    std::vector<UINT> order;
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        order.push_back(m.message);
        // Dispatching matters here: DefWindowProc validates the window on WM_PAINT. Without that
        // the paint would stay pending and come back on each call, and the timer would never get
        // its turn.
        DispatchMessage(&m);
    }
    // GetMessage returns 0 for WM_QUIT but still fills in the message, whose wParam is the code
    // given to PostQuitMessage.
    EXPECT_EQ(m.wParam, 3);
    std::vector<UINT> want = {WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, want);
}

TEST_F(UserMessages, PeekNoRemoveLeavesTheMessageAndFiltersByRange) {
    // Made without WS_VISIBLE, so no WM_PAINT turns up among the posted messages and the last peek
    // can find the queue empty.
    HWND w = probe::Make(0, 0, 50, 50, WS_POPUP);
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_COMMAND, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER);
    // The range filter reaches past the older WM_USER, which must keep its place for the next
    // peek.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(UserMessages, SendIsDirectAndReentrant) {
    HWND a = probe::Make(0, 0, 10, 10, WS_POPUP);
    HWND b = probe::Make(0, 0, 10, 10, WS_POPUP);
    int depth = 0, maxDepth = 0;
    // Each call on a with a value above 0 goes through b back to a with one less. Starting from 3,
    // a is entered with 3, 2, 1 and 0, so four calls are open at the deepest point. Each returns
    // 40 plus its own value, and the outermost gives 43.
    probe::Handlers()[{a, WM_USER}] = [&](HWND, WPARAM wParam, LPARAM, LRESULT* r) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (wParam > 0)
            SendMessage(b, WM_USER, wParam - 1, 0);
        --depth;
        *r = 40 + wParam;
        return true;
    };
    probe::Handlers()[{b, WM_USER}] = [&](HWND, WPARAM wParam, LPARAM, LRESULT* r) {
        *r = SendMessage(a, WM_USER, wParam, 0);
        return true;
    };
    EXPECT_EQ(SendMessage(a, WM_USER, 3, 0), 43);
    EXPECT_EQ(maxDepth, 4);
}

TEST_F(UserMessages, DestroyedAndWrongHandlesFailSoftly) {
    HWND owner = probe::Make(0, 0, 10, 10, WS_POPUP);
    // WS_POPUP makes this window owned by the other, while WS_CHILD below makes a real child. The
    // two kinds are destroyed at different points.
    HWND owned = CreateWindow("Probe", "", WS_POPUP, 0, 0, 5, 5, owner, 0, 0, nullptr);
    HWND child = probe::Make(0, 0, 5, 5, WS_CHILD, owner);
    PostMessage(owner, WM_USER, 0, 0);
    probe::Clear();
    EXPECT_TRUE(DestroyWindow(owner));
    // Owned windows go first; then the window and its children hear WM_DESTROY, parent first.
    auto seq = probe::Only({WM_DESTROY});
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0].first, owned);
    EXPECT_EQ(seq[1].first, owner);
    EXPECT_EQ(seq[2].first, child);
    // Every call must tolerate a handle that was valid a moment ago and report failure through its
    // return value.
    for (HWND h : {owner, owned, child}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    }
    // The message posted before the destruction is dropped.
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4); // a handle of another kind
    for (HWND bogus : {HWND(0), HWND(1), HWND(0x1234), HWND(0xFFFF), HWND(block)}) {
        EXPECT_EQ(SendMessage(bogus, WM_USER, 0, 0), 0);
        EXPECT_FALSE(DestroyWindow(bogus));
        EXPECT_FALSE(IsWindow(bogus));
        EXPECT_FALSE(SetTimer(bogus, 1, 10, nullptr));
        // Null is left out because OpenClipboard accepts it as a legal argument.
        if (bogus) {
            EXPECT_FALSE(OpenClipboard(bogus));
        }
    }
    GlobalFree(block);
}

TEST_F(UserMessages, ObjectsAndMenusAreNeverTakenForWindows) {
    // The windows are made first and stay alive while the other handles are handed out, so any
    // overlap in numbers would show.
    std::vector<HWND> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(probe::Make(0, 0, 10, 10, WS_POPUP));
    std::vector<HANDLE> others;
    for (int i = 0; i < 9000; ++i) // more objects than lie below the first window's number
        others.push_back(CreateSolidBrush(RGB(i & 0xFF, 0, 0)));
    for (int i = 0; i < 8; ++i)
        others.push_back(CreatePopupMenu());
    for (HANDLE h : others) {
        // A failed creation would give 0, which passes the IsWindow check without proving
        // anything.
        ASSERT_NE(h, 0);
        EXPECT_FALSE(IsWindow(h)) << std::hex << h;
    }
    for (HWND w : windows)
        EXPECT_TRUE(IsWindow(w));
    for (HANDLE h : others) {
        // The list mixes brushes and menus. DeleteObject fails on a menu handle, and that failure
        // selects DestroyMenu.
        if (!DeleteObject(h))
            DestroyMenu(h);
    }
}

TEST_F(UserMessages, WindowDestroyingItselfInsideAMessageIsSafe) {
    HWND w = probe::Make(0, 0, 10, 10, WS_POPUP);
    probe::Handlers()[{w, WM_USER}] = [](HWND h, WPARAM, LPARAM, LRESULT* r) {
        DestroyWindow(h);
        *r = 5;
        // Returning true keeps the probe from passing the message on to DefWindowProc with a
        // handle that is already dead. The 5 must still reach the sender.
        return true;
    };
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 5);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(UserMessages, NestedLoopDispatchesEveryWindowsMessages) {
    HWND main = probe::Make(0, 0, 10, 10, WS_POPUP);
    HWND dialog = probe::Make(0, 0, 10, 10, WS_POPUP);
    // The "dialog" runs its own loop until it gets WM_USER+9, as a modal dialog does.
    probe::Handlers()[{dialog, WM_USER}] = [](HWND, WPARAM, LPARAM, LRESULT* r) {
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            // The ending message is taken out of the queue but not dispatched, so the window
            // procedure never sees it.
            if (m.message == WM_USER + 9)
                break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        *r = 0;
        return true;
    };
    // The first two messages for main are posted ahead of WM_USER+9, so the dialog's loop has to
    // dispatch them. The last one comes after it and is left to the outer loop.
    desk.Then([&] { PostMessage(main, WM_USER + 1, 0, 0); })
        .Then([&] { PostMessage(main, WM_USER + 2, 0, 0); })
        .Then([&] { PostMessage(dialog, WM_USER + 9, 0, 0); })
        .Then([&] { PostMessage(main, WM_USER + 3, 0, 0); });
    PostMessage(dialog, WM_USER, 0, 0);
    auto r = desk.RunLoop();
    EXPECT_TRUE(r.scriptEnded);
    auto got = probe::Only({WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], std::make_pair(main, UINT(WM_USER + 1)));
    EXPECT_EQ(got[2], std::make_pair(main, UINT(WM_USER + 2)));
    EXPECT_EQ(got[3], std::make_pair(main, UINT(WM_USER + 3)));
}

TEST_F(UserMessages, TimersRunOnTheVirtualClockAndNeverPileUp) {
    HWND w = probe::Make(0, 0, 10, 10, WS_POPUP);
    std::vector<DWORD> ticks;
    probe::Handlers()[{w, WM_TIMER}] = [&](HWND, WPARAM id, LPARAM, LRESULT*) {
        if (id == 1)
            ticks.push_back(GetTickCount());
        return true;
    };
    DWORD start = desk.Now();
    ASSERT_EQ(SetTimer(w, 1, 5000, nullptr), 1);
    // 15000 / 5000 gives three ticks, and the recorded times show that each ran when it was due
    // rather than at the end of the advance.
    desk.Advance(15000);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0], start + 5000);
    EXPECT_EQ(ticks[2], start + 15000);
    // A long stall gives one tick, not one per missed interval.
    ticks.clear();
    // The clock jumps over twelve intervals of 5000 in one go, with no messages handled in
    // between.
    desk.Driver().SetNow(desk.Now() + 60000);
    desk.Pump();
    EXPECT_EQ(ticks.size(), 1u);
    // Setting the same id again restarts it; KillTimer stops it.
    EXPECT_EQ(SetTimer(w, 1, 1000, nullptr), 1);
    ticks.clear();
    desk.Advance(2500);
    // With the new interval of 1000, ticks fall at 1000 and 2000; the next would be at 3000, past
    // the 2500 advanced.
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    ticks.clear();
    desk.Advance(5000);
    EXPECT_TRUE(ticks.empty());
    // From here the desktop turns timers down, which a program sees as SetTimer returning 0.
    desk.RefuseTimers(true);
    EXPECT_EQ(SetTimer(w, 1, 1000, nullptr), 0);
}

TEST_F(UserMessages, ScriptedAdvanceStopsAtEachTimer) {
    HWND w = probe::Make(0, 0, 10, 10, WS_POPUP);
    std::vector<DWORD> ticks;
    probe::Handlers()[{w, WM_TIMER}] = [&](HWND, WPARAM, LPARAM, LRESULT*) {
        ticks.push_back(GetTickCount());
        return true;
    };
    DWORD start = desk.Now();
    SetTimer(w, 1, 300, nullptr);
    desk.ThenAdvance(1000).Then([&] { EXPECT_EQ(desk.Now(), start + 1000); });
    EXPECT_TRUE(desk.RunLoop().scriptEnded);
    // The step of 1000 holds three intervals of 300; the fourth would fall at 1200. Had the clock
    // gone straight to the end, the handler would have read start + 1000.
    std::vector<DWORD> want = {start + 300, start + 600, start + 900};
    EXPECT_EQ(ticks, want);
}

TEST_F(UserMessages, PaintingBookkeeping) {
    HWND w = probe::Make(0, 0, 40, 30);
    desk.Pump();
    RECT u;
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    RECT a{2, 3, 10, 12}, b{20, 5, 25, 8};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    // The update rectangle is the box around both areas: left 2 from a, right 25 from b, bottom 12
    // from a.
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u.left, 2);
    EXPECT_EQ(u.right, 25);
    EXPECT_EQ(u.bottom, 12);
    probe::Clear();
    UpdateWindow(w); // WM_PAINT at once, not through the queue
    EXPECT_EQ(probe::Of(WM_PAINT).size(), 1u);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    // Nothing is left to paint after the first call, so this one sends no message and the count
    // stays at 1.
    UpdateWindow(w);
    EXPECT_EQ(probe::Of(WM_PAINT).size(), 1u);
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    // A hidden window is not painted.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(UserMessages, WindowLongsWordsTextAndClassWords) {
    WNDCLASS wc{};
    wc.lpfnWndProc = probe::Proc;
    wc.lpszClassName = "Extra";
    wc.cbWndExtra = 8;
    wc.hbrBackground = 3;
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc)); // twice
    HWND w = CreateWindow("extra", "Title", WS_POPUP | WS_BORDER, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    // Eight extra bytes hold longs at offsets 0 and 4. The call returns the previous value, which
    // is 0 as the extra bytes start out cleared.
    EXPECT_EQ(SetWindowLong(w, 4, 0x12345678), 0);
    EXPECT_EQ(GetWindowLong(w, 4), 0x12345678);
    // A long at offset 6 would need bytes 6 to 9, but only 0 to 7 exist.
    EXPECT_EQ(GetWindowLong(w, 6), 0); // past the extra bytes
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE), (LONG)(WS_POPUP | WS_BORDER));
    char buf[16];
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Title");
    // The size includes the terminator, so 3 leaves room for two characters, and the return value
    // counts only those.
    EXPECT_EQ(GetWindowText(w, buf, 3), 2);
    EXPECT_STREQ(buf, "Ti");
    SetWindowText(w, "New");
    EXPECT_EQ(GetWindowTextLength(w), 3);
    EXPECT_EQ(SetClassWord(w, GCW_HBRBACKGROUND, 6), 3);
    EXPECT_EQ(GetClassWord(w, GCW_HBRBACKGROUND), 6);
    // Class names match without regard to case, while GetClassName gives back the spelling used at
    // registration.
    EXPECT_EQ(FindWindow("EXTRA", nullptr), w);
    EXPECT_EQ(FindWindow("Extra", "New"), w);
    EXPECT_EQ(FindWindow("Extra", "Other"), 0);
    EXPECT_EQ(GetClassName(w, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Extra");
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: FALSE here, TRUE on the way back.
    EXPECT_TRUE(EnableWindow(w, FALSE) == FALSE);
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE));
}

TEST_F(UserMessages, ZOrderHonoursTopmost) {
    HWND a = probe::Make(0, 0, 10, 10);
    HWND b = probe::Make(0, 0, 10, 10);
    HWND c = probe::Make(0, 0, 10, 10);
    // New windows go on top, so the order starts as c, b, a.
    EXPECT_EQ(GetTopWindow(0), c);
    // The flags keep position, size and activation as they are, so only the order changes, to a,
    // c, b.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(0), a);
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOP puts a normal window at the top of the normal ones, still under topmost.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(0), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order is now a, c, b again, with b last.
    EXPECT_EQ(GetWindow(c, GW_HWNDLAST), b);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the topmost group puts a at the top of the normal windows, and with no topmost
    // window remaining that is the top of all.
    EXPECT_EQ(GetTopWindow(0), a);
}

TEST_F(UserMessages, MoveWindowSendsMoveAndSize) {
    HWND w = probe::Make(0, 0, 10, 10);
    probe::Clear();
    MoveWindow(w, 30, 40, 50, 60, TRUE);
    // The count covers all four messages, but only the first two have their places checked; the
    // size and the move are checked by value.
    auto seq = probe::Only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].second, WM_WINDOWPOSCHANGING);
    EXPECT_EQ(seq[1].second, WM_WINDOWPOSCHANGED);
    EXPECT_EQ(LOWORD(probe::Of(WM_MOVE).back().lParam), 30);
    EXPECT_EQ(HIWORD(probe::Of(WM_SIZE).back().lParam), 60);
    probe::Clear();
    // SWP_NOSIZE makes the zero width and height ignored, so only x changes, from 30 to 31, and
    // WM_SIZE must not be sent.
    SetWindowPos(w, 0, 31, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(probe::Of(WM_SIZE).size(), 0u);
    EXPECT_EQ(probe::Of(WM_MOVE).size(), 1u);
}

} // namespace

namespace {

TEST_F(UserMessages, ShownWindowsGetTheirFrameAndBackgroundPainted) {
    HWND w = probe::Make(10, 10, 40, 30, WS_POPUP | WS_BORDER | WS_VISIBLE);
    desk.Pump();
    auto seq = probe::Only({WM_NCPAINT, WM_PAINT, WM_ERASEBKGND});
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0].second, WM_NCPAINT);
    EXPECT_EQ(seq[1].second, WM_PAINT);
    EXPECT_EQ(seq[2].second, WM_ERASEBKGND); // from BeginPaint inside DefWindowProc's WM_PAINT
    win16::Surface* s = win16::user::WindowSurface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->width, 40);
    // The probe class sets its background to COLOR_WINDOW + 1, the form in which a class names a
    // system colour instead of a brush.
    COLORREF want = GetSysColor(COLOR_WINDOW);
    // A pixel near the middle of the 40 by 30 window, well away from the border, so it shows the
    // background.
    uint32_t px = s->Row(15)[20];
    // COLORREF keeps red in the low byte and the surface keeps blue there, so the bytes are
    // swapped before comparing: RGB(1, 2, 3) becomes 0x010203. The mask drops the surface's top
    // byte.
    EXPECT_EQ(px & 0xFFFFFF,
              (uint32_t)((GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want)));
    // Changing the class brush and repainting shows the new colour.
    SetClassWord(w, GCW_HBRBACKGROUND, COLOR_ACTIVECAPTION + 1);
    // TRUE asks for the background to be erased; without it the repaint would not apply the new
    // brush.
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    COLORREF cap = GetSysColor(COLOR_ACTIVECAPTION);
    px = s->Row(15)[20];
    EXPECT_EQ(px & 0xFFFFFF,
              (uint32_t)((GetRValue(cap) << 16) | (GetGValue(cap) << 8) | GetBValue(cap)));
}

} // namespace
