/*
 * Checks the parsers and formatters behind the settings keys on plain strings, without an INI
 * file. The parsers that return a flag need a minimum number of commas and leave their target as
 * it was when they return false; fields that are missing or unreadable fall back to a default, to
 * zero or to the value in use, depending on the key. The later tests cover the conversion between
 * screen edges and thousandths, and the path helpers, which work in fields of PATH_FIELD
 * characters.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SettingsValues, IntegersKeepTheirLow16Bits) {
    struct Case {
        const char* text;
        int16_t value;
    } cases[] = {{"42", 42},   {"  \t-17x", -17}, {"+8", 8}, {"abc", 0},        {"", 0},
                 {"65536", 0}, {"65535", -1},     {"-", 0},  {"4294967297", 1}, {" 12 34", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int16_t>(ParseValueInt(c.text)), c.value) << c.text;
}

TEST(SettingsValues, SizesDefaultsAndClamps) {
    struct Case {
        const char* value;
        uint16_t bytes;
        int16_t items;
        uint16_t slots;
    } cases[] = {
        {"0,0,0", 4000, 200, 2},
        {"100,1,1", 128, 2, 2},
        {"40000,500,200", 32000, 400, 100},
        {"-5,-5,-5", 32000, 2, 100},
        {"4000,200", 4000, 200, 2},
        {"x,y,z", 4000, 200, 2},
        {"32000,400,100", 32000, 400, 100},
        {" 128 , 2 , 2 ", 128, 2, 2},
        {"5000,300,7,99", 5000, 300, 7},
    };
    // A field that reads as 0, such as "x", takes the default 4000, 200 or 2. Other values are
    // clamped to 128..32000, 2..400 and 2..100, and a fourth field is ignored.
    for (const auto& c : cases) {
        SizesValue s{};
        ASSERT_TRUE(ParseSizes(c.value, &s)) << c.value;
        EXPECT_EQ(s.maxItemBytes, c.bytes) << c.value;
        EXPECT_EQ(s.maxStackItems, c.items) << c.value;
        EXPECT_EQ(s.savedSlots, c.slots) << c.value;
    }
    SizesValue s{};
    // Without a comma the value is refused as a whole, which lets the caller tell it from a usable
    // one.
    EXPECT_FALSE(ParseSizes("4000", &s));
    EXPECT_FALSE(ParseSizes("", &s));
}

TEST(SettingsValues, ClipStartupOptionsAndViewDigit) {
    SettingsRecord s;
    // Starts at 2 so that the 0 expected below must have been written by the parser.
    int8_t mode = 2;
    ASSERT_TRUE(ParseClipStartup("500,-1,1010100001", &s, &mode));
    EXPECT_EQ(s.popupX, 500);
    EXPECT_EQ(s.popupY, -1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(s.keepOnTop, 1);
    EXPECT_EQ(s.useDataFile, 1);
    EXPECT_EQ(s.autoClose, 0);
    EXPECT_EQ(s.autoFocus, 1);
    EXPECT_EQ(s.copySavedAtStartup, 0);
    EXPECT_EQ(s.openDialogAtStartup, 0);
    EXPECT_EQ(s.mathOption, 0);
    EXPECT_EQ(s.avoidVirtualDesktops, 1);

    // "anything but 0" versus "1 only", the view digit, and a stored auto-close 2.
    ASSERT_TRUE(ParseClipStartup("1,2,x702xxxxxx", &s, &mode));
    EXPECT_EQ(mode, 0) << "a view digit 7 reads as 0";
    EXPECT_EQ(s.keepOnTop, 1);
    EXPECT_EQ(s.useDataFile, 0);
    EXPECT_EQ(s.autoClose, 0) << "a stored 2 reads as off";
    EXPECT_EQ(s.autoFocus, 1);
    EXPECT_EQ(s.copySavedAtStartup, 0);
    EXPECT_EQ(s.openDialogAtStartup, 1);
    EXPECT_EQ(s.mathOption, 0);
    EXPECT_EQ(s.avoidVirtualDesktops, 0);

    ASSERT_TRUE(ParseClipStartup("0,0,0311101111", &s, &mode));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(s.keepOnTop, 0);
    EXPECT_EQ(s.autoClose, 1);
    EXPECT_EQ(s.copySavedAtStartup, 1);
    EXPECT_EQ(s.mathOption, 1);
    EXPECT_EQ(s.avoidVirtualDesktops, 1);
}

TEST(SettingsValues, ShortOrCommaLessClipStartup) {
    SettingsRecord s;
    // Both are set to the opposite of what a full option string such as "1010100001" gives, so
    // that values left alone can be recognised.
    s.mathOption = 1;
    s.avoidVirtualDesktops = 0;
    int8_t mode = 1;
    EXPECT_FALSE(ParseClipStartup("500", &s, &mode));
    EXPECT_FALSE(ParseClipStartup("1,2", &s, &mode));
    // "1,2" has a single comma, so even its readable first number is not stored.
    EXPECT_EQ(s.popupX, 500);
    // Three option characters: the rest keep the values in use, nothing is read beyond.
    ASSERT_TRUE(ParseClipStartup("10,20,020", &s, &mode));
    EXPECT_EQ(s.popupX, 10);
    EXPECT_EQ(s.popupY, 20);
    EXPECT_EQ(s.keepOnTop, 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(s.useDataFile, 0);
    EXPECT_EQ(s.autoFocus, 1);
    EXPECT_EQ(s.mathOption, 1);
    EXPECT_EQ(s.avoidVirtualDesktops, 0);
    // Exactly the value's bytes are read: a heap copy with no slack shows an overrun.
    std::string exact = "1,2,";
    char* heap = new char[exact.size() + 1];
    std::memcpy(heap, exact.c_str(), exact.size() + 1);
    // Two commas are enough for success, even with no option characters after them.
    EXPECT_TRUE(ParseClipStartup(heap, &s, &mode));
    delete[] heap;
}

TEST(SettingsValues, ClipStartupIsWrittenInItsFormat) {
    SettingsRecord s;
    char out[40];
    FormatClipStartup(out, 500, -1, s, 0);
    EXPECT_STREQ(out, "500,-1,1010100001");
    FormatClipStartup(out, 500, 0, s, 0);
    EXPECT_STREQ(out, "500,0,1010100001");
    // The formatter writes autoClose as the stored 2, though the parser reads a 2 as off. View
    // mode 12 takes up one digit, "2", which keeps the later options in their places.
    s.autoClose = 2;
    s.keepOnTop = 0;
    FormatClipStartup(out, -32768, 32767, s, 12);
    EXPECT_STREQ(out, "-32768,32767,0212100001");
}

TEST(SettingsValues, StartupStuffColours) {
    uint8_t colours[4] = {7, 7, 7, 7};
    // The four letters after the seven digits are colours counted from A = 0: B is 1, J is 9, P is
    // 15 and S is 18.
    ASSERT_TRUE(ParseStartupStuff("a,b,1234567BJPS", colours));
    EXPECT_EQ(colours[0], 1);
    EXPECT_EQ(colours[1], 9);
    EXPECT_EQ(colours[2], 15);
    EXPECT_EQ(colours[3], 18);
    // "A", "T" and the lower-case "b" are not accepted and give the defaults 2, 9 and 15; "C" is
    // valid and gives 2.
    ASSERT_TRUE(ParseStartupStuff("a,b,1234567ATbC", colours));
    EXPECT_EQ(colours[0], 2);
    EXPECT_EQ(colours[1], 9);
    EXPECT_EQ(colours[2], 15);
    EXPECT_EQ(colours[3], 2);
    // Ends before position 11: the missing letters give their defaults.
    ASSERT_TRUE(ParseStartupStuff("a,b,1234567CD", colours));
    EXPECT_EQ(colours[0], 2);
    EXPECT_EQ(colours[1], 3);
    EXPECT_EQ(colours[2], 15);
    EXPECT_EQ(colours[3], 18);
    colours[0] = 5;
    // One comma is too few, and the 5 shows that a refused value leaves the colours alone.
    EXPECT_FALSE(ParseStartupStuff("a,BCDEFGHIJKL", colours));
    EXPECT_EQ(colours[0], 5);
}

TEST(SettingsValues, FontNeedsTwoCommasAndAFittingFace) {
    SettingsRecord s;
    EXPECT_FALSE(ParseFont("Arial,12", &s));
    EXPECT_STREQ(s.fontFace, "Helv");
    ASSERT_TRUE(ParseFont("Arial,-13,700", &s));
    EXPECT_STREQ(s.fontFace, "Arial");
    EXPECT_EQ(s.fontHeight, -13);
    EXPECT_EQ(s.fontWeight, 700);
    std::string longFace(50, 'F');
    ASSERT_TRUE(ParseFont((longFace + ",10,400").c_str(), &s));
    // The face is cut to 31 characters, which leaves room for the terminator in a 32-character
    // field.
    EXPECT_EQ(std::string(s.fontFace), std::string(31, 'F'));
}

TEST(SettingsValues, PixelUpDown) {
    int16_t v[3] = {9, 9, 9};
    ParsePixelUpDown("", v);
    // The OR is 0 only if all three numbers are 0, so the old nines are gone.
    EXPECT_EQ(v[0] | v[1] | v[2], 0);
    ParsePixelUpDown("3", v);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 0);
    ParsePixelUpDown("1,-2,5", v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], -2);
    EXPECT_EQ(v[2], 5);
}

TEST(SettingsValues, PerMilleMaths) {
    // The formula is (10 * X + 9) * W / 10000, with -9 for a negative X: 5009 * 640 / 10000 = 320.
    // The result is then held between a lower and an upper limit.
    EXPECT_EQ(EdgeFromPerMille(500, 640), 320);
    EXPECT_EQ(EdgeFromPerMille(-1, 480), 0); // (-19 * 480) / 10000 truncates toward zero
    // -5009 * 640 / 10000 would be -320, which the lower limit raises to -15.
    EXPECT_EQ(EdgeFromPerMille(-500, 640), -15);
    EXPECT_EQ(EdgeFromPerMille(1000, 640), 634); // at most W - W / 100
    EXPECT_EQ(EdgeFromPerMille(0, 640), 0);
    // 10 * X + s is 16-bit: 3300 * 10 + 9 wraps negative.
    EXPECT_EQ(EdgeFromPerMille(3300, 640), -15);
    EXPECT_EQ(PerMilleFromEdge(320, 640), 500);
    EXPECT_EQ(PerMilleFromEdge(0, 480), 0);
    // -7 * 1000 / 640 is -10.9 and truncates toward zero to -10.
    EXPECT_EQ(PerMilleFromEdge(-7, 640), -10);
    EXPECT_EQ(PerMilleFromEdge(1, 640), 1);
}

TEST(SettingsValues, DirectoryNormalisation) {
    struct Case {
        const char* dir;
        const char* result;
    } cases[] = {
        {"D:\\CLIPS", "D:\\CLIPS\\"},
        {"H:\\notes\\", "H:\\notes\\"},
        {"CLIPS", "C:\\"},
        {"\\CLIPS\\", "C:\\"},
        {"", "C:\\"},
        {"Z:", "Z:\\"},
        {"Z:\\", "Z:\\"},
    };
    for (const auto& c : cases) {
        char dir[PATH_FIELD] = {};
        std::strcpy(dir, c.dir);
        NormaliseDirText(dir, "C:\\");
        EXPECT_STREQ(dir, c.result) << c.dir;
    }
    // 59 characters without a trailing backslash leave no room for one.
    char full[PATH_FIELD] = {};
    // 3 + 56 = 59 characters fill the field, so the fallback is used and the name is not cut. With
    // 55 the name is 58 long and the backslash still fits.
    std::string name = "H:\\" + std::string(56, 'd');
    std::strcpy(full, name.c_str());
    NormaliseDirText(full, "C:\\");
    EXPECT_STREQ(full, "C:\\");
    name = "H:\\" + std::string(55, 'd');
    std::strcpy(full, name.c_str());
    NormaliseDirText(full, "C:\\");
    EXPECT_EQ(std::string(full), name + "\\");
}

TEST(SettingsValues, SettingsPathBesideTheProgram) {
    char out[PATH_FIELD];
    ASSERT_TRUE(PathBesideModule("C:\\ZELBRIM.EXE", "ZELVANES.INI", out));
    EXPECT_STREQ(out, "C:\\ZELVANES.INI");
    std::string deep = "C:\\" + std::string(40, 'p') + "\\ZELBRIM.EXE"; // dir of 44 chars
    // 44 characters of directory and 12 of file name make 56, within the limit of 59.
    EXPECT_TRUE(PathBesideModule(deep.c_str(), "ZELVANES.INI", out));
    deep = "C:\\" + std::string(46, 'p') + "\\ZELBRIM.EXE"; // 50 + 12 > 59
    EXPECT_FALSE(PathBesideModule(deep.c_str(), "ZELVANES.INI", out));
}

} // namespace
