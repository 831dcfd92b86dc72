/*
 * Checks the Windows string and arithmetic helpers against fixed results. The Format helper runs
 * wsprintf into a marked buffer, compares the returned count with the length and hands back the
 * text for the table to check. The other tests call wsprintf, MulDiv and the lstr functions
 * directly, mainly at their limits: full buffers, overflow, division by zero, null pointers and
 * bytes above 127.
 */
#include <windows.h>

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    // Larger than the 1024 bytes wsprintf writes at most, so the result fits.
    char out[1100];
    std::memset(out, '#', sizeof out);
    int n = wsprintf(out, format, args...);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    return out;
}

// Without the l prefix a number is cut to 16 bits: 40000 - 65536 is -25536, and 0x12345 prints as
// 2345. %c keeps the low byte, so 0x16B gives 0x6B, 'k'.
TEST(Wsprintf, FormatsWithWin16Widths) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("%s%s  +%u", "abc", "", 3), "abc  +3"},
        {Format("= %ld", LONG(-123456789)), "= -123456789"},
        {Format("= %ld.%02ld", LONG(-0), LONG(50)), "= 0.50"},
        {Format("%d", 40000), "-25536"}, // 16 bits, signed
        {Format("%u", -1), "65535"},     // 16 bits, unsigned
        {Format("%x %X", 0x12345, 0xABCD), "2345 ABCD"},
        {Format("%lx %lX %lu", 0x12345678, 0xABCDEF01u, -1), "12345678 ABCDEF01 4294967295"},
        {Format("%li %i", LONG(INT32_MIN), -32768), "-2147483648 -32768"},
        {Format("%c%c", 'o', 0x16B), "ok"}, // %c takes the low byte
        {Format("[%5d][%-5d][%05d][%-05d]", 42, 42, -42, 42), "[   42][42   ][-0042][42   ]"},
        {Format("[%.3d][%6.3d][%.0d]", 7, -7, 0), "[007][  -007][]"},
        {Format("[%8s][%-8s][%.2s][%4.1s]", "abc", "abc", "abc", "abc"),
         "[     abc][abc     ][ab][   a]"},
        {Format("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0"},
        {Format("100%% %q"), "100% q"}, // unknown type prints itself
        {Format("%d %s|"), "0 |"},      // missing arguments
        {Format("%s", static_cast<const char*>(nullptr)), ""},
        {Format("tail %"), "tail "},
        {Format("%hu", 65535), "65535"},
        {Format("%s|%s", reinterpret_cast<const BYTE*>("byte"), static_cast<void*>(nullptr)),
         "byte|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, StopsAt1024BytesWithTheNul) {
    std::string big(2000, 'x');
    char out[2100];
    std::memset(out, '#', sizeof out);
    // The count leaves out the NUL, so 1023 characters and the terminator fill the 1024 bytes.
    EXPECT_EQ(wsprintf(out, "%s!", big.c_str()), 1023);
    EXPECT_EQ(out[1023], '\0');
    EXPECT_EQ(out[1024], '#');
    // Padding counts towards the limit just as copied text does.
    EXPECT_EQ(wsprintf(out, "%2000d", 1), 1023);
}

// Halves round away from zero: 5 * 3 / -2 is -7.5 and gives -8. A zero divisor or a result that
// does not fit gives -1. The product may exceed an int as long as the quotient fits, as the last
// case shows.
TEST(MulDiv, RoundsToNearestAsWindows) {
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {-8, 96, 72, -11}, {-8, 120, 72, -13},  {-8, 144, 72, -16},
        {8, 96, 72, 11},   {1, 1, 2, 1},        {-1, 1, 2, -1},
        {1, 1, 3, 0},      {5, 3, -2, -8},      {7, 0, 3, 0},
        {3, 4, 0, -1},     {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Lstr, CopyConcatLengthAndCompare) {
    char buf[32];
    EXPECT_EQ(lstrcpy(buf, "Clip"), buf);
    lstrcat(buf, "board");
    EXPECT_STREQ(buf, "Clipboard");
    EXPECT_EQ(lstrlen(buf), 9);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_LT(lstrcmp("abc", "abd"), 0);
    EXPECT_GT(lstrcmp("abc", "ab"), 0);
    EXPECT_NE(lstrcmp("abc", "ABC"), 0);
    // 0xE9 is 233 and 'e' is 101; as a signed char it would be negative and sort first.
    EXPECT_GT(lstrcmp("\xE9", "e"), 0); // bytes compare unsigned
    EXPECT_EQ(lstrcmpi("Zelbrim", "zELBRIM"), 0);
    // Case is folded before ordering; by plain bytes 'B' (66) would come before 'a' (97).
    EXPECT_LT(lstrcmpi("apple", "Banana"), 0);
    EXPECT_GT(lstrcmpi("apples", "APPLE"), 0);
}

} // namespace
