// The find's search over the stack: the same matches as a plain search, and a stack that
// any program can fill by copying does not hold the program up.
#include "store_fixture.h"

#include "dialogs/find.h"

#include <unistd.h>

namespace {

class FindSearch : public ProgramFiles {
  protected:
    void TearDown() override {
        ReleaseFindText();
        ProgramFiles::TearDown();
    }

    // Pushes the items, oldest first, then the find text on top, and takes it.
    static void Stack(const std::vector<std::string>& items, const std::string& findText) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            Push(*it);
        Push(findText);
        ASSERT_TRUE(TakeFindTextFromTop());
    }

    // The slot and offset of the next match from `from`, {-1, -1} when none.
    static std::pair<int, long> Next(int16_t from) {
        EXPECT_TRUE(LockTables());
        LPCSTR text = nullptr;
        long offset = -1;
        int16_t slot = SearchStack(from, &text, &offset);
        if (slot >= 0) {
            EXPECT_EQ(text, GlobalLock(StackTableAddress[slot].text)) << "the found text";
            GlobalUnlock(StackTableAddress[slot].text);
            GlobalUnlock(StackTableAddress[slot].text); // the search's lock
        }
        UnlockTables();
        return {slot, slot >= 0 ? offset : -1};
    }
};

// Where a search that tries every start finds the find text: the first item below the
// top that holds it, at its first place.
std::pair<int, long> Expected(const std::vector<std::string>& items, const std::string& find,
                              int from) {
    for (int i = from; i <= static_cast<int>(items.size()); ++i) {
        size_t at = items[i - 1].find(find);
        if (at != std::string::npos)
            return {i, static_cast<long>(at)};
    }
    return {-1, -1};
}

TEST_F(FindSearch, MatchesAreThoseOfASearchThatTriesEveryStart) {
    struct Case {
        std::vector<std::string> items; // newest first below the find text, none equal to it
        std::string find;
    };
    const std::vector<Case> cases = {
        {{"apple", "Apple pie", "an Apple"}, "Apple"}, // case-sensitive
        {{"aabaabaaab", "xx"}, "aabaaab"},             // a restart inside a partial match
        {{"abababc", "xababc"}, "ababc"},              // overlapping starts
        {{"aaaaaaab"}, "aaab"},                        // the match at the very end
        {{"aaaaaaa", "aaaab"}, "aaab"},                // almost everywhere, then once
        {{"abcabdx", "xabcabcabd"}, "abcabd"},         // a longer border
        {{"ab", "xab", "ababx"}, "abab"},              // shorter items are passed over
        {{"mississippi", "xissip"}, "issip"},          // borders of one byte
        {{"zzz", "yyy"}, "q"},                         // nowhere
        {{"\xC3\xA4pfel \xC3\xA4", "x"}, "\xC3\xA4 "}, // bytes of another character set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        FreeTables();
        ASSERT_TRUE(AllocateTables());
        Stack(c.items, c.find);
        auto want = Expected(c.items, c.find, 1);
        EXPECT_EQ(Next(1), want);
        if (want.first > 0) {
            EXPECT_EQ(Next(static_cast<int16_t>(want.first + 1)),
                      Expected(c.items, c.find, want.first + 1));
        }
        ReleaseFindText();
    }
}

// 399 items of nearly 32000 "a" and a find text of 15999 "a" and a "b": each start agrees
// with the item up to the find text's last byte. A search that tried every start took half
// a minute of CPU here, with the program deaf to the clipboard and the session meanwhile.
TEST_F(FindSearch, AStackOfRepetitiveItemsIsSearchedWithinSeconds) {
    FreeTables();
    Settings.maxItemBytes = 32000;
    Settings.maxStackItems = 400;
    ASSERT_TRUE(AllocateTables());
    // Distinct texts, as copies from another program must be to stay apart on the stack.
    std::vector<std::string> items;
    for (int i = 0; i < 399; ++i) {
        std::string item(31997, 'a');
        item[static_cast<size_t>(i) * 80] = 'c';
        items.push_back(item);
    }
    items[250].replace(31997 - 16000, 16000, std::string(15999, 'a') + "b");
    alarm(60); // a search that stalls ends the test instead of holding it up
    Stack(items, std::string(15999, 'a') + "b");
    EXPECT_EQ(Next(1), std::make_pair(251, 31997L - 16000));
    EXPECT_EQ(Next(252), std::make_pair(-1, -1L));
    alarm(0);
}

} // namespace
