#include "store_fixture.h"

#include "kernel/charset.h"
#include "kernel/memory_faults.h"

#include <sys/stat.h>

namespace {

using Files = ProgramFiles;
using V = std::vector<std::string>;

// A file of `count` saved records, prefix and number, then the stack's: its bytes, and its
// records as Records gives them.
struct SavedThenStack {
    std::string bytes;
    V records;
};
SavedThenStack SavedRecordsThenStack(int count, const std::string& prefix, const V& stack) {
    SavedThenStack file{Header(), {}};
    for (int i = 0; i < count; ++i) {
        file.bytes += Record('s', prefix + std::to_string(i));
        file.records.push_back("s:" + prefix + std::to_string(i));
    }
    for (const std::string& text : stack) {
        file.bytes += Record('c', text);
        file.records.push_back("c:" + text);
    }
    return file;
}

TEST_F(Files, StackIsWrittenByteForByteAndReadBack) {
    Push("f");
    Push("de");
    Push("abc");
    SaveDataFile();
    std::string expect = Header() + Record('c', "abc") + Record('c', "de") + Record('c', "f");
    EXPECT_EQ(Get(DataPath()), expect);
    EXPECT_EQ(std::string(expect.data(), 6), std::string("\x71\x76\x01\x00\xA0\x0F", 6));
    EXPECT_EQ(Mode(DataPath()), 0600u);

    Reallocate();
    LoadDataFile();
    EXPECT_EQ(Stack(), (V{"abc", "de", "f"}));
    EXPECT_EQ(TotalBytes, 6u);
}

TEST_F(Files, SavedRecordComesFirstAndKeepsItsOffset) {
    std::string bytes = Header() + Record('s', "xy") + Record('c', "abc");
    Put(DataPath(), bytes);
    LoadDataFile();
    auto saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_STREQ(saved[0].preview, "xy");
    EXPECT_EQ(saved[0].length, 2);
    EXPECT_EQ(saved[0].offset, 14u);
    EXPECT_EQ(Stack(), V{"abc"});
    SaveDataFile();
    EXPECT_EQ(Get(DataPath()), bytes);
}

TEST_F(Files, Utf8PreviewsKeepWholeCharactersAndTheFileStaysByteForByte) {
    win16::SelectCharset(win16::Charset::Utf8);
    std::string saved = "  " + std::string(23, 's') + "\u00e9 and more";
    std::string item = std::string(24, 'c') + "\u00e9";
    std::string bytes = Header() + Record('s', saved) + Record('c', item);
    Put(DataPath(), bytes);
    LoadDataFile();
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(std::string(Saved()[0].preview), std::string(23, 's') + "^");
    EXPECT_EQ(Stack(), V{item});
    ASSERT_TRUE(LockTables());
    EXPECT_EQ(std::string(StackTableAddress[0].preview), std::string(24, 'c'));
    UnlockTables();
    SaveDataFile();
    EXPECT_EQ(Get(DataPath()), bytes);
    win16::ResetCharset();
}

TEST_F(Files, SmallerItemSizeCutsItemsOnLoadAndSavedTextsOnSave) {
    std::string big(200, 'b'), saved(150, 's');
    Put(DataPath(), Header(4000) + Record('s', saved) + Record('c', big) + Record('c', "ok"));
    Settings.maxItemBytes = 128;
    LoadDataFile();
    EXPECT_EQ(Stack(), (V{std::string(128, 'b'), "ok"}));
    EXPECT_EQ(TotalBytes, 130u);
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved()[0].length, 128);
    SaveDataFile();
    EXPECT_EQ(Get(DataPath()), Header(128) + Record('s', std::string(127, 's')) +
                                   Record('c', std::string(127, 'b')) + Record('c', "ok"));
}

TEST_F(Files, DataFileOptionOffNeitherReadsNorWrites) {
    std::string bytes = Header() + Record('c', "kept");
    Put(DataPath(), bytes);
    Settings.useDataFile = 0;
    LoadDataFile();
    EXPECT_EQ(Stack(), V{});
    Push("new");
    SaveDataFile();
    EXPECT_EQ(Get(DataPath()), bytes);
}

