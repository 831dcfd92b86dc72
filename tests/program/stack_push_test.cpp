/*
 * Pushes and removes texts, then checks what the stack table, TotalBytes and the count of live
 * memory blocks hold. The fixture makes fresh tables before each test and frees them afterwards if
 * StackTableHandle is still set. Direct reads of the tables and calls of RemoveItem stand between
 * LockTables and UnlockTables, and injected memory faults are reset before the final block count.
 */
#include "store_fixture.h"

#include "kernel/memory_faults.h"

namespace {

using V = std::vector<std::string>;

class StackPush : public ProgramFiles {};

TEST_F(StackPush, NewTextsGoOnTopAndEqualTextsMoveUp) {
    Push("a");
    Push("a");
    EXPECT_EQ(Stack(), V{"a"}) << "the same text twice is stored once";
    for (const char* t : {"b", "c", "d", "e", "f", "g"})
        Push(t);
    EXPECT_EQ(Stack(), (V{"g", "f", "e", "d", "c", "b", "a"}));
    uint32_t total = TotalBytes;
    // "b" sits at index 5 and moves to the top; the byte total stays the same because no second
    // copy is kept.
    Push("b"); // item 5
    EXPECT_EQ(Stack(), (V{"b", "g", "f", "e", "d", "c", "a"}));
    EXPECT_EQ(TotalBytes, total);
    Push("B");
    Push("b");
    EXPECT_EQ(Stack(), (V{"b", "B", "g", "f", "e", "d", "c", "a"})) << "case counts";
}

TEST_F(StackPush, FullStackDropsTheOldest) {
    ASSERT_EQ(StackCapacity, 200);
    for (int i = 0; i < 200; ++i)
        Push("item " + std::to_string(i));
    uint32_t total = TotalBytes;
    EXPECT_EQ(Stack().size(), 200u);
    Push("newest of all");
    auto items = Stack();
    ASSERT_EQ(items.size(), 200u);
    EXPECT_EQ(items.front(), "newest of all");
    EXPECT_EQ(items.back(), "item 1");
    // The dropped "item 0" takes 6 bytes away and the new text adds 13, so the total grows by 7.
    EXPECT_EQ(TotalBytes, total - std::string("item 0").size() + 13);
    EXPECT_EQ(win16::LiveBlockCount(), 200u + 2u) << "the dropped item's block is freed";
}

TEST_F(StackPush, LeadingBlanksAreStoredWholeAndOnlyThePreviewSkipsThem) {
    Push("   indented text");
    EXPECT_EQ(Stack(), V{"   indented text"});
    ASSERT_TRUE(LockTables());
    EXPECT_STREQ(StackTableAddress[0].preview, "indented tex^");
    EXPECT_EQ(StackTableAddress[0].length, 16);
    UnlockTables();
}

TEST_F(StackPush, EmptyTextIsNotStored) {
    HGLOBAL h;
    char* p = static_cast<char*>(AllocLocked(4, &h));
    EXPECT_FALSE(PushText(h, p));
    // A refused push leaves the block with the caller, which has to unlock and free it.
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(Stack(), V{});
}

TEST_F(StackPush, RemoveItemClosesTheGap) {
    Push("only");
    ASSERT_TRUE(LockTables());
    RemoveItem(0);
    UnlockTables();
    EXPECT_EQ(Stack(), V{});
    EXPECT_EQ(TotalBytes, 0u);

    for (const char* t : {"c", "bb", "a"})
        Push(t);
    ASSERT_TRUE(LockTables());
    // An index of -1 removes nothing. Index 0 then drops "a", which takes the total from 4 bytes
    // to 3.
    RemoveItem(-1);
    RemoveItem(0);
    UnlockTables();
    EXPECT_EQ(Stack(), (V{"bb", "c"}));
    EXPECT_EQ(TotalBytes, 3u);
    ASSERT_TRUE(LockTables());
    // Stack() stops at the first empty preview, so a stale handle or length behind it would show
    // up only here.
    for (uint16_t i = 2; i < StackCapacity; ++i)
        EXPECT_TRUE(!StackTableAddress[i].preview[0] && !StackTableAddress[i].text &&
                    !StackTableAddress[i].length);
    UnlockTables();
}

TEST_F(StackPush, TablesStartFreeAndFreeTablesClearsTheTotal) {
    ASSERT_TRUE(LockTables());
    const BYTE* bytes = reinterpret_cast<const BYTE*>(StackTableAddress);
    for (DWORD i = 0; i < StackCapacity * sizeof(StackEntry) + 32; ++i)
        ASSERT_EQ(bytes[i], 0);
    bytes = reinterpret_cast<const BYTE*>(SavedIndexAddress);
    for (DWORD i = 0; i < (SavedSlotsInTable + 2u) * sizeof(SavedEntry); ++i)
        ASSERT_EQ(bytes[i], 0);
    UnlockTables();
    EXPECT_EQ(GlobalSize(StackTableHandle), 200u * 30 + 32);
    EXPECT_EQ(GlobalSize(SavedIndexHandle), 4u * 32);

    Push("x");
    Push("yy");
    FreeTables();
    EXPECT_EQ(TotalBytes, 0u);
    EXPECT_EQ(win16::LiveBlockCount(), 0u);
    ASSERT_TRUE(AllocateTables());
}

TEST_F(StackPush, AllocationFailuresFreeWhatWasMade) {
    FreeTables();
    win16::FailAllocations(1);
    EXPECT_FALSE(AllocateTables());
    win16::ResetMemoryFaults();
    // With the second allocation failing, the first table already exists and has to be freed
    // again.
    win16::FailAllocations(2);
    EXPECT_FALSE(AllocateTables());
    win16::ResetMemoryFaults();
    EXPECT_EQ(win16::LiveBlockCount(), 0u);
    EXPECT_EQ(StackTableHandle, 0);

    HGLOBAL h = 1;
    win16::FailAllocations(1); // the retry after the compaction succeeds
    void* p = AllocLocked(100, &h);
    EXPECT_NE(p, nullptr);
    GlobalUnlock(h);
    GlobalFree(h);
    win16::FailAllocations(1, 2);
    EXPECT_EQ(AllocLocked(100, &h), nullptr);
    EXPECT_EQ(h, 0);
    win16::ResetMemoryFaults();
    // Here the block is made but cannot be locked, so AllocLocked has to free it before it returns
    // null.
    win16::FailLocks(1);
    EXPECT_EQ(AllocLocked(100, &h), nullptr);
    EXPECT_EQ(h, 0);
    win16::ResetMemoryFaults();
    EXPECT_EQ(win16::LiveBlockCount(), 0u);
    ASSERT_TRUE(AllocateTables());
}

} // namespace
