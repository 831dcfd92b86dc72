/*
 * Drives the global heap through the Win16 calls that allocate, lock, resize and free blocks, and
 * through win16 hooks that move blocks, make chosen calls fail or cap the total. A handle keeps
 * its value while the address behind it may change, so handles and pointers are checked
 * separately. The fixture compares the number of live blocks before and after a test, so each test
 * built on it must unlock and free what it allocates. Injected faults are shared state as well,
 * and a test that needs a clean start midway resets them itself.
 */
#include "kernel/memory.h"
#include "kernel/memory_faults.h"

#include <windows.h>

#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Memory : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so this count is taken just before the body
    // runs.
    size_t before = win16::LiveBlockCount();
    void TearDown() override {
        // Runs even when an ASSERT leaves the body early, so a pending failure or a cap does not
        // reach the next test.
        win16::ResetMemoryFaults();
        EXPECT_EQ(win16::LiveBlockCount(), before) << "a block leaked";
    }
};

TEST_F(Memory, StrictModeIsOnInTests) {
    EXPECT_TRUE(win16::StrictMemory());
}

TEST_F(Memory, AllocZeroFillsAndReportsExactSize) {
    // An odd size shows that GlobalSize gives the requested bytes, not a rounded-up block.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 37);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 37u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(Memory, LockCountsNestAndShowInFlags) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 10);
    void* a = GlobalLock(h);
    void* b = GlobalLock(h);
    EXPECT_EQ(a, b);
    // The low byte of the flags is the lock count, here 2; GMEM_DDESHARE lies above that byte.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 2);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DDESHARE);
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    EXPECT_FALSE(GlobalUnlock(h)); // now unlocked
    EXPECT_FALSE(GlobalUnlock(h)); // nothing to undo
    // The surplus unlock left the count at 0 instead of wrapping it to 0xFF.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 0);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(Memory, LockedBlockIsNotFreed) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalLock(h);
    // GlobalFree returns the handle on failure and 0 on success, so the block needs the unlock
    // before it can go.
    EXPECT_EQ(GlobalFree(h), h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(Memory, InvalidAndFreedHandlesFailQuietly) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(h), 0);
    // Besides null and made-up values, this tries the handle just freed and its unallocated
    // neighbour.
    for (HGLOBAL bad : {HGLOBAL(0), h, HGLOBAL(1), HGLOBAL(0xFFFF), HGLOBAL(h + 1)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFlags(bad), 0);
        EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), 0);
        // For the null handle the expected failure value is itself 0.
        EXPECT_EQ(GlobalFree(bad), bad);
    }
}

TEST_F(Memory, ZeroAndHugeSizesFail) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0), 0);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x1000000), 0);
}

TEST_F(Memory, FreedHandleIsNotReusedAtOnce) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8);
    GlobalFree(a);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8);
    // A stale handle therefore fails instead of reaching the block allocated next.
    EXPECT_NE(a, b);
    GlobalFree(b);
}

TEST_F(Memory, ReAllocGrowsAndShrinksKeepingContent) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
    // Six bytes hold the five letters and the terminator.
    std::memcpy(GlobalLock(h), "hello", 6);
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 4000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4000u);
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(p, "hello");
    EXPECT_EQ(p[3999], 0); // grown part zero-filled
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 3, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 3u);
    // Three bytes leave no room for a terminator, so this compares memory rather than strings.
    EXPECT_EQ(std::memcmp(GlobalLock(h), "hel", 3), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(Memory, LockedBlockMovesOnlyWhenAllowed) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    auto* p = static_cast<char*>(GlobalLock(h));
    std::strcpy(p, "abc");
    EXPECT_EQ(GlobalReAlloc(h, 4096, 0), 0); // growing would move it
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalReAlloc(h, 8, 0), h); // shrinking stays in place
    // This second lock only reads the address; the unlock after it brings the count back to 1.
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    // GMEM_MOVEABLE permits the move despite the lock. The old pointer is stale afterwards, so it
    // is fetched again.
    ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 1); // the lock survives the move
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(p, "abc");
    GlobalUnlock(h);
    // Two locks are open here, the first one and the one taken after the move.
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(Memory, FixedBlockNeverMovesByItself) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 32);
    void* p = GlobalLock(h);
    GlobalUnlock(h);
    GlobalCompact(0);
    win16::RelocateUnlockedBlocks();
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    // Growth is refused even though the block is unlocked, since the flags do not permit a move.
    EXPECT_EQ(GlobalReAlloc(h, 4096, 0), 0);
    GlobalFree(h);
}