TEST_F(Files, DeletedSavedEntryIsLeftOutAndTheOthersMoveUp) {
    Settings.savedSlots = 4;
    Reallocate();
    Put(DataPath(), Header() + Record('s', "one") + Record('s', "two") + Record('s', "three"));
    LoadDataFile();
    ASSERT_TRUE(LockTables());
    SavedIndexAddress[1].preview[0] = 0; // what the saved list's Del does
    UnlockTables();
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:one", "s:three"}));
}

TEST_F(Files, AnEmptyTextWritesNoRecord) {
    // A stored saved text whose length comes to 0 (its first byte NUL).
    Put(DataPath(), Header() + Record('s', std::string("\0zz", 3)) + Record('c', "abc"));
    LoadDataFile();
    SaveDataFile();
    EXPECT_EQ(Get(DataPath()), Header() + Record('c', "abc"));
}

// ---- A save never destroys the old file -----------------------------------------------

TEST_F(Files, FullDiskDuringSaveKeepsTheOldFile) {
    std::string old = Header() + Record('s', "saved") + Record('c', "old item");
    Put(DataPath(), old);
    LoadDataFile();
    Push(std::string(3000, 'n'));
    auto before = Listing(c);
    win16::DiskFullAfter(1000);
    SaveDataFile();
    win16::DiskFullAfter(-1);
    EXPECT_EQ(Get(DataPath()), old);
    EXPECT_EQ(Listing(c), before) << "the temporary file is removed";
    EXPECT_EQ(WriteErrors(), V{"File write error\nC:\\Zelbrim.dat"});
}

TEST_F(Files, EveryFailingStepOfASaveKeepsTheOldFile) {
    std::string old = Header() + Record('c', "old item");
    for (int step = 0; step < 5; ++step) {
        Put(DataPath(), old);
        Reallocate();
        LoadDataFile();
        Push("new item");
        auto before = Listing(c);
        switch (step) {
        case 0:
            win16::FailNthTempFileName(1);
            break;
        case 1:
            win16::FailNthCreate(1);
            break;
        case 2:
            win16::FailNthWrite(2);
            break;
        case 3:
            win16::ShortNthWrite(3, 4);
            break;
        case 4:
            win16::FailNthRename(1);
            break;
        }
        SaveDataFile();
        win16::ResetFileFaults();
        EXPECT_EQ(Get(DataPath()), old) << "step " << step;
        EXPECT_EQ(Listing(c), before) << "step " << step;
        EXPECT_EQ(Boxes().size(), static_cast<size_t>(step + 1));
    }
    EXPECT_EQ(WriteErrors(), V(5, "File write error\nC:\\Zelbrim.dat"));
    // Without a fault the same save goes through.
    Reallocate();
    LoadDataFile();
    Push("new item");
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), (V{"c:new item", "c:old item"}));
}

TEST_F(Files, ReadFaultsDuringASaveOrAnAddKeepTheOldFile) {
    // Two indexed saved records and one the index could not take, so a save reads saved
    // texts and copies the surplus, and an add copies records and the rest of the file.
    std::string old = Header() + Record('s', "one") + Record('s', "two") + Record('s', "three") +
                      Record('c', "old");
    struct Case {
        const char* what;
        bool save; // else the add of stack item 0
        V expect;
    } cases[] = {
        {"save", true, {"s:one", "s:two", "s:three", "c:new", "c:old"}},
        {"add", false, {"s:old", "s:one", "s:two", "s:three", "c:old"}},
    };
    for (const auto& k : cases) {
        for (bool shortRead : {false, true}) {
            int kept = 0;
            for (int n = 1; n <= 30; ++n) {
                Put(DataPath(), old);
                Settings.savedSlots = 2;
                Reallocate();
                win16::FailReAllocations(1, 1);
                LoadDataFile();
                win16::ResetMemoryFaults();
                if (k.save)
                    Push("new");
                size_t boxes = Boxes().size();
                if (shortRead)
                    win16::ShortNthRead(n, 1);
                else
                    win16::FailNthRead(n);
                if (k.save)
                    SaveDataFile();
                else
                    AddToSavedList(0);
                win16::ResetFileFaults();
                std::string now = Get(DataPath());
                if (now == old) {
                    ++kept;
                    if (k.save) { // an add only beeps
                        EXPECT_EQ(Boxes().size(), boxes + 1) << k.what << " read " << n;
                    }
                    continue;
                }
                EXPECT_EQ(Records(now), k.expect)
                    << k.what << " read " << n << " short " << shortRead;
            }
            EXPECT_GT(kept, 0) << k.what << " short " << shortRead;
            EXPECT_EQ(Records(Get(DataPath())), k.expect) << "no fault: " << k.what;
        }
    }
}

