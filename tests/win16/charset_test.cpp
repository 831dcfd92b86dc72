/*
 * Checks the ANSI string calls under the two character sets, UTF-8 and Windows-1252. A test picks
 * a set with SelectCharset, and the Windows calls and the win16 conversion functions then follow
 * that choice. The choice is shared by the whole process, so the fixture resets it after each
 * test. In UTF-8 a character may take several bytes, and most expectations here concern what
 * happens to lengths, to characters cut short and to invalid bytes.
 */
#include "kernel/charset.h"

#include <windows.h>

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using win16::Charset;

struct CharsetTest : ::testing::Test {
    void TearDown() override { win16::ResetCharset(); }
};

std::string Upper(std::string s) {
    // The conversion works in place on the copy and keeps the length, so the string's size stays
    // right without an update.
    AnsiUpper(s.data());
    return s;
}
std::string Lower(std::string s) {
    AnsiLower(s.data());
    return s;
}

struct CaseRow {
    const char* in;
    const char* upper;
    const char* lower;
};

TEST_F(CharsetTest, CaseMappingUnderUtf8KeepsEveryLength) {
    win16::SelectCharset(Charset::Utf8);
    // Strings are converted in place, so a letter changes only if its partner takes the same
    // number of bytes: dotless i has 2 bytes and "I" has 1, so it stays. Some literals are split
    // because a hex escape would otherwise take in a following "a" or "b".
    const CaseRow rows[] = {
        {"Caf\u00e9 au lait", "CAF\u00c9 AU LAIT", "caf\u00e9 au lait"},
        {"stra\u00dfe", "STRA\u00dfE", "stra\u00dfe"},    // no single upper sharp s
        {"\u00ff\u0178", "\u0178\u0178", "\u00ff\u00ff"}, // both 2 bytes
        {"\u03b1\u03b2\u03a9", "\u0391\u0392\u03a9", "\u03b1\u03b2\u03c9"}, // Greek
        {"\u043f\u0420\u0438", "\u041f\u0420\u0418", "\u043f\u0440\u0438"}, // Cyrillic
        {"\u0131i\u0130", "\u0131I\u0130", "\u0131i\u0130"}, // dotless i and dotted I: 1 vs 2 bytes
        {"\u2c65\u212a", "\u2c65\u212a", "\u2c65\u212a"}, // 3-byte forms of 2- and 1-byte letters
        {"\u216b\u217b", "\u216b\u216b", "\u217b\u217b"}, // Roman numerals, 3 bytes each
        {"\xff"
         "a\xc3"
         "b\xe2\x82",
         "\xff"
         "A\xc3"
         "B\xe2\x82",
         "\xff"
         "a\xc3"
         "b\xe2\x82"},                                    // invalid bytes
        {"\xc3\xa9\xc3", "\xc3\x89\xc3", "\xc3\xa9\xc3"}, // cut last character
    };
    for (const CaseRow& r : rows) {
        EXPECT_EQ(Upper(r.in), r.upper) << r.in;
        EXPECT_EQ(Lower(r.in), r.lower) << r.in;
    }
}

TEST_F(CharsetTest, CaseMappingUnderWindows1252) {
    win16::SelectCharset(Charset::Windows1252);
    // Partners are looked up within the set itself: 0xFF pairs with 0x9F, while 0xB5 and 0x83 are
    // letters with no capital in Windows-1252 and stay as they are.
    const CaseRow rows[] = {
        {"Caf\xe9 Zo\xeb", "CAF\xc9 ZO\xcb", "caf\xe9 zo\xeb"},
        {"\x9a\x9c\x9e\xff", "\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"},
        {"\x8a\x8c\x8e\x9f", "\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"},
        {"\xdf\xb5\xd7\xf7\x83", "\xdf\xb5\xd7\xf7\x83", "\xdf\xb5\xd7\xf7\x83"}, // no 1252 partner
        {"\xc0\xde", "\xc0\xde", "\xe0\xfe"},
        {"a1-[z]", "A1-[Z]", "a1-[z]"},
    };
    for (const CaseRow& r : rows) {
        EXPECT_EQ(Upper(r.in), r.upper) << r.in;
        EXPECT_EQ(Lower(r.in), r.lower) << r.in;
    }
}

