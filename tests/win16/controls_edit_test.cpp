#include "controls_fixture.h"
#include "testing/desktop.h"

#include <gtest/gtest.h>

using namespace controls_test;
using namespace win16::testing;

namespace {

HWND MakeEdit(HWND parent, DWORD style, const char* text = "") {
    return CreateWindow("EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 200, 60,
                        parent, static_cast<HMENU>(154), 0, nullptr);
}

DWORD Sel(HWND e) {
    return static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0));
}
std::string Text(HWND e) {
    char buf[512];
    GetWindowText(e, buf, sizeof buf);
    return buf;
}

} // namespace

TEST(Edit, SelectionCutAndCopyReachTheViewerChain) {
    Desktop desk;
    Viewer& viewer = desk.AddViewer();
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "hello world");
    // EM_SETSEL: start in the low word, end in the high word, 0xFFFF for the end.
    EXPECT_NE(SendMessage(e, EM_SETSEL, 0, MAKELPARAM(6, 0xFFFF)), 0);
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(6, 11));
    EXPECT_EQ(SendMessage(e, WM_COPY, 0, 0), 0);
    EXPECT_EQ(viewer.DrawCount(), 1);
    EXPECT_EQ(desk.Clipboard(), "world");
    EXPECT_EQ(Text(e), "hello world"); // a copy keeps the text
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    SendMessage(e, WM_CUT, 0, 0);
    EXPECT_EQ(viewer.DrawCount(), 2);
    EXPECT_EQ(desk.Clipboard(), "hello");
    EXPECT_EQ(Text(e), " world");
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(0, 0));
    // Nothing selected: a cut or copy leaves the clipboard alone.
    SendMessage(e, WM_CUT, 0, 0);
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_EQ(viewer.DrawCount(), 2);
    // A start beyond the end and an end before the start.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(4, 1));
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(1, 4));
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(50, 60));
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(6, 6));
    // Paste and undo.
    desk.SetClipboard("line1\r\nline2");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "line1\r\nline2 world");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), TRUE);
    EXPECT_EQ(SendMessage(e, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(Text(e), " world");
    // WM_CLEAR deletes without the clipboard.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(desk.Clipboard(), "line1\r\nline2");
}

TEST(Edit, SingleLineStylesLimitAndNotifications) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_UPPERCASE | ES_AUTOHSCROLL);
    SetFocus(e);
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    Commands().clear();
    desk.Type("abc\rdefg");
    EXPECT_EQ(Text(e), "ABCDE"); // upper case, Enter ignored, the limit holds
    std::vector<Command> want;
    for (int i = 0; i < 5; i++) {
        want.push_back({154, EN_UPDATE, e});
        want.push_back({154, EN_CHANGE, e});
    }
    want.push_back({154, EN_MAXTEXT, e});
    want.push_back({154, EN_MAXTEXT, e});
    EXPECT_EQ(Commands(), want);
    // Keys: Home, Shift+End selects, Delete removes, Ctrl+Z brings it back.
    desk.Key(VK_HOME);
    desk.Key(VK_RIGHT, Mods{.shift = true});
    desk.Key(VK_RIGHT, Mods{.shift = true});
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(0, 2));
    desk.Key(VK_DELETE);
    EXPECT_EQ(Text(e), "CDE");
    desk.Key('Z', Mods{.control = true});
    EXPECT_EQ(Text(e), "ABCDE");
    desk.Key(VK_END);
    desk.Key(VK_BACK);
    EXPECT_EQ(Text(e), "ABCD");
    // Text that is set replaces everything and clears the undo.
    SetWindowText(e, "x y");
    EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 3);
    // The default limit.
    HWND big = MakeEdit(parent, ES_AUTOHSCROLL);
    std::string text(40000, 'a');
    SendMessage(big, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_EQ(SendMessage(big, WM_GETTEXTLENGTH, 0, 0), 30000);
}

TEST(Edit, WholeCharactersUnderUtf8AndWords) {
    Desktop desk; // UTF-8 by default
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_AUTOHSCROLL, "a\xC3\xA9z w\xE2\x82\xAC");
    SetFocus(e);
    desk.Key(VK_HOME);
    desk.Key(VK_RIGHT);
    desk.Key(VK_RIGHT);
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(3, 3)); // past the two bytes of é
    desk.Key(VK_BACK);
    EXPECT_EQ(Text(e), "az w\xE2\x82\xAC");
    desk.Key(VK_END);
    desk.Key(VK_LEFT, Mods{.shift = true});
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(4, 7)); // the euro sign is one character
    // EM_SETSEL inside a character snaps to its start.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(4, 4));
    // Ctrl+Left goes a word back; a double click selects a word.
    SetWindowText(e, "one two three");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(13, 13));
    desk.Key(VK_LEFT, Mods{.control = true});
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(8, 8));
    desk.Key(VK_LEFT, Mods{.control = true});
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(4, 4));
}

