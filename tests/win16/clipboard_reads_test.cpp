// What the data control clipboard decides on its own: the type it reads, how it decodes
// and serves text, and when each change of the selection is reported.
#include "display/wayland/clipboard_reads.h"

#include <gtest/gtest.h>

namespace {

using namespace win16::display;
using namespace win16::display::wayland;

TEST(ClipboardReads, ChoosesTheBestTextType) {
    struct Case {
        std::vector<std::string> offered;
        const char* chosen;
    } cases[] = {
        {{"STRING", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain"},
         "text/plain;charset=utf-8"},
        {{"TEXT", "text/plain", "UTF8_STRING"}, "UTF8_STRING"},
        {{"text/plain", "text/plain;charset=UTF-8"}, "text/plain;charset=UTF-8"},
        {{"TEXT", "STRING", "text/plain"}, "text/plain"},
        {{"TEXT", "STRING"}, "STRING"},
        {{"image/png", "TEXT"}, "TEXT"},
        {{"image/png", "text/html", "text/plain;charset=UTF-16"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTextMime(c.offered), c.chosen) << c.offered.size();
    }
}

TEST(ClipboardReads, DecodesByTheTypeRead) {
    struct Case {
        const char* mime;
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {"text/plain;charset=utf-8", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"UTF8_STRING", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"STRING", "caf\xe9", "caf\xc3\xa9"},
        {"STRING", "caf\xc3\xa9", "caf\xc3\x83\xc2\xa9"}, // Latin-1 whatever it looks like
        {"text/plain", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"text/plain", "caf\xe9", "caf\xc3\xa9"}, // not UTF-8: Latin-1
        {"TEXT", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {"TEXT", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"}, // a surrogate is no UTF-8
        {"UTF8_STRING", std::string("ab\0cd", 5), "ab"},      // the text ends at a NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectionBytesToUtf8(c.mime, c.bytes), c.utf8) << c.mime << " " << c.bytes;
    }
}

TEST(ClipboardReads, OnlySecretMarksSecret) {
    EXPECT_TRUE(HintMarksSecret("secret"));
    EXPECT_TRUE(HintMarksSecret("secret\n"));
    EXPECT_TRUE(HintMarksSecret(std::string("secret\0", 7)));
    EXPECT_FALSE(HintMarksSecret(""));
    EXPECT_FALSE(HintMarksSecret("Secret"));
    EXPECT_FALSE(HintMarksSecret("not secret"));
    EXPECT_FALSE(HintMarksSecret("secrets"));
}

TEST(ClipboardReads, ServesEachTypeInItsForm) {
    struct Case {
        const char* mime;
        bool latin1Exact;
        ServedForm form;
    } cases[] = {
        {"text/plain;charset=utf-8", true, ServedForm::Utf8},
        {"text/plain", true, ServedForm::Utf8},
        {"UTF8_STRING", true, ServedForm::Utf8},
        {"STRING", false, ServedForm::Latin1},
        {"TEXT", true, ServedForm::Latin1},
        {"TEXT", false, ServedForm::Utf8},
        {"image/png", true, ServedForm::None},
        {"x-kde-passwordManagerHint", true, ServedForm::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormToServe(c.mime, c.latin1Exact), c.form) << c.mime;
    }
}

SelectionResult Text(const char* utf8) {
    return {true, false, utf8};
}

std::vector<std::string> PopAll(ChangeQueue& q) {
    std::vector<std::string> out;
    while (auto r = q.PopReady()) {
        out.push_back(r->cleared ? "(cleared)" : r->result.hasText ? r->result.utf8 : "(no text)");
    }
    return out;
}

TEST(ClipboardReads, ChangesAreReportedInTheOrderTheyCame) {
    ChangeQueue q;
    DWORD t = 1000;
    auto a = q.StartRead(t);
    auto b = q.StartRead(t);
    q.AddDone({}, t); // no text type
    auto d = q.StartRead(t);
    q.AddCleared();
    q.Finish(d, Text("d"), t + 1);
    q.Finish(b, Text("b"), t + 2);
    EXPECT_TRUE(PopAll(q).empty()) << "a later change went before the first";
    q.Finish(a, Text("a"), t + 3);
    EXPECT_EQ(PopAll(q), (std::vector<std::string>{"a", "b", "(no text)", "d", "(cleared)"}));
    EXPECT_FALSE(q.NextDeadline(t).has_value());
}

TEST(ClipboardReads, ASlowOwnerIsGivenUpAndCostsOnlyItsChange) {
    struct Case {
        const char* what;
        DWORD progressEvery; // 0: never
        bool laterDone;
        DWORD givenUpAt;
    } cases[] = {
        {"no progress", 0, false, kClipboardTimeoutMs},
        {"trickles past the overall deadline", kClipboardTimeoutMs / 2, false, kFetchOverallMs},
        {"keeps a later text waiting", 0, true, 100 + kOvertakenMs},
    };
    for (const Case& c : cases) {
        ChangeQueue q;
        DWORD start = 0xFFFFF000u; // the clock wraps on the way
        auto slow = q.StartRead(start);
        if (c.laterDone) {
            auto next = q.StartRead(start);
            q.Finish(next, Text("next"), start + 100);
        }
        DWORD givenUp = 0;
        for (DWORD t = 0; t <= kFetchOverallMs + 1000 && !givenUp; t += 50) {
            if (c.progressEvery && t % c.progressEvery == 0) {
                q.Progress(slow, start + t);
            }
            std::optional<DWORD> due = q.NextDeadline(start + t);
            ASSERT_TRUE(due.has_value()) << c.what;
            auto given = q.GiveUpDue(start + t);
            if (!given.empty()) {
                EXPECT_EQ(given, std::vector<ChangeQueue::Id>{slow}) << c.what;
                EXPECT_GE(static_cast<int32_t>(start + t - *due), 0) << c.what;
                givenUp = t;
            }
        }
        EXPECT_GE(givenUp, c.givenUpAt) << c.what;
        EXPECT_LT(givenUp, c.givenUpAt + 100) << c.what;
        std::vector<std::string> expected = {"(no text)"};
        if (c.laterDone) {
            expected.push_back("next");
        }
        EXPECT_EQ(PopAll(q), expected) << c.what;
    }
}

TEST(ClipboardReads, OneReadTooManyGivesUpTheOldest) {
    ChangeQueue q;
    std::vector<ChangeQueue::Id> ids;
    for (size_t i = 0; i < kMaxReads; ++i) {
        EXPECT_FALSE(q.MakeRoomForRead(0).has_value());
        ids.push_back(q.StartRead(0));
    }
    EXPECT_EQ(q.MakeRoomForRead(1), ids[0]);
    auto newest = q.StartRead(1);
    EXPECT_EQ(PopAll(q), std::vector<std::string>{"(no text)"});
    q.Finish(newest, Text("newest"), 2);
    EXPECT_FALSE(q.MakeRoomForRead(2).has_value());
    for (size_t i = 1; i < kMaxReads; ++i) {
        q.Finish(ids[i], Text("older"), 3);
    }
    EXPECT_EQ(PopAll(q).back(), "newest");
}

TEST(ClipboardReads, DropAllForgetsEveryChangeNotReported) {
    ChangeQueue q;
    auto a = q.StartRead(0);
    q.AddDone(Text("done"), 0);
    auto c = q.StartRead(0);
    EXPECT_EQ(q.DropAll(), (std::vector<ChangeQueue::Id>{a, c}));
    q.Finish(c, Text("late"), 1); // a read that ends after it was dropped
    EXPECT_TRUE(PopAll(q).empty());
    auto own = q.AddOwn();
    EXPECT_EQ(q.LastId(), own);
}

} // namespace
