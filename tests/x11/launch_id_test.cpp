// What the startup notification takes from other clients, read without a server: launch
// ids, the time in them, and texts arriving in pieces from any number of senders.
#include <gtest/gtest.h>

#include "display/x11/x11_driver.h"

#include <array>
#include <cstring>
#include <optional>

namespace {

using namespace win16::display::x11;

TEST(LaunchId, OnlyPrintableIdsWithoutBlanksQuotesOrBackslashesOfBoundedLengthCount) {
    struct Case {
        std::string id;
        bool valid;
    };
    const Case cases[] = {
        {"openbox-1234-host-zelbrim-0_TIME5678", true},
        {std::string(kLaunchIdMax, 'a'), true},
        {std::string(kLaunchIdMax + 1, 'a'), false},
        {"", false},
        {"a b", false},
        {"a\"b", false},
        {"a\\b", false},
        {"a\tb", false},
        {std::string("a\0b", 3), false},
        {"caf\xc3\xa9", false},
        {"a\x7f", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidLaunchId(c.id), c.valid) << c.id;
    }
}

TEST(LaunchId, TheTimeIsTheNumberAfterTheLastTimeMark) {
    struct Case {
        const char* id;
        Time time;
    };
    const Case cases[] = {
        {"x_TIME123", 123},
        {"x_TIME1_TIME42", 42},
        {"x_TIME4294967295", 4294967295u},
        {"x_TIME4294967296", 0},  // past 32 bits
        {"x_TIME00000000001", 0}, // more digits than a time has
        {"x_TIME", 0},
        {"x_TIME12a", 0},
        {"x_TIME-1", 0},
        {"no-time-at-all", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchTime(c.id), c.time) << c.id;
    }
}

// The pieces of `text` with its NUL, 20 bytes each, as a sender cuts them.
std::vector<std::array<char, 20>> Pieces(const std::string& text) {
    std::vector<std::array<char, 20>> pieces;
    std::string all = text + '\0';
    for (size_t at = 0; at < all.size(); at += 20) {
        std::array<char, 20> p{};
        std::memcpy(p.data(), all.data() + at, std::min<size_t>(20, all.size() - at));
        pieces.push_back(p);
    }
    return pieces;
}

std::optional<std::string> Add(XMessageReader& r, Window from, bool begin,
                               const std::array<char, 20>& piece) {
    char bytes[20];
    std::memcpy(bytes, piece.data(), sizeof bytes);
    return r.Add(from, begin, bytes);
}

TEST(XMessageReader, TextsOfSendersWhosePiecesInterleaveComeWholeAndApart) {
    XMessageReader r;
    std::string a = "first sender's text, three pieces long....", b = "second's, two pieces";
    auto pa = Pieces(a), pb = Pieces(b);
    ASSERT_EQ(pa.size(), 3u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_FALSE(Add(r, 1, true, pa[0]));
    EXPECT_FALSE(Add(r, 2, true, pb[0]));
    EXPECT_FALSE(Add(r, 1, false, pa[1]));
    EXPECT_EQ(Add(r, 2, false, pb[1]), b);
    EXPECT_EQ(Add(r, 1, false, pa[2]), a);
}

TEST(XMessageReader, PiecesWithoutTheirStartTooLongTextsAndRestartsAreNoText) {
    XMessageReader r;
    auto piece = Pieces("short")[0];
    // A continuation whose start never came.
    EXPECT_FALSE(Add(r, 7, false, piece));
    // A text longer than an id may be is dropped, and what follows it is no text.
    std::array<char, 20> full;
    full.fill('x');
    EXPECT_FALSE(Add(r, 7, true, full));
    for (size_t n = 20; n <= kLaunchIdMax; n += 20) {
        EXPECT_FALSE(Add(r, 7, false, full));
    }
    EXPECT_FALSE(Add(r, 7, false, piece));
    // A new start from the same sender begins again.
    EXPECT_FALSE(Add(r, 7, true, full));
    EXPECT_EQ(Add(r, 7, true, piece), "short");
}

TEST(XMessageReader, AFloodOfSendersKeepsOnlyTheLatestFew) {
    XMessageReader r;
    std::array<char, 20> full;
    full.fill('y');
    for (Window w = 1; w <= 10000; ++w) {
        EXPECT_FALSE(Add(r, w, true, full));
    }
    auto end = Pieces("")[0];
    EXPECT_FALSE(Add(r, 1, false, end)); // long forgotten
    EXPECT_EQ(Add(r, 10000, false, end), std::string(20, 'y'));
}

} // namespace