TEST_F(CharsetTest, BufferCallsConvertOnlyTheCountAndWholeCharacters) {
    win16::SelectCharset(Charset::Utf8);
    // The bytes are a, b, C3, A9, C3, A9, so a count of 3 covers the letters and half of the first
    // accented one.
    char s[] = "ab\u00e9\u00e9";
    // The return value is the count passed in, not the number of bytes converted.
    EXPECT_EQ(AnsiUpperBuff(s, 3), 3); // the count ends inside the first é
    EXPECT_STREQ(s, "AB\u00e9\u00e9");
    // Starting at byte 2 with a count of 2 covers exactly one whole character, which is now
    // converted; the one after it is untouched.
    EXPECT_EQ(AnsiUpperBuff(s + 2, 2), 2);
    EXPECT_STREQ(s, "AB\u00c9\u00e9");
    EXPECT_EQ(AnsiLowerBuff(s, 0), 0);
    EXPECT_STREQ(s, "AB\u00c9\u00e9");
    EXPECT_EQ(AnsiLowerBuff(s, 4), 4);
    EXPECT_STREQ(s, "ab\u00e9\u00e9");

    win16::SelectCharset(Charset::Windows1252);
    char t[] = "\xe9t\xe9";
    EXPECT_EQ(AnsiUpperBuff(t, 1), 1);
    EXPECT_STREQ(t, "\xc9t\xe9");
}

TEST_F(CharsetTest, SingleCharacterFormAndNull) {
    win16::SelectCharset(Charset::Windows1252);
    // A pointer value that fits in the low 16 bits is taken as a character and not as an address,
    // and the converted character comes back the same way.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), 'Q');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t(0xC9)))),
              0xE9);
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST_F(CharsetTest, CharacterClasses) {
    struct Row {
        Charset set;
        char c;
        bool alpha, alnum, upper, lower;
    } rows[] = {
        {Charset::Windows1252, 'a', true, true, false, true},
        {Charset::Windows1252, 'Q', true, true, true, false},
        {Charset::Windows1252, '7', false, true, false, false},
        {Charset::Windows1252, '-', false, false, false, false},
        {Charset::Windows1252, '\xe9', true, true, false, true},
        {Charset::Windows1252, '\xc9', true, true, true, false},
        {Charset::Windows1252, '\x8a', true, true, true, false},
        {Charset::Windows1252, '\xd7', false, false, false, false},
        {Charset::Utf8, 'a', true, true, false, true},
        {Charset::Utf8, '\xc3', false, false, false, false}, // part of a character, not one
    };
    for (const Row& r : rows) {
        win16::SelectCharset(r.set);
        // Many of these characters cannot be printed, so a failure names the byte by its number.
        SCOPED_TRACE(int(static_cast<unsigned char>(r.c)));
        // The calls may return any nonzero value for true; bool() brings that to 1 before the
        // comparison.
        EXPECT_EQ(bool(IsCharAlpha(r.c)), r.alpha);
        EXPECT_EQ(bool(IsCharAlphaNumeric(r.c)), r.alnum);
        EXPECT_EQ(bool(IsCharUpper(r.c)), r.upper);
        EXPECT_EQ(bool(IsCharLower(r.c)), r.lower);
    }
}

TEST_F(CharsetTest, CaseInsensitiveCompareInBothSets) {
    win16::SelectCharset(Charset::Utf8);
    EXPECT_EQ(lstrcmpi("CAF\u00c9", "caf\u00e9"), 0);
    // The accented letters count as equal despite their case, so "a" against "B" decides, again
    // without regard to case.
    EXPECT_LT(lstrcmpi("\u00e9a", "\u00c9B"), 0);
    // Invalid bytes have no case and are not folded into one replacement, so two different ones
    // stay different.
    EXPECT_NE(lstrcmpi("\xff", "\xfe"), 0);
    win16::SelectCharset(Charset::Windows1252);
    EXPECT_EQ(lstrcmpi("CAF\xc9", "caf\xe9"), 0);
    EXPECT_EQ(lstrcmpi("\x8a", "\x9a"), 0);
    EXPECT_GT(lstrcmpi("\xe9", "z"), 0);
}

TEST_F(CharsetTest, NextAndPrevStepOverWholeCharacters) {
    win16::SelectCharset(Charset::Utf8);
    const char* s = "a\u00e9\u20ac\xff\U0001F600";
    // Byte offsets of the character starts, then the end: the characters take 1, 2, 3, 1 and 4
    // bytes, and the invalid 0xFF counts as one of its own.
    const size_t stops[] = {0, 1, 3, 6, 7, 11};
    const char* p = s;
    for (size_t i = 1; i < std::size(stops); ++i) {
        p = AnsiNext(p);
        EXPECT_EQ(p - s, long(stops[i]));
    }
    EXPECT_EQ(AnsiNext(p), p); // at the end
    for (size_t i = std::size(stops) - 1; i > 0; --i) {
        p = AnsiPrev(s, p);
        EXPECT_EQ(p - s, long(stops[i - 1]));
    }
    // Stepping back stops at the start of the string, just as AnsiNext stays on the terminator.
    EXPECT_EQ(AnsiPrev(s, s), s);
    const char* cut = "\x82\x82"; // continuation bytes alone are one each
    EXPECT_EQ(AnsiPrev(cut, cut + 2), cut + 1);

    win16::SelectCharset(Charset::Windows1252);
    EXPECT_EQ(AnsiNext(s) - s, 1);
    // In Windows-1252 a step is one byte, so going back from 3 gives 2, although that is the
    // middle of a UTF-8 character.
    EXPECT_EQ(AnsiPrev(s, s + 3) - s, 2);
}

