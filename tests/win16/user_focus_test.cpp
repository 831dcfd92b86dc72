// Input, activation and focus with windows of ours and of other programs; dragging by
// HTCAPTION; second copy and end of session.
#include "user_probe.h"

#include "user/window_internal.h"

#include <gtest/gtest.h>

using win16::testing::Desktop;
using win16::testing::Mods;

namespace {

struct UserFocus : ::testing::Test {
    Desktop desk;
    void SetUp() override { probe::Reset(); }
};

const std::initializer_list<UINT> kActivation = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                                 WM_SETFOCUS, WM_KILLFOCUS};

TEST_F(UserFocus, ActivationSequenceBetweenOurWindowsAndAnotherProgram) {
    auto editor = desk.OpenOther("Editor", "notes.txt");
    HWND editorHwnd = desk.WindowOf(editor);
    probe::Clear();
    HWND popup = probe::Make(10, 10, 40, 20); // WS_VISIBLE: shown and activated
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetFocus(), popup);
    using P = std::pair<HWND, UINT>;
    std::vector<P> want = {P{popup, WM_ACTIVATEAPP}, P{popup, WM_NCACTIVATE}, P{popup, WM_ACTIVATE},
                           P{popup, WM_SETFOCUS}};
    EXPECT_EQ(probe::Only(kActivation), want);
    auto act = probe::Of(WM_ACTIVATE).back();
    EXPECT_EQ(act.wParam, WA_ACTIVE);
    EXPECT_EQ(LOWORD(act.lParam), editorHwnd); // the other program's window, as an HWND

    // A dialog owned by the popup takes over: the popup hears first, then the dialog.
    probe::Clear();
    HWND dialog =
        CreateWindow("Probe", "dlg", WS_POPUP | WS_VISIBLE, 100, 100, 60, 40, popup, 0, 0, nullptr);
    want = {P{popup, WM_NCACTIVATE}, P{popup, WM_ACTIVATE},  P{dialog, WM_NCACTIVATE},
            P{dialog, WM_ACTIVATE},  P{popup, WM_KILLFOCUS}, P{dialog, WM_SETFOCUS}};
    EXPECT_EQ(probe::Only(kActivation), want);
    EXPECT_EQ(LOWORD(probe::Of(WM_ACTIVATE)[0].lParam), dialog);
    EXPECT_EQ(LOWORD(probe::Of(WM_ACTIVATE)[1].lParam), popup);
    EXPECT_EQ(probe::Of(WM_KILLFOCUS)[0].wParam, dialog);
    EXPECT_EQ(GetLastActivePopup(popup), dialog);

    // The user clicks into the other program: our active window and the app let go.
    probe::Clear();
    desk.ActivateOther(editor);
    want = {P{dialog, WM_NCACTIVATE}, P{dialog, WM_ACTIVATE}, P{dialog, WM_ACTIVATEAPP},
            P{popup, WM_ACTIVATEAPP}, P{dialog, WM_KILLFOCUS}};
    auto got = probe::Only(kActivation);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ(got[1], want[1]);
    EXPECT_EQ(got[4], want[4]);
    for (auto& e : probe::Of(WM_ACTIVATEAPP))
        EXPECT_EQ(e.wParam, FALSE);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);

    // Clicking the popup again: WA_CLICKACTIVE, the editor as the other window.
    probe::Clear();
    desk.Click(20, 15);
    auto a = probe::Of(WM_ACTIVATE);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].hwnd, popup);
    EXPECT_EQ(a[0].wParam, WA_CLICKACTIVE);
    EXPECT_EQ(LOWORD(a[0].lParam), editorHwnd);
    EXPECT_EQ(probe::Of(WM_ACTIVATEAPP).size(), 2u);
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(GetLastActivePopup(popup), popup);
}