// ---- Damaged files --------------------------------------------------------------------

TEST_F(Files, DamagedFileLoadsWhatCameBeforeAndIsKeptAside) {
    struct Case {
        const char* what;
        std::string damage;
        bool atEnd;
    } cases[] = {
        {"record longer than the read buffer",
         Record('c', std::string(200, 'L')).replace(4, 2, std::string("\xF0\x00", 2)), false},
        {"record cut short", Record('c', "cut short here").substr(0, 12), true},
        {"header cut short", std::string("\x06\x09", 2), true},
        {"unknown tag", Record('x', "what"), false},
    };
    for (const auto& k : cases) {
        std::remove(BadPath().c_str());
        std::string bytes = Header(128) + Record('s', "kept saved") + Record('c', "first") +
                            Record('c', "second") + k.damage +
                            (k.atEnd ? "" : Record('c', "behind"));
        Put(DataPath(), bytes);
        Settings.maxItemBytes = 128;
        Reallocate();
        LoadDataFile();
        EXPECT_EQ(Stack(), (V{"first", "second"})) << k.what;
        EXPECT_EQ(Saved().size(), 1u) << k.what;
        SaveDataFile();
        EXPECT_EQ(Get(BadPath()), bytes) << k.what;
        EXPECT_EQ(Records(Get(DataPath())), (V{"s:kept saved", "c:first", "c:second"})) << k.what;
        // Once kept aside, later saves just replace the data file.
        Reallocate();
        LoadDataFile();
        Push("later");
        std::remove(BadPath().c_str());
        SaveDataFile();
        EXPECT_FALSE(Exists(BadPath())) << k.what;
    }
}

// A header maximum near 65535 would wrap the read buffer's 16-bit size below a record
// header; such a file is damaged, its whole records load and it is kept aside.
TEST_F(Files, HeaderMaximumThatWrapsTheReadBufferIsDamage) {
    for (uint16_t max : {65497, 65500, 65503, 65535}) {
        std::remove(BadPath().c_str());
        std::string bytes = Header(max) + Record('c', "abc");
        if (max == 65497) {
            EXPECT_EQ(bytes, std::string("\x71\x76\x01\x00\xd9\xff\x06\x09\x63\x00\x03\x00\x00"
                                         "\x00\x61\x62\x63\x00",
                                         18));
        }
        Put(DataPath(), bytes);
        Reallocate();
        LoadDataFile();
        EXPECT_EQ(Stack(), V{"abc"}) << max;
        EXPECT_TRUE(DataFileDamaged) << max;
        SaveDataFile();
        EXPECT_EQ(Get(BadPath()), bytes) << max;
        EXPECT_EQ(Records(Get(DataPath())), V{"c:abc"}) << max;
    }
}

TEST_F(Files, FileThatIsNoDataFileIsKeptAsideBeforeTheSave) {
    std::string foreign = "this is not a data file at all";
    Put(DataPath(), foreign);
    LoadDataFile();
    EXPECT_EQ(Stack(), V{});
    Push("fresh");
    SaveDataFile();
    EXPECT_EQ(Get(BadPath()), foreign);
    EXPECT_EQ(Records(Get(DataPath())), V{"c:fresh"});
}

TEST_F(Files, EveryDamagedFileIsKeptUnderTheNextFreeName) {
    Put(BadPath(), "kept from an earlier damage");
    Put(c + "/Zelbrim2.bad", "kept by the user");
    std::string bad[] = {"not a data file, first", "not a data file, second",
                         "not a data file, third"};
    for (const auto& bytes : bad) {
        Put(DataPath(), bytes);
        Reallocate();
        LoadDataFile();
        Push("fresh");
        SaveDataFile();
        EXPECT_EQ(Records(Get(DataPath())), V{"c:fresh"}) << bytes;
    }
    EXPECT_EQ(Get(BadPath()), "kept from an earlier damage");
    EXPECT_EQ(Get(c + "/Zelbrim1.bad"), bad[0]);
    EXPECT_EQ(Get(c + "/Zelbrim2.bad"), "kept by the user");
    EXPECT_EQ(Get(c + "/Zelbrim3.bad"), bad[1]);
    EXPECT_EQ(Get(c + "/Zelbrim4.bad"), bad[2]);
}

