/*
 * Drives real LISTBOX windows with messages, keys and mouse input, then checks the replies and the
 * WM_COMMAND notices that reach the parent. Each test calls MakeParent, which also empties the
 * shared Commands() log, and then creates its own list below that parent. Tests that send input
 * straight to the list need no desktop script; the scroll bar test uses a Desktop, because its
 * clicks are given in screen coordinates. Expected positions are worked out from the item height
 * and client size, so they don't depend on the font.
 */
#include "controls_fixture.h"
#include "testing/desktop.h"

#include <gtest/gtest.h>

using namespace controls_test;

namespace {

// For a child window the menu parameter carries the control id, which is the id that comes back in
// Command. The default 150 is what the notification test expects.
HWND MakeList(HWND parent, DWORD style, int id = 150) {
    return CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | style, 10,
                        10, 120, 80, parent, static_cast<HMENU>(id), 0, nullptr);
}

LPARAM Str(const char* s) {
    return reinterpret_cast<LPARAM>(s);
}

} // namespace

TEST(ListBox, MessagesAndTheirResults) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LBS_NOTIFY);
    ASSERT_NE(list, 0);
    char buf[64];
    struct Step {
        UINT msg;
        int wParam;
        LPARAM lParam;
        LRESULT result;
    } steps[] = {
        {LB_GETCOUNT, 0, 0, 0},
        {LB_GETCURSEL, 0, 0, LB_ERR},
        {LB_ADDSTRING, 0, Str("b"), 0},
        {LB_ADDSTRING, 0, Str("a"), 1}, // unsorted: appended
        {LB_INSERTSTRING, 0, Str("z"), 0},
        {LB_INSERTSTRING, 5, Str("x"), LB_ERR},
        {LB_INSERTSTRING, -1, Str("end"), 3},
        {LB_GETCOUNT, 0, 0, 4},
        {LB_SETCURSEL, 2, 0, 2},
        {LB_GETCURSEL, 0, 0, 2},
        {LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf), 1},
        {LB_GETTEXTLEN, 3, 0, 3},
        {LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buf), LB_ERR},
        {LB_GETTEXTLEN, -1, 0, LB_ERR},
        {LB_DELETESTRING, 0, 0, 3}, // the selection follows its line
        {LB_GETCURSEL, 0, 0, 1},
        {LB_DELETESTRING, 1, 0, 2}, // deleting the selected line clears the selection
        {LB_GETCURSEL, 0, 0, LB_ERR},
        {LB_DELETESTRING, 7, 0, LB_ERR},
        {LB_SETCURSEL, 7, 0, LB_ERR},
        {LB_SETCURSEL, 1, 0, 1},
        {LB_SETCURSEL, -1, 0, LB_ERR}, // -1 clears
        {LB_GETCURSEL, 0, 0, LB_ERR},
        {LB_GETTOPINDEX, 0, 0, 0},
        {LB_SETTOPINDEX, 9, 0, LB_ERR},
        {LB_RESETCONTENT, 0, 0, 0},
        {LB_GETCOUNT, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "message " << s.msg << " wParam " << s.wParam);
        // A failing step does not stop the loop, so the trace above is what tells which message
        // gave the wrong answer.
        EXPECT_EQ(SendMessage(list, s.msg, static_cast<WPARAM>(s.wParam), s.lParam), s.result);
    }
    // Changes made by messages are not notified; only the user's are.
    EXPECT_TRUE(Commands().empty());
}

TEST(ListBox, SortedOrderIgnoresCaseAndKeepsArrivalOfEquals) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LBS_SORT);
    const char* in[] = {"banana", "Apple", "cherry", "apple", "Banana", "10", "2", ""};
    for (const char* s : in)
        ASSERT_GE(SendMessage(list, LB_ADDSTRING, 0, Str(s)), 0);
    // Digits sort as text, so "10" precedes "2", and the empty string comes first. "Apple" was
    // added before "apple" and "banana" before "Banana", so those pairs stay in that order.
    const char* want[] = {"", "10", "2", "Apple", "apple", "banana", "Banana", "cherry"};
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(ListText(list, i), want[i]) << i;
    // LB_ADDSTRING reports where the line went; LB_INSERTSTRING does not sort.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, Str("BANANA")), 7);
    // The line goes to index 0 although "zzz" would sort last, because an explicit index overrides
    // LBS_SORT.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, Str("zzz")), 0);
}