TEST_F(UserFocus, LastActivePopupFollowsOwnedWindows) {
    HWND popup = probe::Make(0, 0, 30, 30);
    EXPECT_EQ(GetLastActivePopup(popup), popup);
    HWND dlg =
        CreateWindow("Probe", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, popup, 0, 0, nullptr);
    HWND sub = CreateWindow("Probe", "", WS_POPUP | WS_VISIBLE, 60, 60, 40, 40, dlg, 0, 0, nullptr);
    EXPECT_EQ(GetLastActivePopup(popup), sub);
    EXPECT_EQ(GetLastActivePopup(dlg), sub);
    DestroyWindow(sub);
    EXPECT_EQ(GetLastActivePopup(popup), dlg);
    SetActiveWindow(popup);
    EXPECT_EQ(GetLastActivePopup(popup), popup);
    SetActiveWindow(dlg);
    EXPECT_EQ(GetLastActivePopup(popup), dlg);
    ShowWindow(dlg, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(popup), popup);
    EXPECT_EQ(GetActiveWindow(), popup); // hiding the active window activates its owner
    ShowWindow(dlg, SW_SHOW);
    DestroyWindow(popup); // takes the owned dialog with it
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(UserFocus, LastActivePopupIsFoundWhenAnotherProgramHidIt) {
    HWND popup = probe::Make(0, 0, 30, 30);
    HWND box =
        CreateWindow("Probe", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, popup, 0, 0, nullptr);
    EnableWindow(popup, FALSE); // as a modal box does
    auto editor = desk.OpenOther("Editor");
    desk.HideOurs(box); // a virtual desktop switch
    EXPECT_FALSE(IsWindowVisible(box));
    EXPECT_EQ(GetLastActivePopup(popup), box);

    // Bringing the disabled owner forward brings the box back with it.
    SwitchToThisWindow(popup, FALSE);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetActiveWindow(), box);

    // So does a click on the owner.
    desk.ActivateOther(editor);
    desk.HideOurs(box);
    desk.Click(10, 10);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetActiveWindow(), box);
}

TEST_F(UserFocus, MouseMessagesCarryClientPointsKeysAndDoubleClicks) {
    probe::Make(100, 100, 50, 50);
    probe::Register("NoDbl", 0);
    HWND plain = probe::Make(200, 100, 50, 50, WS_POPUP | WS_VISIBLE, 0, "NoDbl");
    desk.Click(110, 120, Mods{true, false, false});
    auto down = probe::Of(WM_LBUTTONDOWN).back();
    EXPECT_EQ(LOWORD(down.lParam), 10);
    EXPECT_EQ(HIWORD(down.lParam), 20);
    EXPECT_EQ(down.wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(probe::Of(WM_LBUTTONUP).back().wParam, MK_SHIFT);
    probe::Clear();
    desk.DoubleClick(110, 120);
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(probe::Of(WM_LBUTTONDBLCLK).size(), 1u);
    desk.DoubleClick(120, 120, {}, win16::testing::Button::Right);
    EXPECT_EQ(probe::Of(WM_RBUTTONDBLCLK).size(), 1u);
    probe::Clear();
    desk.DoubleClick(210, 110); // no CS_DBLCLKS: two plain clicks
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_EQ(probe::Of(WM_LBUTTONDBLCLK).size(), 0u);
    // Two separate clicks are never a double click.
    probe::Clear();
    desk.Click(110, 120);
    desk.Click(110, 120);
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 2u);
    // A disabled window gets no input; a disabled child's parent gets the click.
    HWND child = probe::Make(10, 10, 20, 20, WS_CHILD | WS_VISIBLE | WS_DISABLED, plain);
    probe::Clear();
    desk.Click(215, 115);
    ASSERT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN)[0].hwnd, plain);
    EXPECT_NE(probe::Of(WM_LBUTTONDOWN)[0].hwnd, child);
    EnableWindow(plain, FALSE);
    probe::Clear();
    desk.Click(210, 110);
    EXPECT_TRUE(probe::Of(WM_LBUTTONDOWN).empty());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 210);
    EXPECT_EQ(p.y, 110);
}

