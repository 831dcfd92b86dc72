// Odd things in the place of the program's files: a FIFO, a link to a device, a link into
// another folder, and what interrupted saves leave behind.
#include "store_fixture.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

namespace {

using Files = ProgramFiles;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A FIFO would block the start for good in open(2) and a link to /dev/zero would be read
// without end; neither is read, kept aside or replaced, and each is reported once.
TEST_F(Files, OnlyRegularFilesAreReadAndAnythingElseIsLeftAlone) {
    alarm(20); // a blocking open ends the test instead of hanging it
    fs::create_directories(home + "/linked");
    ASSERT_EQ(mkfifo(DataPath().c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (home + "/linked/Zelbrim.dat").c_str()), 0);
    ASSERT_EQ(mkfifo((c + "/ZELVANES.INI").c_str(), 0600), 0);
    for (const char* dir : {"C:\\", "H:\\LINKED\\"}) {
        std::strcpy(DataDir, dir);
        testing::internal::CaptureStderr();
        LoadDataFile();
        Push("new");
        SaveDataFile();
        Reallocate();
        LoadDataFile();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(err, "Zelbrim.dat is not a regular file"), 1u) << dir << err;
        EXPECT_FALSE(Exists(BadPath())) << dir;
        EXPECT_FALSE(Exists(home + "/linked/Zelbrim.bad")) << dir;
    }
    struct stat st;
    ASSERT_EQ(lstat(DataPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((home + "/linked/Zelbrim.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    SettingsPath[0] = 0;
    testing::internal::CaptureStderr();
    ReadSettings();
    ReadSettings();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, "ZELVANES.INI is not a regular file"), 1u) << err;
    ASSERT_EQ(lstat((c + "/ZELVANES.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    alarm(0);
}

// A data file that links into another folder (a synced one, say): the save replaces the
// link's target in its own folder, and the link stays.
TEST_F(Files, ASaveThroughALinkReplacesItsTarget) {
    fs::create_directories(home + "/synced");
    std::string real = home + "/synced/clips.dat";
    Put(real, Header() + Record('s', "kept") + Record('c', "old"));
    ASSERT_EQ(symlink(real.c_str(), DataPath().c_str()), 0);
    LoadDataFile();
    Push("new");
    SaveDataFile();
    struct stat st;
    ASSERT_EQ(lstat(DataPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Records(Get(real)), (V{"s:kept", "c:new", "c:old"}));
    EXPECT_EQ(fs::read_symlink(DataPath()), real);
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(home + "/synced"))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left beside it
}

// The new file of a save is made beside the file it replaces (not in a drive's root or
// the system's temporary folder), under a name that marks it as the program's.
TEST_F(Files, TheReplacementIsWrittenBesideTheDataFile) {
    fs::create_directories(home + "/data dir");
    std::strcpy(DataDir, "H:\\DATA DIR\\");
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(inotify_add_watch(watch, (home + "/data dir").c_str(), IN_CREATE), 0);
    Push("abc");
    SaveDataFile();
    std::vector<std::string> made;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;
             p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            made.push_back(reinterpret_cast<inotify_event*>(p)->name);
    close(watch);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::regex_match(made[0], std::regex("~Zelbrim-[0-9A-F]{8}\\.TMP"))) << made[0];
    EXPECT_EQ(Records(Get(home + "/data dir/Zelbrim.dat")), V{"c:abc"});
    EXPECT_FALSE(Exists(home + "/data dir/" + made[0]));
}

// What interrupted saves left is removed at the next start; nothing else is.
TEST_F(Files, LeftoversOfInterruptedSavesAreRemovedAtStart) {
    fs::create_directories(home + "/synced");
    ASSERT_EQ(symlink((home + "/synced/clips.dat").c_str(), DataPath().c_str()), 0);
    V ours = {c + "/~Zelbrim-0000ABCD.TMP", home + "/synced/~Zelbrim-12345678.TMP"};
    V others = {c + "/~Zelbrim-notours.TMP", c + "/~Other-0000ABCD.TMP", c + "/notes.txt",
                home + "/synced/~Zelbrim-1234567.TMP"};
    for (const auto& f : ours)
        Put(f, "half a save");
    for (const auto& f : others)
        Put(f, "someone's");
    RemoveSaveLeftovers();
    for (const auto& f : ours)
        EXPECT_FALSE(Exists(f)) << f;
    for (const auto& f : others)
        EXPECT_TRUE(Exists(f)) << f;
}

} // namespace
