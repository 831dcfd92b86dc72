/*
 * Drives button, list box, static and dialog windows through a simulated desktop and checks their
 * state and the commands their parent receives. Desktop supplies the mouse and keyboard input,
 * MakeParent the window that owns the controls, and Commands() the shared record of notifications,
 * which tests clear before the part they want to measure. Control state is then read back with the
 * ordinary button and list box messages.
 */
#include "controls_fixture.h"
#include "testing/desktop.h"

#include <gtest/gtest.h>

using namespace controls_test;
using namespace win16::testing;

namespace {

HWND MakeButton(HWND parent, const char* text, DWORD style, int id, int y) {
    // For a child window the menu argument carries the control's id, which the parent gets back in
    // its commands.
    return CreateWindow("BUTTON", text, WS_CHILD | WS_VISIBLE | style, 10, y, 120, 20, parent,
                        static_cast<HMENU>(id), 0, nullptr);
}

void ClickIt(Desktop& desk, HWND b) {
    desk.ClickClient(b, 5, 5);
}

} // namespace

TEST(Button, ChecksAndClicksByKind) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND push = MakeButton(parent, "&Push", BS_PUSHBUTTON, 10, 0);
    HWND check = MakeButton(parent, "&Check", BS_AUTOCHECKBOX, 11, 20);
    HWND manual = MakeButton(parent, "&Manual", BS_CHECKBOX, 12, 40);
    HWND three = MakeButton(parent, "&Three", BS_AUTO3STATE, 13, 60);
    // WS_GROUP starts a radio group that runs until the next control with that style. The first
    // three radio buttons form one group and the fourth begins another.
    HWND r1 = MakeButton(parent, "&1", BS_AUTORADIOBUTTON | WS_GROUP, 14, 80);
    HWND r2 = MakeButton(parent, "&2", BS_AUTORADIOBUTTON, 15, 100);
    HWND r3 = MakeButton(parent, "&3", BS_AUTORADIOBUTTON, 16, 120);
    HWND other = MakeButton(parent, "&4", BS_AUTORADIOBUTTON | WS_GROUP, 17, 140);
    HWND group = MakeButton(parent, "Group", BS_GROUPBOX, 18, 160);
    // Checked beforehand to show that choosing a button in the first group does not clear the
    // second. The record is emptied afterwards so that it holds only the clicks.
    SendMessage(other, BM_SETCHECK, 1, 0);
    Commands().clear();

    ClickIt(desk, push);
    ClickIt(desk, check);
    ClickIt(desk, manual); // no automatic check
    // Two clicks take a three-state button from 0 through 1 to 2, the undetermined state.
    ClickIt(desk, three);
    ClickIt(desk, three);
    ClickIt(desk, r2);
    // Choosing the third button clears the second, which was checked by the click just before.
    ClickIt(desk, r3);
    ClickIt(desk, group); // a group box does nothing
    struct Row {
        HWND b;
        UINT check;
    } rows[] = {{push, 0}, {check, 1}, {manual, 0}, {three, 2},
                {r1, 0},   {r2, 0},    {r3, 1},     {other, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(SendMessage(r.b, BM_GETCHECK, 0, 0), (LRESULT)r.check) << GetDlgCtrlID(r.b);
    std::vector<Command> want = {{10, BN_CLICKED, push},   {11, BN_CLICKED, check},
                                 {12, BN_CLICKED, manual}, {13, BN_CLICKED, three},
                                 {13, BN_CLICKED, three},  {15, BN_CLICKED, r2},
                                 {16, BN_CLICKED, r3}};
    EXPECT_EQ(Commands(), want);

    // Space on the focused button clicks it when released; a release off the button
    // after a press on it does not.
    Commands().clear();
    SetFocus(check);
    // The box was checked by the earlier click, so this one turns it off.
    desk.Key(VK_SPACE);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
    RECT r;
    GetWindowRect(push, &r);
    // The release lands 30 pixels below the push button, over the button with id 12. That one
    // reports nothing either, because the press did not start on it.
    desk.Drag(r.left + 5, r.top + 5, r.left + 5, r.bottom + 30);
    std::vector<Command> space = {{11, BN_CLICKED, check}};
    EXPECT_EQ(Commands(), space);

    // Messages: a push button takes no check; BM_SETSTATE shows it pressed; BM_GETSTATE
    // adds the focus bit; BM_SETSTYLE makes a default button.
    SendMessage(push, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    SendMessage(push, BM_SETSTATE, 1, 0);
    SetFocus(push);
    // 4 is the pressed bit and 8 the focus bit; the two low bits would hold a check, which a push
    // button does not have.
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), 4 | 8);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(r1, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

namespace {
int BrokenEntry(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND owner = GetActiveWindow();
    // The active window becomes the dialog's owner, so the test has to activate one before it runs
    // this entry function.
    return DialogBox(instance, "BROKEN", owner,
                     [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
}
} // namespace

TEST(Dialog, AControlThatCannotBeMadeGivesMinusOne) {
    Desktop desk;
    HWND owner = MakeParent();
    SetActiveWindow(owner);
    RunResult r = desk.Run(BrokenEntry);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.exitCode, -1);
    // A modal dialog disables its owner while it is up. A dialog that could not be created must
    // leave the owner usable.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST(ListBox, RedrawOffHoldsThePaintUntilTurnedOn) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 80,
                             parent, static_cast<HMENU>(5), 0, nullptr);
    // Lets the list do its first paint; otherwise the update region would still be pending and the
    // checks below would prove nothing.
    desk.Pump();
    RECT u;
    EXPECT_FALSE(GetUpdateRect(list, &u, FALSE));
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    // The contents have changed three times by now, but no area has been marked for painting.
    EXPECT_FALSE(GetUpdateRect(list, &u, FALSE));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on marks the list for painting, so the changes made meanwhile become visible.
    EXPECT_TRUE(GetUpdateRect(list, &u, FALSE));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
}

// A static control lets the mouse through: a frame drawn around buttons made after it,
// and a label over its parent, leave the buttons clickable and the parent's clicks its own.
TEST(Button, ClicksReachButtonsBeneathAStaticFrame) {
    Desktop desk;
    HWND parent = MakeParent();
    // The frame covers the area from 0,0 to 200,100 and so encloses both the check box at y 30 and
    // the label at y 70.
    CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 0, 0, 200, 100, parent,
                 static_cast<HMENU>(20), 0, nullptr);
    HWND check = MakeButton(parent, "&Check", BS_AUTOCHECKBOX, 21, 30);
    HWND label = CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE, 10, 70, 120, 20, parent,
                              static_cast<HMENU>(22), 0, nullptr);
    Commands().clear();
    ClickIt(desk, check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Commands(), (std::vector<Command>{{21, BN_CLICKED, check}}));
    ClickIt(desk, label);
    // Still the one command from the check box: the click on the label produced none.
    EXPECT_EQ(Commands().size(), 1u);
    // A disabled button beneath the frame hands the click to the parent.
    EnableWindow(check, FALSE);
    ClickIt(desk, check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Commands().size(), 1u);
}
