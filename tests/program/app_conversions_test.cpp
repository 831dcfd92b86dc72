#include "app/conversions.h"
#include "kernel/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Conversions, ProperCaseWordRules) {
    // The bytes of a UTF-8 character, whatever the locale the tests run in.
    win16::SelectCharset(win16::Charset::Utf8);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"hello world", "Hello World"},
        {"MCDONALD", "Mcdonald"},
        {"o'neil-smith", "O'neil-smith"},
        {"'quoted'", "'Quoted'"},
        {"it's 3rd time", "It's 3rd Time"},
        {"x_y", "X_Y"},
        {"{b", "{b"},
        {"\xC3\xA9lan", "\xC3\xA9Lan"}, // bytes above 0x7F never belong to a word
        {"a\r\nb\tc", "A\r\nB\tC"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        ProperCase(s.data());
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(Conversions, CountMessageTexts) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"Hello", "Hello\n\n=5 characters"},
        {std::string(32, 'x'), std::string(32, 'x') + "\n\n=32 characters"},
        {std::string(40, 'y'), std::string(32, 'y') + " ...\n\n=40 characters"},
        {"a\r\nb", "a\r\nb\n\n=4 characters"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(200, '\0');
        std::copy(c.text.begin(), c.text.end(), buffer.begin());
        FormatCountMessage(buffer.data(), uint16_t(c.text.size()));
        EXPECT_EQ(std::string(buffer.data()), c.message);
    }
}

TEST(Conversions, SizeLimitsOfTheKinds) {
    for (uint8_t kind = 0; kind <= 5; ++kind) {
        DWORD size = ConversionBufferSize(kind), reserve = ConversionReserve(kind);
        if (kind == CONVERT_SORT) {
            EXPECT_EQ(size, 46000u);
            EXPECT_EQ(size - reserve, 38000u); // the largest block that passes both tests
        } else {
            EXPECT_EQ(size, 62000u);
            EXPECT_EQ(reserve, 0u);
        }
    }
    // 15000 one-letter rows of 30000 bytes need 60032 bytes.
    EXPECT_FALSE(SortResultFits(30000, 15000, 46000));
    EXPECT_TRUE(SortResultFits(100, 10, 46000));
    EXPECT_TRUE(SortResultFits(45968 - 0, 0, 46000));
    EXPECT_FALSE(SortResultFits(45969, 0, 46000));
}

namespace {
BOOL Collect(LPCSTR row, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(row);
    return TRUE;
}

std::vector<std::string> Rows(const std::string& text) {
    std::string buffer = "\r\n" + text + std::string(4, '\0');
    std::vector<std::string> rows;
    EXPECT_TRUE(SplitRows(buffer.data(), uint16_t(text.size()), Collect, &rows));
    return rows;
}
} // namespace

TEST(Conversions, RowsEndAtCrAtLfAndAtPairsAndEmptyRowsVanish) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Rows("b\r\na\r\n\r\nc"), (V{"c", "a", "b"}));
    EXPECT_EQ(Rows("pear\nApple\rbanana"), (V{"banana", "Apple", "pear"}));
    EXPECT_EQ(Rows("\r\n\r\n\n\r"), V{});
    EXPECT_EQ(Rows(""), V{});
    EXPECT_EQ(Rows("one"), V{"one"});
}