// ---- Saved records beyond the index ---------------------------------------------------

TEST_F(Files, SurplusSavedRecordsSurviveALoadAndASave) {
    // Written while the list size was stored as 2: five saved items, then the stack.
    auto [bytes, expect] = SavedRecordsThenStack(5, "saved ", {"top", "next"});
    Put(DataPath(), bytes);
    ASSERT_EQ(Settings.savedSlots, 2);
    LoadDataFile();
    EXPECT_EQ(Saved().size(), 5u) << "the index grows to show them";
    EXPECT_EQ(Settings.savedSlots, 6);
    EXPECT_EQ(Stack(), (V{"top", "next"}));
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), expect);

    // No memory to grow the index: the records it cannot take stay in the file.
    Settings.savedSlots = 2;
    Reallocate();
    win16::FailReAllocations(1, 100);
    LoadDataFile();
    win16::ResetMemoryFaults();
    EXPECT_EQ(Saved().size(), 2u);
    EXPECT_EQ(Stack(), (V{"top", "next"}));
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), expect);
}

TEST_F(Files, AnIndexGrowthThatFailsOnceWritesEverySavedRecordOnce) {
    auto [bytes, withStack] = SavedRecordsThenStack(5, "saved ", {"top"});
    V added = withStack;
    added.insert(added.begin(), "s:top");
    struct Case {
        const char* what;
        void (*operation)();
        V expect;
    } cases[] = {
        {"save", [] { SaveDataFile(); }, withStack},
        {"add", [] { AddToSavedList(0); }, added},
    };
    for (const auto& k : cases) {
        Put(DataPath(), bytes);
        Settings.savedSlots = 2;
        Reallocate();
        win16::FailReAllocations(1, 1); // the growth for the third record, not later ones
        LoadDataFile();
        win16::ResetMemoryFaults();
        EXPECT_EQ(Stack(), V{"top"}) << k.what;
        k.operation();
        EXPECT_EQ(Records(Get(DataPath())), k.expect) << k.what;
    }
}

TEST_F(Files, ARereadOfTheSettingsDropsNoSavedItem) {
    // Five saved items against a stored list size of 2: the load grows the index, and
    // reading the settings again (another program's 117) changes the setting only.
    auto [bytes, records] = SavedRecordsThenStack(5, "saved ", {"top"});
    WritePrivateProfileString("Zelbrim", "Sizes", "4000,200,2", SettingsPath);
    struct Case {
        const char* what;
        void (*operation)();
        V added; // the records in front of the saved ones afterwards
    } cases[] = {
        {"save", [] { SaveDataFile(); }, {}},
        {"add", [] { AddToSavedList(0); }, {"s:top"}},
    };
    for (const auto& k : cases) {
        Put(DataPath(), bytes);
        Settings.savedSlots = 2;
        Reallocate();
        LoadDataFile();
        ASSERT_EQ(Saved().size(), 5u) << k.what;
        ReadSettings();
        ASSERT_EQ(Settings.savedSlots, 2) << k.what;
        EXPECT_EQ(Saved().size(), 5u) << k.what;
        k.operation();
        V expect = k.added;
        expect.insert(expect.end(), records.begin(), records.end());
        EXPECT_EQ(Records(Get(DataPath())), expect) << k.what;
    }
}

TEST_F(Files, SavedRecordsBeyondAHundredStayInTheFile) {
    auto [bytes, expect] = SavedRecordsThenStack(103, "s", {"stack"});
    Put(DataPath(), bytes);
    LoadDataFile();
    EXPECT_EQ(Saved().size(), 100u);
    EXPECT_EQ(Settings.savedSlots, 100);
    EXPECT_EQ(Stack(), V{"stack"});
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), expect);
    // And again through a fresh load.
    Reallocate();
    LoadDataFile();
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), expect);
}

