// A list line wider than its list: the last word stays whole and the cut text ends in
// three dots; lines that fit, and lines the rule cannot help, stay as they are.
#include "kernel/charset.h"
#include "user/controls_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Width(HDC dc, const std::string& s) {
    return LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(s.size())));
}

} // namespace

TEST(ListLine, ALineTooWideKeepsItsLastWordAndCutsWhatPrecedesIt) {
    win16::SelectCharset(win16::Charset::Utf8);
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, HDC(0));
    const std::string fox = "The quick brown fox jumps...  +31999";
    const int foxWidth = Width(dc, fox);
    struct Case {
        std::string line;
        int room; // px
        std::string shown;
    } cases[] = {
        {fox, foxWidth, fox},
        // Cut at a letter: the preview's own dots go with the cut.
        {fox, foxWidth - 1, ""},
        {fox, Width(dc, "The quick...  +31999"), "The quick...  +31999"},
        // Blanks at the cut go too.
        {fox, Width(dc, "The quick ...  +31999"), "The quick...  +31999"},
        // A character of two bytes is cut whole or kept whole.
        {"d\xC3\xA9j\xC3\xA0 vu  +9", Width(dc, "d\xC3\xA9j...  +9"), "d\xC3\xA9j...  +9"},
        {"d\xC3\xA9j\xC3\xA0 vu  +9", Width(dc, "d\xC3\xA9j...  +9") - 1, "d\xC3\xA9...  +9"},
        // No last word, no room for it, or nothing before it to cut: clipped at its end.
        {"https://example.org/a/long/path", 20, "https://example.org/a/long/path"},
        {"trailing blank ", 20, "trailing blank "},
        {"a  +123456789012345", Width(dc, "+123456789012345"), "a  +123456789012345"},
        {"   +31999", 10, "   +31999"},
    };
    for (const Case& c : cases) {
        std::string shown = win16::ctl::ShownLine(dc, c.line, c.room);
        if (c.shown.empty()) {
            EXPECT_LE(Width(dc, shown), c.room) << shown;
            EXPECT_EQ(shown.substr(shown.size() - 11), "...  +31999") << shown;
            EXPECT_EQ(shown.substr(0, 20), "The quick brown fox ") << shown;
        } else {
            EXPECT_EQ(shown, c.shown) << c.line << " in " << c.room << " px";
        }
    }
    DeleteDC(dc);
    win16::ResetCharset();
}
