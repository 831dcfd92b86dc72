// The edit box's limit against what the user types and pastes: whole insertions or none,
// and whole characters, however their bytes arrive.
#include "controls_fixture.h"
#include "kernel/charset.h"
#include "testing/desktop.h"

#include <gtest/gtest.h>

using namespace controls_test;
using namespace win16::testing;

namespace {

class EditLimits : public ::testing::Test {
  protected:
    void SetUp() override { win16::SelectCharset(win16::Charset::Utf8); }
    void TearDown() override { win16::ResetCharset(); }

    static HWND MakeEdit(HWND parent, DWORD style, const char* text, int limit) {
        HWND e = CreateWindow("EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 200,
                              60, parent, static_cast<HMENU>(154), 0, nullptr);
        if (limit)
            SendMessage(e, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        SetFocus(e);
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFE, 0xFFFF)); // the caret at the end
        Commands().clear();
        return e;
    }
    static std::string Text(HWND e) {
        std::string text(static_cast<size_t>(GetWindowTextLength(e)), '\0');
        GetWindowText(e, text.data(), static_cast<int>(text.size() + 1));
        return text;
    }
    static DWORD Sel(HWND e) { return static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0)); }
    static bool SaidMaxText() {
        for (const Command& c : Commands())
            if (c.code == EN_MAXTEXT)
                return true;
        return false;
    }
};

} // namespace

// A column of numbers pasted into a box too small for it was cut in the middle of a number.
TEST_F(EditLimits, APasteOrATypedCharacterThatDoesNotFitWholeIsRefusedWithABeep) {
    struct Case {
        const char* name;
        DWORD style;
        int limit;
        std::string text;
        std::string pasted; // empty: typed is typed instead
        std::string typed;
    };
    std::string column;
    for (int i = 0; i < 12000; ++i)
        column += "1234\r\n";
    const Case cases[] = {
        {"paste one byte too long", ES_AUTOHSCROLL, 10, "12345678", "123", ""},
        {"column into the largest box", ES_MULTILINE | WS_VSCROLL, 0, "5", column, ""},
        {"character of two bytes with one free", ES_AUTOHSCROLL, 5, "abcd", "", "\xC3\xA9"},
        {"line break with one byte free", ES_MULTILINE, 5, "abcd", "", ""},
        {"full box", ES_AUTOHSCROLL, 3, "abc", "", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desk;
        HWND e = MakeEdit(MakeParent(), c.style, c.text.c_str(), c.limit);
        if (!c.pasted.empty()) {
            desk.SetClipboard(c.pasted);
            desk.Key('V', Mods{.control = true});
        } else if (!c.typed.empty()) {
            desk.Type(c.typed);
        } else {
            desk.Key(VK_RETURN, Mods{.control = true});
        }
        EXPECT_TRUE(Text(e) == c.text) << Text(e).size() << " bytes";
        EXPECT_EQ(Sel(e), static_cast<DWORD>(MAKELONG(c.text.size(), c.text.size())));
        EXPECT_EQ(desk.Beeps(), std::vector<UINT>{0});
        EXPECT_TRUE(SaidMaxText());
        EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0)) << "nothing changed to undo";
    }
    // What fits goes in whole, without a beep.
    Desktop desk;
    HWND e = MakeEdit(MakeParent(), ES_AUTOHSCROLL, "12345678", 10);
    desk.SetClipboard("90");
    desk.Key('V', Mods{.control = true});
    EXPECT_EQ(Text(e), "1234567890");
    EXPECT_TRUE(desk.Beeps().empty());
    // A program's EM_REPLACESEL is still cut to fit, at a character's edge.
    SetWindowText(e, "abc");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("defgh\xE2\x82\xAC"));
    EXPECT_EQ(Text(e), "abcdefgh");
    HWND lines = MakeEdit(MakeParent(), ES_MULTILINE, "abcdefgh", 10);
    SendMessage(lines, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("i\r\nj"));
    EXPECT_EQ(Text(lines), "abcdefghi") << "nor a line break";
    EXPECT_TRUE(desk.Beeps().empty());
}

// Under UTF-8 a typed "é" arrives as two WM_CHARs; a one-byte box took the first alone.
TEST_F(EditLimits, TypedBytesGoInAsWholeCharacters) {
    Desktop desk;
    HWND parent = MakeParent();
    HWND one = MakeEdit(parent, ES_AUTOHSCROLL, "", 1);
    desk.Type("\xC3\xA9");
    EXPECT_EQ(Text(one), "\xC3\xA9") << "one character, whatever its length";
    desk.Type("x");
    EXPECT_EQ(Text(one), "\xC3\xA9");
    EXPECT_EQ(desk.Beeps(), std::vector<UINT>{0});
    SendMessage(one, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    desk.Type("\xF0\x9F\x98\x80"); // four bytes, replacing the selection
    EXPECT_EQ(Text(one), "\xF0\x9F\x98\x80");
    SetWindowText(one, "");
    desk.SetClipboard("ab");
    desk.Key('V', Mods{.control = true});
    EXPECT_EQ(Text(one), "") << "two characters do not fit a one-byte box";
    desk.SetClipboard("\xE2\x82\xAC");
    desk.Key('V', Mods{.control = true});
    EXPECT_EQ(Text(one), "\xE2\x82\xAC");

    // Bytes that make no character are dropped; an unfinished one gives way to the next.
    HWND e = MakeEdit(parent, ES_AUTOHSCROLL, "", 0);
    const std::string bytes = "\xA9"
                              "a\xC3"
                              "b\xE2\x82\xAC\xFF\xBF"
                              "c";
    for (unsigned char b : bytes)
        SendMessage(e, WM_CHAR, b, 0);
    EXPECT_EQ(Text(e), "ab\xE2\x82\xAC"
                       "c");

    // Windows-1252: every byte is a character of its own.
    win16::SelectCharset(win16::Charset::Windows1252);
    HWND ansi = MakeEdit(parent, ES_AUTOHSCROLL, "", 1);
    SendMessage(ansi, WM_CHAR, 0xC3, 0);
    SendMessage(ansi, WM_CHAR, 0xA9, 0);
    EXPECT_EQ(Text(ansi), "\xC3");
    SetWindowText(ansi, "a\xA9\xA9");
    SendMessage(ansi, EM_SETSEL, 0, MAKELPARAM(2, 3));
    EXPECT_EQ(Sel(ansi), static_cast<DWORD>(MAKELONG(2, 3))) << "0xA9 is a character here";
}

// The box's own capacity cut a text set into it in the middle of a character.
TEST_F(EditLimits, ATextSetLargerThanTheBoxEndsOnAWholeCharacter) {
    Desktop desk;
    HWND e = MakeEdit(MakeParent(), ES_MULTILINE, "", 0);
    std::string text(65534, 'a');
    text += "\xC3\xA9 and more";
    SetWindowText(e, text.c_str());
    EXPECT_EQ(Text(e), std::string(65534, 'a'));
}