TEST(Edit, MultiLineWrapsAndScrolls) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL);
    std::string words;
    for (int i = 0; i < 60; i++)
        words += "word ";
    SetWindowText(e, words.c_str());
    int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 3);       // wrapped: no ES_AUTOHSCROLL
    EXPECT_EQ(Text(e), words); // wrapping adds no characters
    // Every wrapped line starts at a word.
    for (int i = 1; i < lines; i++) {
        int start = static_cast<int>(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
        EXPECT_EQ(words.substr(static_cast<size_t>(start), 4), "word") << i;
    }
    SetFocus(e);
    desk.Key(VK_END, Mods{.control = true});
    EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0); // scrolled to the caret
    EXPECT_EQ(GetScrollPos(e, SB_VERT), SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    desk.Key(VK_HOME, Mods{.control = true});
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    desk.Key(VK_NEXT);
    EXPECT_GT(HIWORD(Sel(e)), 0);
    // Outside a dialog Enter breaks the line.
    SetWindowText(e, "ab");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 1));
    desk.Key(VK_RETURN);
    EXPECT_EQ(Text(e), "a\r\nb");
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 3, 0), 1);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 3, 0), 1);
}

TEST(Edit, SelectionByTheMouse) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_AUTOHSCROLL, "alpha beta gamma");
    desk.Pump();
    HDC dc = GetDC(e);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int alpha = LOWORD(GetTextExtent(dc, "alpha ", 6));
    int beta = LOWORD(GetTextExtent(dc, "alpha be", 8));
    ReleaseDC(e, dc);
    desk.DoubleClickClient(e, 2 + beta, 5); // a double click selects the word
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(6, 10));
    desk.ClickClient(e, 2 + alpha, 5); // a click puts the caret
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(6, 6));
    desk.ClickClient(e, 2 + beta, 5, Mods{.shift = true}); // Shift extends
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(6, 8));
}

TEST(Edit, ALargestItemOpensWrapsScrollsAndEdits) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND e = MakeEdit(parent, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL);
    // One paragraph of 20000 letters without a blank, then rows of words: 32000 bytes.
    std::string text(20000, 'm');
    while (text.size() < 32000)
        text += "\r\nsome words on a row";
    text.resize(32000);
    SetWindowText(e, text.c_str());
    ASSERT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 32000);
    // The long paragraph wraps into lines that each fit the box.
    RECT area;
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    HDC dc = GetDC(e);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 20000 / 40);
    for (int i = 0; i + 1 < lines; i += 97) {
        int start = static_cast<int>(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
        int length = static_cast<int>(SendMessage(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
        EXPECT_GT(length, 0) << i;
        EXPECT_LE(LOWORD(GetTextExtent(dc, text.c_str() + start, length)), area.right - area.left)
            << i;
    }
    ReleaseDC(e, dc);
    // Scrolls to the end, takes more typing than a single-line box would, and Ctrl+A
    // with Delete empties it.
    SetFocus(e);
    desk.Key(VK_END, Mods{.control = true});
    EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), lines - 10);
    desk.Type("xyz");
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 32003);
    desk.Key('A', Mods{.control = true});
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(0, 32003));
    desk.Key(VK_DELETE);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST(Edit, MultiLineMouseSelection) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND e =
        MakeEdit(parent, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "first row\r\nsecond row");
    desk.Pump();
    HDC dc = GetDC(e);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int sec = LOWORD(GetTextExtent(dc, "sec", 3));
    int fi = LOWORD(GetTextExtent(dc, "fi", 2));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(e, dc);
    int row = tm.tmHeight;
    desk.DoubleClickClient(e, 2 + sec, row + row / 2); // the word on the second row
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(11, 17));
    POINT from{static_cast<int16_t>(2 + fi), static_cast<int16_t>(row / 2)};
    POINT to{static_cast<int16_t>(2 + sec), static_cast<int16_t>(row + row / 2)};
    ClientToScreen(e, &from);
    ClientToScreen(e, &to);
    desk.Drag(from.x, from.y, to.x, to.y); // a drag selects across the rows
    EXPECT_EQ(Sel(e), (DWORD)MAKELONG(2, 14));
    desk.Key('C', Mods{.control = true});
    EXPECT_EQ(desk.Clipboard(), "rst row\r\nsec");
}