TEST_F(UserFocus, CaptureKeepsTheMouseOutsideTheWindow) {
    HWND w = probe::Make(100, 100, 50, 50);
    probe::Handlers()[{w, WM_LBUTTONDOWN}] = [](HWND h, WPARAM, LPARAM, LRESULT*) {
        SetCapture(h);
        return true;
    };
    desk.Press(110, 110);
    EXPECT_EQ(GetCapture(), w);
    desk.MoveMouse(300, 300);
    auto move = probe::Of(WM_MOUSEMOVE).back();
    EXPECT_EQ(move.hwnd, w);
    EXPECT_EQ(static_cast<int16_t>(LOWORD(move.lParam)), 200);
    desk.Release(300, 300);
    EXPECT_EQ(probe::Of(WM_LBUTTONUP).back().hwnd, w);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(UserFocus, KeysGoToTheFocusWithSystemKeysForAlt) {
    HWND w = probe::Make(0, 0, 50, 50);
    HWND child = probe::Make(5, 5, 20, 20, WS_CHILD | WS_VISIBLE, w);
    SetFocus(child);
    EXPECT_EQ(GetFocus(), child);
    desk.Key(VK_RETURN);
    auto down = probe::Of(WM_KEYDOWN);
    ASSERT_FALSE(down.empty());
    EXPECT_EQ(down.back().hwnd, child);
    EXPECT_EQ(down.back().wParam, VK_RETURN);
    ASSERT_EQ(probe::Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(probe::Of(WM_CHAR)[0].wParam, 13);
    probe::Clear();
    desk.Type("aB1");
    std::vector<WPARAM> chars;
    for (auto& e : probe::Of(WM_CHAR))
        chars.push_back(e.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'B', '1'}));
    probe::Clear();
    desk.Key('X', Mods{false, false, true});
    EXPECT_EQ(probe::Of(WM_SYSKEYDOWN).size(), 2u); // Alt itself, then X
    ASSERT_EQ(probe::Of(WM_SYSCHAR).size(), 1u);
    EXPECT_EQ(probe::Of(WM_SYSCHAR)[0].wParam, 'x');
    EXPECT_TRUE(probe::Of(WM_CHAR).empty());
    // GetKeyState while a key is held.
    int shiftDuring = 0;
    probe::Handlers()[{child, WM_KEYDOWN}] = [&](HWND, WPARAM vk, LPARAM, LRESULT*) {
        if (vk == 'Q')
            shiftDuring = GetKeyState(VK_SHIFT);
        return true;
    };
    desk.Key('Q', Mods{true, false, false});
    EXPECT_LT(shiftDuring, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // A disabled focus window gets nothing; focus cannot move to it.
    EnableWindow(child, FALSE);
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(SetFocus(child), 0);
}

// Keys that arrive faster than the program takes them (a press and its release in one
// read of the display): a handler sees the keys as they were when its message was made,
// and nothing stays held once the messages are handled, also when a window that was to
// get some of them is gone.
TEST_F(UserFocus, GetKeyStateTellsTheKeysOfTheMessageBeingHandled) {
    HWND w = probe::Make(0, 0, 50, 50);
    SetFocus(w);
    auto& d = desk.Driver();
    auto all = [&d](std::vector<std::pair<UINT, bool>> keys) {
        d.Queue([&d, keys](win16::display::EventSink&) {
            bool shift = false;
            for (auto [vk, down] : keys) {
                if (vk == VK_SHIFT)
                    shift = down;
                d.SetModifiers(shift, false, false);
                d.KeyEvent(vk, down, "");
            }
        });
    };
    struct Seen {
        int shift = 0, q = 0, asyncQ = 0;
    } seen;
    probe::Handlers()[{w, WM_KEYDOWN}] = [&](HWND, WPARAM vk, LPARAM, LRESULT*) {
        if (vk == 'Q')
            seen = {GetKeyState(VK_SHIFT), GetKeyState('Q'), GetAsyncKeyState('Q')};
        if (vk == VK_ESCAPE)
            DestroyWindow(w);
        return true;
    };
    all({{VK_SHIFT, true}, {'Q', true}, {'Q', false}, {VK_SHIFT, false}});
    desk.Pump();
    EXPECT_LT(seen.shift, 0);
    EXPECT_LT(seen.q, 0);
    EXPECT_GE(seen.asyncQ, 0) << "released by then";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState('Q'), 0);
    all({{VK_ESCAPE, true}, {VK_ESCAPE, false}});
    desk.Pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
}

