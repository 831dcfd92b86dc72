// The popup as the user meets it: drags, keys, the paint states and their colours, the
// timer and the recovery of a popup moved off the screen.
#include "app_session.h"
#include "testing/desktop_dialogs.h"
#include "user/window_internal.h"

#include "app/commands.h"
#include "app/geometry.h"
#include "app/paint.h"
#include "app/popup.h"
#include "desktop/focus.h"
#include "dialogs/dialog_state.h"
#include "store/settings.h"

using win16::testing::Desktop;
using win16::testing::ForeignId;
using win16::testing::kAlt;
using win16::testing::Mods;

TEST_F(AppSession, ShiftControlDragMovesThePopupAPlainDragOnlyLightsIt) {
    Desktop& desk = Start();
    RECT before{};
    desk.Then([&] {
            ForeignId other = desk.OpenOther("Editor");
            (void)other;
        })
        .Then([&] {
            EXPECT_EQ(PaintState, PAINT_NORMAL_FILLED);
            before = WindowRect(Popup);
            desk.Drag(before.left + 10, before.top + 8, before.left + 110, before.top + 208);
        })
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, before.left);
            EXPECT_EQ(r.top, before.top);
            EXPECT_EQ(PaintState, PAINT_ACTIVE_FILLED);
        })
        .ThenAdvance(1000) // not a double click
        .Then([&] {
            desk.Drag(before.left + 10, before.top + 8, before.left + 110, before.top + 208,
                      Mods{true, true, false});
        })
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, before.left + 100);
            EXPECT_EQ(r.top, before.top + 200);
            EXPECT_EQ(PopupRect.left, r.left);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ThePointerOverThePopupShowsTheProgramsCursor) {
    Desktop& desk = Start();
    desk.Then([&] {
            RECT r = WindowRect(Popup);
            desk.MoveMouse(r.left + 5, r.top + 5);
        })
        .Then([&] {
            using Shape = win16::display::Driver::Cursor;
            EXPECT_EQ(desk.Driver().CursorShape(), Shape::Program);
            auto picture = desk.Driver().ProgramCursor(); // the arrow with its "C"
            EXPECT_EQ(picture.width, 32);
            EXPECT_EQ(picture.height, 32);
            EXPECT_EQ(picture.hotX, 0);
            EXPECT_EQ(picture.hotY, 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, KeysOnThePopup) {
    Desktop& desk = Start();
    ForeignId editor = 0;
    auto backToPopup = [&] { desk.ClickClient(Popup, 4, 4); };
    auto expectEditorActive = [&] { EXPECT_EQ(desk.ActiveOther(), editor); };
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then(backToPopup)
        .Then([&] {
            EXPECT_EQ(desk.ActiveOther(), 0u);
            desk.Key('A'); // a letter does nothing
        })
        .Then([&] {
            EXPECT_EQ(desk.ActiveOther(), 0u);
            EXPECT_EQ(GetActiveWindow(), Popup);
            desk.Key(VK_ESCAPE);
        })
        .Then(expectEditorActive)
        .Then(backToPopup)
        .Then([&] { desk.Key(VK_UP); })
        .Then(expectEditorActive)
        .Then(backToPopup)
        .Then([&] { desk.Key(VK_DOWN); })
        .Then(expectEditorActive)
        .Then(backToPopup)
        // Enter opens the dialog; its Close hands the focus back.
        .Then([&] { desk.Key(VK_RETURN); })
        .Then([&] {
            ASSERT_NE(StackDialog, 0);
            EXPECT_EQ(GetActiveWindow(), StackDialog);
            EXPECT_TRUE(win16::testing::MessageBoxesShown().empty());
            RECT close;
            GetWindowRect(GetDlgItem(StackDialog, CMD_CLOSE_DIALOG), &close);
            desk.Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        })
        .Then([&] {
            EXPECT_EQ(StackDialog, 0);
            expectEditorActive();
        })
        .Then([&] {
            // The editor closes: Esc activates nothing and forgets it.
            desk.CloseOther(editor);
        })
        .Then(backToPopup)
        .Then([&] { desk.Key(VK_ESCAPE); })
        .Then([&] {
            EXPECT_EQ(FocusReturnWindow, 0);
            EXPECT_EQ(GetActiveWindow(), Popup);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Esc and Enter in the popup's system menu are the menu's own: Esc closes the menu and
// the focus stays on the popup; Enter on "Move" starts the move by keys.
TEST_F(AppSession, SystemMenuKeysStayInTheMenu) {
    Desktop& desk = Start();
    ForeignId editor = 0;
    RECT before{};
    desk.Then([&] { editor = desk.OpenOther("Editor"); })
        .Then([&] { desk.ClickClient(Popup, 4, 4); })
        .Then([&] { desk.Key(VK_SPACE, kAlt); })
        .Then([&] { desk.Key(VK_ESCAPE); })
        .Then([&] {
            EXPECT_EQ(desk.ActiveOther(), 0u);
            EXPECT_EQ(GetFocus(), Popup);
            before = WindowRect(Popup);
            desk.Key(VK_SPACE, kAlt);
        })
        .Then([&] {
            desk.Key(VK_DOWN); // "&Restore", greyed
            desk.Key(VK_DOWN); // "&Move"
            desk.Key(VK_RETURN);
        })
        .Then([&] { desk.Key(VK_RIGHT); })
        .Then([&] { desk.Key(VK_RETURN); })
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, before.left + 8);
            EXPECT_EQ(r.top, before.top);
            EXPECT_EQ(GetLastActivePopup(Popup), Popup); // no dialog was opened
            EXPECT_TRUE(win16::testing::MessageBoxesShown().empty());
            EXPECT_EQ(GetFocus(), Popup);
            (void)editor;
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Started from another program's window, the popup has the focus at once, and Esc hands
// it back there, as if the user had clicked the popup from that window.
TEST_F(AppSession, RightAfterTheStartEscGoesBackToTheWindowActiveBefore) {
    Desktop& desk = Start();
    ForeignId editor = desk.OpenOtherActiveAtStart("Editor");
    desk.Then([&] {
            EXPECT_EQ(GetFocus(), Popup);
            EXPECT_EQ(FocusReturnWindow, desk.WindowOf(editor));
            desk.Key(VK_ESCAPE);
        })
        .Then([&] { EXPECT_EQ(desk.ActiveOther(), editor); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, PaintStatesAndTheirColours) {
    WriteHomeFile("ZELVANES.INI", "[Zelvanes]\r\nPixelUpDown=0\r\n");
    Desktop& desk = Start();
    ForeignId editor = 0;
    int textRow = -1;
    desk.Then([&] {
            // Active after start: caption colours.
            EXPECT_EQ(PaintState, PAINT_ACTIVE_FILLED);
            EXPECT_EQ(ClientPixel(Popup, 0, 0), GetSysColor(COLOR_ACTIVECAPTION));
            textRow = FirstRowWithColour(Popup, GetSysColor(COLOR_CAPTIONTEXT));
            EXPECT_GE(textRow, 0);
            editor = desk.OpenOther("Editor");
        })
        .Then([&] {
            EXPECT_EQ(PaintState, PAINT_NORMAL_FILLED);
            EXPECT_EQ(ClientPixel(Popup, 0, 0), GetSysColor(COLOR_BTNFACE));
            EXPECT_EQ(FirstRowWithColour(Popup, GetSysColor(COLOR_BTNTEXT)), textRow);
            // A paint while another program is active stays normal whatever the state.
            SendMessage(Popup, WM_COMMAND, CMD_SET_POPUP_STATE, PAINT_ACTIVE);
        })
        .Then([&] {
            EXPECT_EQ(PaintState, PAINT_NORMAL_FILLED);
            EXPECT_EQ(ClientPixel(Popup, 0, 0), GetSysColor(COLOR_BTNFACE));
            // The text moves down with the first PixelUpDown value.
            WritePrivateProfileString("Zelvanes", "PixelUpDown", "3", SettingsPath);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_SETTINGS, 0);
        })
        .Then([&] {
            EXPECT_EQ(Settings.PixelUpDown[0], 3);
            EXPECT_EQ(FirstRowWithColour(Popup, GetSysColor(COLOR_BTNTEXT)), textRow + 3);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, TimerSkipsThreeTicksThenBringsAHiddenPopupBack) {
    Desktop& desk = Start();
    desk.Then([&] { EXPECT_EQ(TimerState, 1); })
        .ThenAdvance(5000)
        .Then([&] {
            EXPECT_EQ(TimerState, 2);
            ShowWindow(Popup, SW_HIDE); // as a virtual desktop switch would
        })
        .ThenAdvance(10000)
        .Then([&] {
            EXPECT_EQ(TimerState, 4);
            EXPECT_FALSE(IsWindowVisible(Popup));
        })
        .ThenAdvance(5000)
        .Then([&] {
            EXPECT_TRUE(IsWindowVisible(Popup));
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, 320);
            EXPECT_EQ(r.top, 0);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// A virtual desktop switch hides the popup and the box it owns; the timer's next checking
// tick brings both back, the box with its corner on the popup's.
TEST_F(AppSession, TimerBringsABoxAnotherProgramHidBackAtThePopup) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    HWND box = 0;
    desk.ThenAdvance(15000)
        .Then([&] {
            EXPECT_EQ(TimerState, 4);
            desk.SetClipboard("Hello");
        })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            box = win16::testing::OpenMessageBox().hwnd;
            ASSERT_NE(box, 0);
            desk.OpenOther("Editor");
            desk.HideOurs(Popup);
            desk.HideOurs(box);
        })
        .Then([&] {
            EXPECT_FALSE(IsWindowVisible(box));
            EXPECT_EQ(GetLastActivePopup(Popup), box);
        })
        .ThenAdvance(5000)
        .Then([&] {
            EXPECT_TRUE(IsWindowVisible(Popup));
            ASSERT_TRUE(IsWindowVisible(box));
            RECT r = WindowRect(box);
            EXPECT_EQ(r.left, PopupRect.left);
            EXPECT_EQ(r.top, PopupRect.top);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// Asked to open the dialog while a box that another program hid is open, the program
// brings that box forward and opens nothing else.
TEST_F(AppSession, OpenDialogBringsABoxAnotherProgramHidForward) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    HWND box = 0;
    desk.Then([&] { desk.SetClipboard("Hello"); })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            box = win16::testing::OpenMessageBox().hwnd;
            ASSERT_NE(box, 0);
            desk.OpenOther("Editor");
            desk.HideOurs(box);
        })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_OPEN_DIALOG, 0); })
        .Then([&] {
            EXPECT_EQ(win16::testing::MessageBoxesShown().size(), 1u);
            EXPECT_EQ(win16::testing::OpenMessageBoxCount(), 1);
            EXPECT_TRUE(IsWindowVisible(box));
            EXPECT_EQ(GetActiveWindow(), box);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, PopupMovedWhollyOffTheScreenComesBackAtOnce) {
    Desktop& desk = Start();
    desk.Then([&] { MoveWindow(Popup, 100, 200, PopupWidth, PopupHeight, TRUE); })
        .Then([&] {
            EXPECT_EQ(PopupRect.left, 100);
            MoveWindow(Popup, -500, 900, PopupWidth, PopupHeight, TRUE);
        })
        .Then([&] {
            RECT r = WindowRect(Popup);
            EXPECT_EQ(r.left, 100);
            EXPECT_EQ(r.top, 200);
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// No window of the program has a sizing border, so no window manager may resize or
// maximize one; the popup, a small gadget, stays out of the taskbar and the pager.
TEST_F(AppSession, NoWindowCanBeResizedAndThePopupStaysOutOfTheTaskbar) {
    Desktop& desk = Start();
    win16::testing::KeepMessageBoxesOpen(true);
    auto params = [&](HWND hwnd) {
        return desk.Driver().Ours(win16::user::WindowSurfaceId(hwnd))->params;
    };
    desk.Then([&] {
            EXPECT_TRUE(params(Popup).fixedSize);
            EXPECT_TRUE(params(Popup).gadget);
            desk.SetClipboard("Hello");
        })
        .Then([&] { desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_COUNT_CHARS, 0); })
        .Then([&] {
            HWND box = win16::testing::OpenMessageBox().hwnd;
            ASSERT_NE(box, 0);
            EXPECT_TRUE(params(box).fixedSize);
            EXPECT_FALSE(params(box).gadget);
            EXPECT_TRUE(win16::testing::AnswerMessageBox(IDOK));
        });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

// "Avoid virtual desktops" puts the popup on every workspace; a reread of the settings
// and the rebuild that applies the configuration follow the option.
TEST_F(AppSession, AvoidVirtualDesktopsPutsThePopupOnEveryDesktop) {
    Desktop& desk = Start();
    auto everyDesktop = [&] {
        return desk.Driver().Ours(win16::user::WindowSurfaceId(Popup))->everyDesktop;
    };
    desk.Then([&] {
            EXPECT_TRUE(everyDesktop());
            WritePrivateProfileString("Zelbrim", "ClipStartup", "500,0,1010100000", SettingsPath);
            desk.PostFromOther(POPUP_CLASS, WM_COMMAND, CMD_RELOAD_SETTINGS, 0);
        })
        .Then([&] {
            EXPECT_EQ(Settings.avoidVirtualDesktops, 0);
            EXPECT_FALSE(everyDesktop());
            // Switched on again in the configuration, it applies with the rebuild.
            Settings.avoidVirtualDesktops = 1;
            PostMessage(Popup, WM_COMMAND, CMD_REBUILD, 0);
        })
        .Then([&] { EXPECT_TRUE(everyDesktop()); });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

TEST_F(AppSession, ShowPopupFollowsTheKeepOnTopOption) {
    Desktop& desk = Start();
    desk.Then([&] {
        EXPECT_TRUE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
        Settings.keepOnTop = 0;
        SendMessage(Popup, WM_COMMAND, CMD_SHOW_POPUP, 0);
        EXPECT_FALSE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(IsWindowVisible(Popup));
        Settings.keepOnTop = 1;
        SendMessage(Popup, WM_COMMAND, CMD_SHOW_POPUP, 0);
        EXPECT_TRUE(GetWindowLong(Popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}