TEST_F(Memory, StrictModeMovesUnlockedBlocksAndKeepsContent) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
    HGLOBAL held = GlobalAlloc(GMEM_MOVEABLE, 6);
    // This block stays locked through both moves, as the counterpart to the unlocked one.
    char* heldPtr = static_cast<char*>(GlobalLock(held));
    auto* first = static_cast<char*>(GlobalLock(h));
    std::strcpy(first, "moved");
    GlobalUnlock(h);

    GlobalCompact(0);
    auto* second = static_cast<char*>(GlobalLock(h));
    // The old pointer is only compared, never read, because its memory may be gone.
    EXPECT_NE(second, first);
    EXPECT_STREQ(second, "moved");
    GlobalUnlock(h);

    win16::RelocateUnlockedBlocks();
    auto* third = static_cast<char*>(GlobalLock(h));
    EXPECT_NE(third, second);
    EXPECT_STREQ(third, "moved");
    GlobalUnlock(h);

    EXPECT_EQ(GlobalLock(held), heldPtr); // a locked block stays put
    GlobalUnlock(held);
    GlobalUnlock(held);
    GlobalFree(held);
    GlobalFree(h);
}

// The death statements run in a child process, so their blocks never count in this one and the
// leak-checking fixture is not needed.
TEST(MemoryDeathTest, PointerKeptPastUnlockIsCaught) {
#if defined(__SANITIZE_ADDRESS__)
    // The volatile pointer keeps the compiler from dropping a store that nothing reads.
    EXPECT_DEATH(
        {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
            volatile char* p = static_cast<char*>(GlobalLock(h));
            GlobalUnlock(h);
            win16::RelocateUnlockedBlocks();
            p[0] = 'x';
        },
        "use-after-free");
    // After the shrink, bytes 0 to 9 remain and p[10] is the first one past them. The block has
    // not moved, so the report is poisoned memory rather than freed memory.
    EXPECT_DEATH(
        {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
            volatile char* p = static_cast<char*>(GlobalLock(h));
            GlobalReAlloc(h, 10, 0); // shrinks in place: the tail is gone
            p[10] = 'x';
        },
        "use-after-poison");
#else
    GTEST_SKIP() << "needs AddressSanitizer";
#endif
}

TEST_F(Memory, FailsTheNthAllocation) {
    // Counts from the next allocation and fails once: a succeeds, b fails, c succeeds.
    win16::FailAllocations(2);
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8);
    HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_NE(c, 0);
    win16::FailReAllocations(1);
    EXPECT_EQ(GlobalReAlloc(a, 100, GMEM_MOVEABLE), 0);
    // A failed resize leaves the block and its size as they were, so the same call can be
    // repeated.
    EXPECT_EQ(GlobalSize(a), 8u);
    EXPECT_EQ(GlobalReAlloc(a, 100, GMEM_MOVEABLE), a);
    GlobalFree(a);
    GlobalFree(c);
}

TEST_F(Memory, FailsLocksOfOneHandleAndTheNthLock) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8);
    win16::FailLocksOf(a);
    EXPECT_EQ(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalFlags(a) & 0xFF, 0); // a failed lock is not counted
    EXPECT_NE(GlobalLock(b), nullptr);
    GlobalUnlock(b);

    win16::ResetMemoryFaults();
    // The count runs over all handles: lock 1 (a) succeeds, locks 2 and 3 (b) fail, lock 4 (b)
    // succeeds.
    win16::FailLocks(2, 2);
    EXPECT_NE(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalLock(b), nullptr);
    EXPECT_EQ(GlobalLock(b), nullptr);
    EXPECT_NE(GlobalLock(b), nullptr);
    GlobalUnlock(a);
    GlobalUnlock(b);
    GlobalFree(a);
    GlobalFree(b);
}

TEST_F(Memory, CapLimitsTheTotalAndGlobalCompact) {
    // The cap is set relative to the bytes already live, which leaves exactly 1000 free.
    win16::SetMemoryCap(win16::LiveBlockBytes() + 1000);
    EXPECT_EQ(GlobalCompact(0), 1000u);
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 600);
    ASSERT_NE(a, 0);
    EXPECT_EQ(GlobalCompact(0), 400u);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 401), 0);
    // A resize is charged by its final size: 1001 is one too many, while 1000 fits because the old
    // 600 are not added to it.
    EXPECT_EQ(GlobalReAlloc(a, 1001, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalReAlloc(a, 1000, GMEM_MOVEABLE), a);
    GlobalFree(a);
    win16::ResetMemoryFaults();
    EXPECT_GT(GlobalCompact(0), 1000000u);
}

TEST_F(Memory, CountsLiveBlocks) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 5);
    EXPECT_EQ(win16::LiveBlockCount(), before + 1);
    auto live = win16::LiveBlocks();
    EXPECT_NE(std::find(live.begin(), live.end(), a), live.end());
    GlobalFree(a);
}

} // namespace