TEST_F(UserFocus, HtCaptionWithShiftAndControlDragsTheWindow) {
    HWND w = probe::Make(100, 100, 60, 30, WS_POPUP | WS_BORDER | WS_VISIBLE);
    // The popup's rule: inside the client area with Shift and Ctrl held, it is a caption.
    probe::Handlers()[{w, WM_NCHITTEST}] = [](HWND h, WPARAM, LPARAM lp, LRESULT* r) {
        POINT p = MAKEPOINT(lp);
        ScreenToClient(h, &p);
        RECT c;
        GetClientRect(h, &c);
        if (PtInRect(&c, p) && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0) {
            *r = HTCAPTION;
            return true;
        }
        return false;
    };
    struct Case {
        const char* name;
        Mods mods;
        bool moves;
    };
    for (Case c : {Case{"shift+ctrl", {true, true, false}, true},
                   Case{"shift only", {true, false, false}, false}, Case{"no keys", {}, false}}) {
        SCOPED_TRACE(c.name);
        RECT before, after;
        GetWindowRect(w, &before);
        probe::Clear();
        desk.Drag(before.left + 10, before.top + 10, before.left + 50, before.top + 30, c.mods);
        GetWindowRect(w, &after);
        if (c.moves) {
            EXPECT_EQ(after.left, before.left + 40);
            EXPECT_EQ(after.top, before.top + 20);
            EXPECT_TRUE(probe::Of(WM_LBUTTONDOWN).empty());
            EXPECT_FALSE(probe::Of(WM_MOVE).empty());
        } else {
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 1u);
        }
    }
}

TEST_F(UserFocus, OtherProgramsWindowsThroughTheirProxies) {
    auto task = desk.OpenOther("ZelvanesTASKMAN", "Task manager", RECT{0, 300, 100, 400}, false);
    HWND h = FindWindow("ZelvanesTASKMAN", nullptr);
    ASSERT_NE(h, 0);
    EXPECT_EQ(h, desk.WindowOf(task));
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(PostMessage(h, WM_COMMAND, 194, MAKELPARAM(0x5A5A, 0)));
    ASSERT_EQ(desk.PostedTo(task).size(), 1u);
    EXPECT_EQ(desk.PostedTo(task)[0].wParam, 194);
    EXPECT_EQ(desk.PostedTo(task)[0].lParam, 0x5A5Au);
    desk.HideOther(task);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
    desk.ShowOther(task);
    desk.EnableOther(task, false);
    EXPECT_FALSE(IsWindowEnabled(h));
    // Switching to it deactivates us.
    HWND popup = probe::Make(0, 0, 20, 20);
    EXPECT_EQ(GetActiveWindow(), popup);
    SwitchToThisWindow(h, FALSE);
    desk.Pump();
    EXPECT_EQ(desk.ActiveOther(), task);
    EXPECT_EQ(GetActiveWindow(), 0);
    desk.CloseOther(task);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_COMMAND, 194, 0)); // gone: the message is dropped
    EXPECT_EQ(FindWindow("ZelvanesTASKMAN", nullptr), 0);
}

TEST_F(UserFocus, CommandsFromOtherProgramsAreMarkedAndFiltered) {
    HWND popup = probe::Make(0, 0, 20, 20);
    std::vector<std::pair<WPARAM, BOOL>> seen;
    std::vector<LONG> extra;
    probe::Handlers()[{popup, WM_COMMAND}] = [&](HWND, WPARAM wp, LPARAM, LRESULT*) {
        seen.push_back({wp, InSendMessageFromOtherProgram()});
        extra.push_back(GetMessageExtraInfo());
        return true;
    };
    SendMessage(popup, WM_COMMAND, 3, 0);
    PostMessage(popup, WM_COMMAND, 1, 0);
    desk.PostFromOther("Probe", WM_COMMAND, 432, 0x12345678); // not taken yet
    AcceptFromOtherPrograms(popup,
                            [](UINT m, WPARAM wp) -> BOOL { return m == WM_COMMAND && wp != 433; });
    desk.PostFromOther("Probe", WM_COMMAND, 433, 0);
    desk.PostFromOther("Probe", WM_COMMAND, 432, 0x12345678);
    std::vector<std::pair<WPARAM, BOOL>> want = {{3, FALSE}, {1, FALSE}, {432, TRUE}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(extra[1], 0);
    EXPECT_EQ(extra[2], MSGEXTRA_OTHER_PROGRAM);
}

// A tiny program: a second copy finds the first and posts it a command.
HWND g_first;
std::vector<BOOL> g_fromOutside;
LRESULT CALLBACK FirstProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND)
        g_fromOutside.push_back(InSendMessageFromOtherProgram());
    if (m == WM_QUERYENDSESSION)
        return TRUE;
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(h, m, w, l);
}
int PASCAL TinyMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    if (previous) {
        if (HWND first = FindWindow("TinyProgram", nullptr))
            PostMessage(first, WM_COMMAND, 417, 0);
        return 7;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = FirstProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TinyProgram";
    if (!RegisterClass(&wc))
        return 1;
    g_first = CreateWindow("TinyProgram", "tiny", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, 0, 0,
                           instance, nullptr);
    AcceptFromOtherPrograms(g_first, [](UINT m, WPARAM) -> BOOL { return m == WM_COMMAND; });
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}

