#include "kernel/charset.h"
#include "stack/stack_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Preview(const std::string& source, uint16_t size = 26, bool skip = true) {
    char out[64];
    std::memset(out, 'Z', sizeof out);
    MakePreview(out, source.c_str(), size, skip);
    EXPECT_EQ(out[size], 'Z') << "wrote beyond the destination";
    return out;
}

TEST(MakePreview, PreviewsWithLeadingBlanksSkipped) {
    struct Case {
        std::string source, preview;
    } cases[] = {
        {"plain words here", "plain words here"},
        {std::string(30, 'a'), std::string(25, 'a')},
        {"   abc", "ab^"},
        {"\r\n", "^"},
        {"\tx", "^"},
        {"", " "},
        {"\xE9"
         "cole",
         "col^"},
        {"a  \tb\r\nc", "a  \tb\r\nc"},                            // inner blanks are kept
        {"  " + std::string(30, 'b'), std::string(24, 'b') + "^"}, // the mark takes a place
        {std::string(1, '\x80') + "z", "^"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Preview(c.source), c.preview) << "source: " << c.source;
}

// The ANSI set follows the locale; each case reads differently in the two sets.
struct PreviewCharsets : ::testing::Test {
    void TearDown() override { win16::ResetCharset(); }
};

TEST_F(PreviewCharsets, Utf8KeepsWholeCharactersAndCp1252KeepsTheByteRules) {
    const std::string e = "\u00e9", sun = "\u65e5", smile = "\U0001F600";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string a23(23, 'a'), a24(24, 'a');
    struct Case {
        const char* what;
        std::string source, utf8, cp1252;
    } cases[] = {
        {"plain text", "plain words here", "plain words here", "plain words here"},
        {"a leading accented letter", e + "cole", e + "cole", "col^"},
        {"a character across the cut", a24 + e, a24, a24 + e[0]},
        {"a character that ends at the cut", a23 + e + "z", a23 + e, a23 + e},
        {"the mark replaces a whole character", "  " + a23 + e, a23 + "^", a23 + e[0] + "^"},
        {"three-byte characters", "xy" + times(sun, 9), "xy" + times(sun, 7),
         "xy" + times(sun, 8).substr(0, 23)},
        {"four-byte characters", "ab" + times(smile, 6), "ab" + times(smile, 5),
         "ab" + times(smile, 6).substr(0, 23)},
        {"a leading character after blanks", "   \u20ac", "^", "^"},
        {"a tab before a letter", "\t\u00fc", "^", "^"},
        {"an accented letter before a long text", e + std::string(30, 'b'),
         e + std::string(23, 'b'), std::string(24, 'b') + "^"},
        {"a stray continuation byte", "\x80z", "^", "^"},
        {"a cut sequence before letters",
         "\xC3"
         "abc",
         "ab^", "ab^"},
    };
    for (const auto& c : cases) {
        win16::SelectCharset(win16::Charset::Utf8);
        EXPECT_EQ(Preview(c.source), c.utf8) << "UTF-8: " << c.what;
        win16::SelectCharset(win16::Charset::Windows1252);
        EXPECT_EQ(Preview(c.source), c.cp1252) << "CP1252: " << c.what;
    }
    // The dots of a list line follow a whole character.
    win16::SelectCharset(win16::Charset::Utf8);
    std::string preview = Preview(times(e, 15));
    EXPECT_EQ(preview, times(e, 12));
    EXPECT_EQ(std::string(ListLine(preview.c_str(), 30)), times(e, 12) + "...  +30");
    // Exact copies stay byte for byte in either set: they are what the data file holds.
    EXPECT_EQ(Preview("a" + e, 3, false), "a" + e.substr(0, 1));
}

TEST(MakePreview, ExactCopyKeepsBlanksAndNoMark) {
    std::string text = "  \t leading blanks and more";
    EXPECT_EQ(Preview(text, static_cast<uint16_t>(text.size() + 1), false), text);
    EXPECT_EQ(Preview("abcdef", 4, false), "abc");
    EXPECT_EQ(Preview("ab", 10, false), "ab");
}

TEST(MakePreview, SizeOneGivesTheEmptyText) {
    EXPECT_EQ(Preview("abc", 1, true), "");
    EXPECT_EQ(Preview("   abc", 1, true), "");
    EXPECT_EQ(Preview("abc", 1, false), "");
}

TEST(ListLine, DotsFollowTheLengthAlone) {
    EXPECT_STREQ(ListLine("abc", 3), "abc  +3");
    EXPECT_STREQ(ListLine(std::string(25, 'x').c_str(), 25),
                 (std::string(25, 'x') + "  +25").c_str());
    EXPECT_STREQ(ListLine(std::string(25, 'x').c_str(), 26),
                 (std::string(25, 'x') + "...  +26").c_str());
    EXPECT_STREQ(ListLine("ab^", 6), "ab^  +6"); // shortened by blanks, under 26 bytes
    EXPECT_STREQ(ListLine("big", 32000), "big...  +32000");
}

} // namespace