// ---- Saves whose index does not describe the file ---------------------------------------

TEST_F(Files, SwitchingTheDataFileOnKeepsItsSavedList) {
    Put(DataPath(), Header() + Record('s', "precious") + Record('c', "old"));
    Settings.useDataFile = 0;
    LoadDataFile();
    Push("typed meanwhile");
    Settings.useDataFile = 1;
    SaveDataFile();
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:precious", "c:typed meanwhile"}));
}

TEST_F(Files, ChangedDirectoryKeepsThatDirectorysSavedListOrCarriesOursOver) {
    std::filesystem::create_directories(home + "/other");
    std::filesystem::create_directories(home + "/empty");
    Put(DataPath(), Header() + Record('s', "mine") + Record('c', "x"));
    Put(home + "/other/Zelbrim.dat",
        Header() + Record('s', "theirs one") + Record('s', "theirs two") + Record('c', "y"));
    LoadDataFile();
    std::strcpy(DataDir, "H:\\OTHER\\");
    SaveDataFile();
    EXPECT_EQ(Records(Get(home + "/other/Zelbrim.dat")),
              (V{"s:theirs one", "s:theirs two", "c:x"}));

    std::strcpy(DataDir, "C:\\");
    Reallocate();
    LoadDataFile();
    std::strcpy(DataDir, "H:\\empty");
    SaveDataFile();
    EXPECT_EQ(Records(Get(home + "/empty/Zelbrim.dat")), (V{"s:mine", "c:x"}));
    EXPECT_EQ(Records(Get(DataPath())), (V{"s:mine", "c:x"})) << "the old file stays";
}

TEST_F(Files, SavedTextsThatCannotBeReadBackKeepTheOldFile) {
    std::string old = Header() + Record('s', "precious") + Record('c', "old");
    Put(DataPath(), old);
    LoadDataFile();
    Push("new");
    win16::FailAllocations(1, 2); // the saved-text table, and its one retry
    SaveDataFile();
    win16::ResetMemoryFaults();
    EXPECT_EQ(Get(DataPath()), old);
    win16::FailAllocations(2, 2); // the first saved text, and its one retry
    SaveDataFile();
    win16::ResetMemoryFaults();
    EXPECT_EQ(Get(DataPath()), old);
    EXPECT_EQ(Boxes(), (V{"Low Memory ???", "Low Memory ???"}));
}

TEST_F(Files, ADataFileThatCannotBeOpenedIsNotReplaced) {
    Put(DataPath(), Header() + Record('s', "precious") + Record('c', "old"));
    LoadDataFile();
    std::filesystem::remove(DataPath());
    std::filesystem::create_directories(DataPath() + "/inside");
    Push("new");
    SaveDataFile();
    EXPECT_TRUE(std::filesystem::is_directory(DataPath() + "/inside"));
    EXPECT_EQ(Boxes(), V{"File write error\nC:\\Zelbrim.dat\nIs a directory"});
}

} // namespace

namespace {

// A save that cannot be made names the file and the system's reason below the box's text.
TEST_F(Files, AFailedSaveNamesTheFileAndTheReason) {
    ASSERT_EQ(mkfifo(DataPath().c_str(), 0600), 0);
    struct Case {
        const char* dir;
        std::string box; // without the reason, when the reason is not given
        const char* reason;
    } cases[] = {
        {"H:\\GONE\\", "File write error\nH:\\GONE\\Zelbrim.dat", "No such file or directory"},
        {"C:\\", "File write error\nC:\\Zelbrim.dat", nullptr}, // a FIFO in the file's place
    };
    for (const Case& k : cases) {
        std::strcpy(DataDir, k.dir);
        size_t before = Boxes().size();
        Push("new");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveDataFile()) << k.dir;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(Boxes().size(), before + 1) << k.dir;
        EXPECT_EQ(WriteErrors().back(), k.box);
        if (k.reason) {
            EXPECT_EQ(Boxes().back(), k.box + "\n" + k.reason);
        }
        EXPECT_EQ(Stack(), V{"new"}) << "a failed save keeps the stack's texts";
    }
}

} // namespace