TEST_F(UserFocus, SecondCopyAndEndOfSession) {
    g_fromOutside.clear();
    int secondCode = -1;
    desk.Then([&] {
            EXPECT_EQ(desk.Driver().ClaimedInstance(), "TinyProgram");
            secondCode = desk.StartSecondCopy(TinyMain);
        })
        .Then([&] {
            EXPECT_EQ(g_fromOutside, std::vector<BOOL>{TRUE});
            probe::Clear();
            desk.EndSession();
        })
        .Then([&] { ADD_FAILURE() << "the session should have ended"; });
    auto r = desk.Run(TinyMain);
    EXPECT_EQ(secondCode, 7);
    EXPECT_TRUE(r.sessionEnded);
    EXPECT_TRUE(IsWindow(g_first)); // not destroyed: the end of the session takes it down
}

TEST_F(UserFocus, ARefusedEndOfSessionGoesOn) {
    HWND a = probe::Make(0, 0, 10, 10);
    HWND b = probe::Make(20, 0, 10, 10);
    probe::Handlers()[{b, WM_QUERYENDSESSION}] = [](HWND, WPARAM, LPARAM, LRESULT* r) {
        *r = FALSE;
        return true;
    };
    desk.EndSession();
    EXPECT_FALSE(desk.SessionEnded());
    auto ends = probe::Of(WM_ENDSESSION);
    ASSERT_FALSE(ends.empty());
    for (auto& e : ends)
        EXPECT_EQ(e.wParam, FALSE);
    EXPECT_TRUE(IsWindow(a));
}

TEST_F(UserFocus, CursorsAndBeeps) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    HCURSOR own = LoadCursor(desk.Instance(), "C");
    EXPECT_NE(arrow, 0);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(own, LoadCursor(desk.Instance(), "C"));
    EXPECT_NE(own, arrow);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(desk.CursorShape(), win16::display::Driver::Cursor::Wait);
    EXPECT_EQ(SetCursor(own), wait);
    EXPECT_EQ(desk.CursorShape(), win16::display::Driver::Cursor::Program);
    // The class cursor shows while the mouse is over the client area.
    WNDCLASS wc{};
    wc.lpfnWndProc = probe::Proc;
    wc.hCursor = own;
    wc.lpszClassName = "WithCursor";
    RegisterClass(&wc);
    probe::Make(300, 300, 40, 40, WS_POPUP | WS_VISIBLE, 0, "WithCursor");
    SetCursor(arrow);
    desk.MoveMouse(310, 310);
    EXPECT_EQ(desk.Cursor(), own);
    MessageBeep(0);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(desk.Beeps(), (std::vector<UINT>{0, MB_ICONHAND}));
}

} // namespace

