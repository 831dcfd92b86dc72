// Data directories as long as the settings take, and a data file that links deep into
// another folder: the save, the damaged file kept aside and the saved list's addition all
// write there, and nothing is left behind.
#include "store_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using Files = ProgramFiles;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

// 58 characters and the backslash, the most "ClipDir" and the panel take; the second is
// relative to its drive's current directory, and one character longer once made absolute.
TEST_F(Files, TheLongestDataDirectoriesAreSavedTo) {
    struct Case {
        std::string clipDir, host;
    };
    const std::vector<Case> cases = {
        {"H:\\" + std::string(55, 'L') + "\\", home + "/" + std::string(55, 'L')},
        {"C:" + std::string(56, 'R') + "\\", c + "/" + std::string(56, 'R')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clipDir);
        ASSERT_EQ(k.clipDir.size(), 59u);
        fs::create_directories(k.host);
        Put(c + "/ZELVANES.INI", "[Zelbrim]\r\nClipDir=" + k.clipDir + "\r\n");
        ReadSettings();
        ASSERT_STREQ(DataDir, k.clipDir.c_str());
        Put(k.host + "/Zelbrim.dat", "not a data file");
        Reallocate();
        LoadDataFile();
        Push("one");
        Push("two");
        EXPECT_TRUE(SaveDataFile());
        EXPECT_EQ(Get(k.host + "/Zelbrim.bad"), "not a data file");
        EXPECT_EQ(Records(Get(k.host + "/Zelbrim.dat")), (V{"c:two", "c:one"}));
        SaveToList(1);
        EXPECT_EQ(Records(Get(k.host + "/Zelbrim.dat")), (V{"s:one", "c:two", "c:one"}));
        EXPECT_EQ(Stack(), (V{"two", "one"}));
        EXPECT_EQ(Listing(k.host), (std::set<std::string>{"Zelbrim.bad", "Zelbrim.dat"}));
    }
    EXPECT_EQ(Boxes(), V{}) << "no File write error";
}

// However deep the link's target lies, on the same file system or (through a copy) on
// another: the target is replaced and the link stays.
TEST_F(Files, ASaveThroughALinkIntoADeepFolderReplacesItsTarget) {
    std::string deep = home + "/" + std::string(70, 'S') + "/" + std::string(40, 'T');
    fs::create_directories(deep);
    std::string real = deep + "/clips.dat";
    ASSERT_EQ(symlink(real.c_str(), DataPath().c_str()), 0);
    for (bool copying : {false, true}) {
        SCOPED_TRACE(copying ? "copying rename" : "rename");
        win16::ForceCopyingRename(copying);
        Put(real, DataFileBytes({"kept"}, {"old"}));
        Reallocate();
        LoadDataFile();
        Push("new");
        EXPECT_TRUE(SaveDataFile());
        EXPECT_EQ(Records(Get(real)), (V{"s:kept", "c:new", "c:old"}));
        SaveToList(0);
        EXPECT_EQ(Records(Get(real)), (V{"s:new", "s:kept", "c:new", "c:old"}));
        struct stat st;
        ASSERT_EQ(lstat(DataPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(Listing(deep), std::set<std::string>{"clips.dat"});
        EXPECT_EQ(Listing(c), (std::set<std::string>{"ZELVANES.INI", "Zelbrim.dat"}));
    }
    EXPECT_EQ(Boxes(), V{}) << "no File write error";
}

// A save that fails, before its new file is made or when it cannot take the old one's
// place, leaves every text of the stack in memory for the next try.
TEST_F(Files, AFailedSaveKeepsTheStackInMemory) {
    Put(DataPath(), DataFileBytes({}, {"on disk"}));
    LoadDataFile();
    Push("newer");
    win16::FailNthTempFileName(1);
    EXPECT_FALSE(SaveDataFile());
    win16::FailNthRename(1);
    EXPECT_FALSE(SaveDataFile());
    EXPECT_EQ(WriteErrors(),
              (V{"File write error\nC:\\Zelbrim.dat", "File write error\nC:\\Zelbrim.dat"}));
    EXPECT_EQ(Stack(), (V{"newer", "on disk"}));
    EXPECT_EQ(Records(Get(DataPath())), V{"c:on disk"});
    EXPECT_TRUE(SaveDataFile());
    EXPECT_EQ(Stack(), (V{"newer", "on disk"})) << "and after a save too";
    EXPECT_EQ(Records(Get(DataPath())), (V{"c:newer", "c:on disk"}));
}

} // namespace
