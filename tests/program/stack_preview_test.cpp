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