TEST_F(CharsetTest, OemIsAnsi) {
    char out[16];
    OemToAnsi("C:\\Z\xc9.INI", out);
    // The bytes come through unchanged, with no translation between code pages, which is why the
    // same buffer can be source and target.
    EXPECT_STREQ(out, "C:\\Z\xc9.INI");
    AnsiToOem(out, out); // in place
    EXPECT_STREQ(out, "C:\\Z\xc9.INI");
}

TEST_F(CharsetTest, DecodesUtf8StrictlyAndReportsInvalidBytes) {
    win16::SelectCharset(Charset::Utf8);
    struct Row {
        std::string bytes;
        uint32_t cp;
        size_t length;
        bool valid;
    } rows[] = {
        {"A", 'A', 1, true},
        {"\u00e9", 0xE9, 2, true},
        {"\u20ac", 0x20AC, 3, true},
        {"\U0001F600", 0x1F600, 4, true},
        {"\xc0\x80", 0xFFFD, 1, false},     // overlong
        {"\xed\xa0\x80", 0xFFFD, 1, false}, // surrogate
        {"\xe2\x82", 0xFFFD, 1, false},     // cut short
        {"\x80", 0xFFFD, 1, false},         // stray continuation
        {"\xf5\x80\x80\x80", 0xFFFD, 1, false},
    };
    // An invalid sequence uses up one byte however many follow, so decoding resumes at the very
    // next byte. The cut "\xe2\x82" therefore has length 1, not 2.
    for (const Row& r : rows) {
        win16::AnsiChar c = win16::DecodeAnsi(r.bytes);
        EXPECT_EQ(c.codePoint, r.cp) << r.bytes;
        EXPECT_EQ(c.length, r.length) << r.bytes;
        EXPECT_EQ(c.valid, r.valid) << r.bytes;
    }
    // Empty input gives length 0, so a loop that advances by the length needs its own check for
    // the end.
    EXPECT_EQ(win16::DecodeAnsi("", 0).length, 0u);
}

TEST_F(CharsetTest, EncodesAndConvertsWholeStrings) {
    // Room for the longest UTF-8 character. The length comes back as the result, so the UTF-8
    // check below builds its string from a pointer and a count.
    char buf[4];
    win16::SelectCharset(Charset::Windows1252);
    EXPECT_EQ(win16::DecodeAnsi("\x80", 1).codePoint, 0x20ACu);
    // 0x81 has no character assigned in Windows-1252 and maps to the code point of the same
    // number.
    EXPECT_EQ(win16::DecodeAnsi("\x81", 1).codePoint, 0x81u);
    ASSERT_EQ(win16::EncodeAnsi(0x20AC, buf), 1u);
    EXPECT_EQ(buf[0], '\x80');
    win16::EncodeAnsi(0x4E2D, buf);
    EXPECT_EQ(buf[0], '?');
    EXPECT_EQ(win16::AnsiToUtf8("caf\xe9 \x80"), "caf\u00e9 \u20ac");
    // A character the set lacks and an invalid byte both become "?".
    EXPECT_EQ(win16::Utf8ToAnsi("caf\u00e9 \u20ac \u4e2d \xff"), "caf\xe9 \x80 ? ?");

    win16::SelectCharset(Charset::Utf8);
    ASSERT_EQ(win16::EncodeAnsi(0x4E2D, buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "\u4e2d");
    // The replacement depends on the direction: toward UTF-8 an invalid byte becomes U+FFFD,
    // toward ANSI it becomes "?", even when both sides are UTF-8.
    EXPECT_EQ(win16::AnsiToUtf8("ok \xff\u00e9"), "ok \ufffd\u00e9");
    EXPECT_EQ(win16::Utf8ToAnsi("ok \xff\u00e9"), "ok ?\u00e9");
}

TEST_F(CharsetTest, FollowsTheLocaleAndLeavesItAlone) {
    // With a null argument setlocale only reports the current locale. The text is copied because a
    // later call may overwrite it.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    // The reset drops the set chosen earlier, so that the changed environment is looked at again.
    win16::ResetCharset();
    EXPECT_EQ(win16::ActiveCharset(), Charset::Utf8);
    setenv("LC_ALL", "C", 1);
    win16::ResetCharset();
    EXPECT_EQ(win16::ActiveCharset(), Charset::Windows1252);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
    unsetenv("LC_ALL");
}

} // namespace
