// The hashes beside the stack's slots must match the slots' texts after anything that
// changes the stack, or a push would keep a duplicate or lose the move to the top.
#include "store_fixture.h"

#include <functional>

namespace {

using V = std::vector<std::string>;

class StackHashes : public ProgramFiles {
  protected:
    // Every slot that holds a text carries the hash of exactly that text.
    static void ExpectHashesTrue(const std::string& step) {
        ASSERT_TRUE(LockTables());
        for (uint16_t i = 0; i < StackCapacity && StackTableAddress[i].preview[0]; ++i) {
            const StackEntry& slot = StackTableAddress[i];
            if (!slot.text)
                continue;
            const char* t = static_cast<const char*>(GlobalLock(slot.text));
            EXPECT_EQ(StackTextHashes[i], TextHash(t, static_cast<uint16_t>(lstrlen(t))))
                << "slot " << i << " after " << step;
            GlobalUnlock(slot.text);
        }
        UnlockTables();
    }
    static void Remove(int16_t index) {
        ASSERT_TRUE(LockTables());
        RemoveItem(index);
        UnlockTables();
    }
    static void SaveAndReload() {
        SaveDataFile();
        Reallocate();
        LoadDataFile();
    }
    // Same length, differing only in the last byte: only the hash can tell them apart.
    static std::string Late(int n) { return std::string(300, 'x') + char('a' + n % 26); }
};

TEST_F(StackHashes, StayTrueThroughEveryChangeOfTheStack) {
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"pushes",
         [] {
             for (int i = 0; i < 6; ++i)
                 Push(Late(i));
         }},
        {"a move to the top", [] { Push(Late(2)); }},
        {"the top pushed again", [] { Push(Late(2)); }},
        {"removing the first", [] { Remove(0); }},
        {"removing a middle one", [] { Remove(2); }},
        {"removing the last", [] { Remove(static_cast<int16_t>(Stack().size() - 1)); }},
        {"a save and a reload", [] { SaveAndReload(); }},
        {"a move after the reload", [] { Push(Late(4)); }},
        {"filling the stack",
         [] {
             for (int i = 0; i < 210; ++i)
                 Push("item " + std::to_string(i));
         }},
        {"pushing onto a full stack", [] { Push(Late(7)); }},
        {"a rebuild with fewer items",
         [] {
             SaveDataFile();
             FreeTables();
             Settings.maxStackItems = 5;
             ASSERT_TRUE(AllocateTables());
             LoadDataFile();
         }},
        {"a move after the rebuild", [] { Push("item 207"); }},
    };
    for (const Step& step : steps) {
        step.run();
        ExpectHashesTrue(step.name);
    }
    EXPECT_EQ(Stack(), (V{"item 207", Late(7), "item 209", "item 208", "item 206"}));
}

TEST_F(StackHashes, EqualLengthTextsThatDifferAtTheEndAreTold) {
    for (int i = 0; i < 3; ++i)
        Push(Late(i));
    Push(Late(0)); // moves, is not stored twice
    EXPECT_EQ(Stack(), (V{Late(0), Late(2), Late(1)}));
}

} // namespace