TEST(ListBox, HiddenSortedListAsARowSorter) {
    // The way the row sort uses it: a hidden child without a size.
    HWND parent = MakeParent();
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 0, 0, parent,
                             static_cast<HMENU>(5), 0, nullptr);
    ASSERT_NE(list, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    for (const char* row : {"pear", "Fig", "apple"})
        EXPECT_GE(SendMessage(list, LB_ADDSTRING, 0, Str(row)), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    // The first two characters are a guard: LB_GETTEXT gets the address out + 2, and "xx" must
    // survive in front of the copied row.
    char out[32] = "xx";
    // LB_GETTEXT writes straight to the destination and returns the length.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(out + 2)), 5);
    EXPECT_STREQ(out, "xxapple");
    EXPECT_EQ(ListText(list, 1), "Fig");
    EXPECT_EQ(ListText(list, 2), "pear");
    EXPECT_TRUE(DestroyWindow(list));
}

TEST(ListBox, UserSelectionNotifiesInOrder) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LBS_NOTIFY);
    for (int i = 0; i < 20; i++) {
        char line[16];
        wsprintf(line, "line %d", i);
        SendMessage(list, LB_ADDSTRING, 0, Str(line));
    }
    // Rows are h pixels high, so y = 2 * h + 1 falls just inside the third row, index 2.
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    // A click on the third row, a double click on it, then keys.
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * h + 1));
    SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * h + 1));
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 2 * h + 1));
    SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * h + 1));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(list, WM_KEYDOWN, VK_END, 0);
    SendMessage(list, WM_KEYDOWN, VK_END, 0); // no change, no notice
    SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
    SendMessage(list, WM_CHAR, 'l', 0); // next line starting with l
    // The press brings the focus notice and the first selection change. The double click adds only
    // LBN_DBLCLK, as row 2 is already selected. The four last changes are Down to 3, End to 19,
    // Home to 0 and 'l' to 1; the second End adds none.
    std::vector<Command> want = {
        {150, LBN_SETFOCUS, list},  {150, LBN_SELCHANGE, list}, {150, LBN_DBLCLK, list},
        {150, LBN_SELCHANGE, list}, {150, LBN_SELCHANGE, list}, {150, LBN_SELCHANGE, list},
        {150, LBN_SELCHANGE, list},
    };
    EXPECT_EQ(Commands(), want);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);

    // Without LBS_NOTIFY nothing is sent.
    Commands().clear();
    HWND quiet = MakeList(parent, 0, 151);
    SendMessage(quiet, LB_ADDSTRING, 0, Str("a"));
    SendMessage(quiet, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST(ListBox, ScrollingByKeysBarAndWheel) {
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    for (int i = 0; i < 400; i++)
        SendMessage(list, LB_ADDSTRING, 0, Str("row"));
    RECT rc;
    GetClientRect(list, &rc);
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // Integer division counts only whole rows. LBS_NOINTEGRALHEIGHT keeps the height asked for, so
    // a partial row may remain at the bottom.
    int rows = rc.bottom / h;
    ASSERT_GT(rows, 1);
    SendMessage(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 399);
    // The last line sits at the bottom of the view, so the highest top index is the line count
    // less the visible rows. The scroll range ends at the same number.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 400 - rows);
    int minPos, maxPos;
    GetScrollRange(list, SB_VERT, &minPos, &maxPos);
    EXPECT_EQ(maxPos, 400 - rows);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 400 - rows);
    SendMessage(list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page is one row less than the view, so the last visible row becomes the first one after
    // paging.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), rows - 1);
    // The scroll code is the whole wParam, and the thumb position travels in the low word of
    // lParam.
    SendMessage(list, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(100, 0));
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 100);
    SendMessage(list, WM_MOUSEWHEEL, static_cast<WPARAM>(-WHEEL_DELTA), 0);
    // One wheel notch towards the user scrolls three lines, from 100 to 103.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 103);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 10, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 10);
    // Selecting a line out of view brings it into view.
    SendMessage(list, LB_SETCURSEL, 300, 0);
    int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, 300);
    EXPECT_GT(top + rows, 300);
}

TEST(ListBox, ScrollBarByTheMouse) {
    win16::testing::Desktop desk;
    HWND parent = MakeParent();
    HWND list = MakeList(parent, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    for (int i = 0; i < 100; i++)
        SendMessage(list, LB_ADDSTRING, 0, Str("row"));
    desk.Pump();
    RECT r;
    GetWindowRect(list, &r);
    int sb = GetSystemMetrics(SM_CXVSCROLL);
    // Steps over the one-pixel border and half the bar's width to hit the middle of the scroll
    // bar.
    int x = r.right - 1 - sb / 2;
    auto top = [&] { return SendMessage(list, LB_GETTOPINDEX, 0, 0); };
    desk.Click(x, r.bottom - 1 - sb / 2); // the down arrow
    EXPECT_EQ(top(), 1);
    desk.Click(x, r.top + 1 + sb / 2); // the up arrow
    EXPECT_EQ(top(), 0);
    // Four pixels above the down arrow is still track, and with the list at the top the thumb is
    // far above it, so the click pages down.
    desk.Click(x, r.bottom - 1 - sb - 4); // the page area below the thumb
    RECT rc;
    GetClientRect(list, &rc);
    int rows = rc.bottom / static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(top(), rows - 1);
    // Dragging the thumb to the bottom of the track shows the last lines.
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    // With the top index at 0 the thumb lies directly under the up arrow: border, arrow height,
    // then half a thumb.
    int thumbY = r.top + 1 + sb + sb / 2;
    // The drag ends 50 pixels below the window, past the track, so the position must stop at its
    // maximum.
    desk.Drag(x, thumbY, x, r.bottom + 50);
    EXPECT_EQ(top(), 100 - rows);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 100 - rows);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR); // scrolling selects nothing
}