namespace {

TEST_F(UserFocus, SystemMenuMoveGoesByTheArrowKeys) {
    HWND w = probe::Make(100, 100, 60, 30, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_VISIBLE);
    for (UINT finish : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        SCOPED_TRACE(finish);
        RECT before, after;
        GetWindowRect(w, &before);
        desk.Then([&] { desk.Key(VK_RIGHT); }).Then([&] { desk.Key(VK_DOWN); }).Then([&] {
            desk.Key(finish);
        });
        PostMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
        EXPECT_TRUE(desk.RunLoop().scriptEnded);
        GetWindowRect(w, &after);
        int moved = finish == VK_RETURN ? 8 : 0;
        EXPECT_EQ(after.left, before.left + moved);
        EXPECT_EQ(after.top, before.top + moved);
        EXPECT_EQ(GetCapture(), 0);
    }
}

// Esc and Enter in the system menu are the menu's: no character of theirs reaches the
// window once the menu has closed.
TEST_F(UserFocus, KeysTheSystemMenuTakesNeverReachTheWindow) {
    HWND w = probe::Make(100, 100, 60, 30, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_VISIBLE);
    desk.Then([&] { desk.Key(VK_SPACE, Mods{.alt = true}); })
        .Then([&] { desk.Key(VK_ESCAPE); })
        .Then([&] { desk.Key(VK_SPACE, Mods{.alt = true}); })
        .Then([&] {
            desk.Key(VK_DOWN); // "&Restore", greyed
            desk.Key(VK_DOWN); // "&Move"
            desk.Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_EQ(GetCapture(), w); // the move by keys runs
            desk.Key(VK_RETURN);
        });
    EXPECT_TRUE(desk.RunLoop().scriptEnded);
    for (UINT msg : {UINT(WM_CHAR), UINT(WM_SYSCHAR)})
        for (const probe::Entry& e : probe::Of(msg))
            EXPECT_TRUE(e.wParam != '\r' && e.wParam != 27) << e.wParam;
    auto commands = probe::Of(WM_SYSCOMMAND);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().wParam & 0xFFF0, SC_MOVE);
}

} // namespace

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_menuCalls;
BOOL RecordMenu(HWND, WPARAM wParam, LPARAM lParam) {
    g_menuCalls.push_back({wParam, lParam});
    return TRUE;
}

TEST_F(UserFocus, AltAloneAndAltLettersReachTheSystemMenu) {
    g_menuCalls.clear();
    win16::user::SetSystemMenuHandler(RecordMenu);
    probe::Make(0, 0, 40, 40, WS_POPUP | WS_SYSMENU | WS_BORDER | WS_VISIBLE);
    desk.Key(VK_MENU);
    ASSERT_EQ(g_menuCalls.size(), 1u);
    EXPECT_EQ(g_menuCalls[0].first, SC_KEYMENU);
    EXPECT_EQ(g_menuCalls[0].second, 0);
    desk.Key(VK_SPACE, Mods{false, false, true});
    ASSERT_EQ(g_menuCalls.size(), 2u); // Alt+Space: the menu with ' ', no second "Alt alone"
    EXPECT_EQ(g_menuCalls[1].second, ' ');
    win16::user::SetSystemMenuHandler(nullptr);
}

} // namespace

namespace {

TEST_F(UserFocus, TheCaptionOfACaptionedWindowDragsIt) {
    HWND w = probe::Make(100, 100, 120, 80, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    RECT before, after, client;
    GetWindowRect(w, &before);
    win16::user::ClientRectOnScreen(w, &client);
    int captionY = (before.top + client.top) / 2;
    desk.Drag(before.left + 60, captionY, before.left + 90, captionY + 15);
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top + 15);
    EXPECT_TRUE(probe::Of(WM_LBUTTONDOWN).empty());
}

} // namespace

namespace {

TEST_F(UserFocus, ClicksGoToTheTopWindowAtThePoint) {
    HWND low = probe::Make(100, 100, 100, 100);
    HWND high = probe::Make(150, 150, 100, 100);
    SetWindowPos(low, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    probe::Clear();
    desk.Click(170, 170); // both are there; the topmost one is above
    ASSERT_EQ(probe::Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(probe::Of(WM_LBUTTONDOWN)[0].hwnd, low);
    // Another program's window opened over ours takes the click (and the activation).
    SetWindowPos(low, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    auto other = desk.OpenOther("Editor", "", RECT{160, 160, 400, 400}, false);
    probe::Clear();
    desk.Click(230, 230);
    EXPECT_TRUE(probe::Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(desk.ActiveOther(), other);
    EXPECT_EQ(GetActiveWindow(), 0);
    desk.Click(120, 120); // back to ours, clicked active
    EXPECT_EQ(GetActiveWindow(), low);
    EXPECT_EQ(probe::Of(WM_ACTIVATE).back().wParam, WA_CLICKACTIVE);
    (void)high;
}

} // namespace
