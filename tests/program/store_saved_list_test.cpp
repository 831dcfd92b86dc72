/*
 * Drives saving and deleting of stack items and checks what reaches the data file and the tables
 * in memory. Push puts text on the stack, SaveToList or AddToSavedList takes a stack index, and
 * the outcome is read back through Get, Saved() and Settings.savedSlots. In the file, the "s:"
 * records of saved items come before the "c:" records of the stack.
 */
#include "store_fixture.h"

namespace {

using SavedList = ProgramFiles;
using V = std::vector<std::string>;

TEST_F(SavedList, SavingStackItemsKeepsTheSlotCountOneAboveTheList) {
    Push("de");
    Push("abc");
    ASSERT_EQ(Settings.savedSlots, 2);
    // Index 0 is the newest push, so after "de" and "abc" index 1 means "de". Saving copies the
    // item, and the stack keeps both.
    SaveToList(1); // de
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:de", "c:abc", "c:de"}));
    EXPECT_EQ(Settings.savedSlots, 2);
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_STREQ(Saved()[0].preview, "de");
    EXPECT_EQ(Stack(), (V{"abc", "de"}));

    SaveToList(0); // abc on top of de
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:abc", "s:de", "c:abc", "c:de"}));
    EXPECT_EQ(Settings.savedSlots, 3);

    Push("third");
    SaveToList(0);
    EXPECT_EQ(Records(Get(DataPath())),
              (V{"s:third", "s:abc", "s:de", "c:third", "c:abc", "c:de"}));
    EXPECT_EQ(Settings.savedSlots, 4);
}

TEST_F(SavedList, DeletingTheOnlySavedItem) {
    Push("keep me");
    SaveToList(0);
    ASSERT_EQ(Saved().size(), 1u);
    // Del: the entry is marked, the count raised; the rebuild saves and settles the count.
    ASSERT_TRUE(LockTables());
    SavedIndexAddress[0].preview[0] = 0;
    UnlockTables();
    DeletedSavedCount = static_cast<uint16_t>(DeletedSavedCount + 1);
    SaveToList(-1); // the rebuild with nothing to add
    EXPECT_EQ(Records(Get(DataPath())), V{"c:keep me"});
    // One slot fewer than 2 would be 1, but 2 is the lowest count, even for an empty list.
    EXPECT_EQ(Settings.savedSlots, 2);
    EXPECT_TRUE(Saved().empty());
}

TEST_F(SavedList, FailedReplacementKeepsTheOldFile) {
    Push("item");
    SaveDataFile();
    std::string old = Get(DataPath());
    Reallocate();
    LoadDataFile();
    auto before = Listing(c);
    win16::FailNthRename(1);
    AddToSavedList(0);
    win16::ResetFileFaults();
    EXPECT_EQ(Get(DataPath()), old) << "the old file is never deleted first";
    EXPECT_EQ(Listing(c), before) << "the temporary file is removed";

    win16::DiskFullAfter(10);
    AddToSavedList(0);
    win16::DiskFullAfter(-1);
    EXPECT_EQ(Get(DataPath()), old);
    EXPECT_EQ(Listing(c), before);

    // With both faults cleared the same call succeeds, so the failed attempts left the item on the
    // stack.
    AddToSavedList(0);
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:item", "c:item"}));
}

TEST_F(SavedList, AHundredSavedItemsRefuseOneMore) {
    std::string bytes = Header();
    for (int i = 0; i < 100; ++i)
        bytes += Record('s', "saved " + std::to_string(i));
    bytes += Record('c', "one more");
    Put(DataPath(), bytes);
    Settings.savedSlots = 100;
    Reallocate();
    LoadDataFile();
    ASSERT_EQ(Saved().size(), 100u);
    // The slot count is capped at 100, so a full list refuses the item without rewriting the file.
    AddToSavedList(0);
    EXPECT_EQ(Get(DataPath()), bytes) << "the saved list is unchanged";
    EXPECT_EQ(DeletedSavedCount, 0);
}

TEST_F(SavedList, NoDataFileAddsNothing) {
    Push("x");
    auto before = Listing(c);
    AddToSavedList(0);
    EXPECT_EQ(Listing(c), before);
}

} // namespace
