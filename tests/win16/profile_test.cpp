// Initialisation files: reads with Windows rules, writes that change one key and keep
// every other byte, hostile files, and writes that fail without harming the file.
#include "file_fixture.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace win16;
namespace fs = std::filesystem;

using Profile = ScratchHome;

using namespace std::string_literals;

TEST_F(Profile, ReadsFollowWindowsRules) {
    // The s suffix covers the whole joined literal, so the NUL inside [Nul] is part of the file
    // instead of ending it.
    Put(c + "/ZELVANES.INI", "; comment\r\n"
                             "orphan=before any section\r\n"
                             "[Zelbrim]\r\n"
                             "ClipDir=C:\\CLIPS\\\r\n"
                             "  Sizes  =  4000,200,2  \r\n"
                             "NoEquals\r\n"
                             "empty=\r\n"
                             "Dup=first\r\n"
                             "dup=second\r\n"
                             "Neg=-5\r\n"
                             "; ClipStartup=1\r\n"
                             "[ zelvanes ]\r\n"
                             "FONT=Helv,12,400\n"
                             "[ZELBRIM]\r\n"
                             "Late=hidden\r\n"
                             "[Nul]\r\n"
                             "a=x\0y\r\n"s
                             "last=no newline");
    // size is the buffer size handed to the call, terminator included: with 5, "4000,200,2" is cut
    // to "4000" and a NUL. A key with nothing after '=' is found and gives an empty string, while
    // a line without '=' is no key and gives the default. A null default counts as empty.
    struct Case {
        const char *section, *key, *def;
        int size;
        std::string result;
    } cases[] = {
        {"Zelbrim", "ClipDir", "", 60, "C:\\CLIPS\\"},
        {"ZELBRIM", "sizes", "", 127, "4000,200,2"},
        {"Zelbrim", "Missing", "dflt", 60, "dflt"},
        {"Zelbrim", "NoEquals", "d", 60, "d"},
        {"Zelbrim", "empty", "d", 60, ""},
        {"Zelbrim", "DUP", "", 60, "first"},      // the first key wins
        {"Zelbrim", "Late", "d", 60, "d"},        // and the first section
        {"Zelbrim", "ClipStartup", "d", 60, "d"}, // a comment is no key
        {"Zelbrim", "orphan", "d", 60, "d"},
        {"Zelvanes", "font", "", 111, "Helv,12,400"},
        {"Zelbrim", "Sizes", "", 5, "4000"}, // cut to the buffer
        {"Zelbrim", "Sizes", "", 1, ""},
        {"Zelbrim", "Missing", "abcdef", 3, "ab"},
        {"Zelbrim", "Missing", nullptr, 10, ""},
        {"Missing", "x", "d", 10, "d"},
        {"Nul", "a", "", 10, "x"},
        {"Nul", "last", "", 20, "no newline"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.section) + "/" + t.key);
        char buf[200];
        // The fill makes an overrun visible: the byte just past the given size must still be '#'.
        // The sizes used stay well below the 200 bytes of buf.
        std::memset(buf, '#', sizeof buf);
        int n = GetPrivateProfileString(t.section, t.key, t.def, buf, t.size, "ZELVANES.INI");
        // The count is that of the characters copied, without the terminator, and after cutting.
        EXPECT_EQ(n, int(t.result.size()));
        EXPECT_EQ(std::string(buf), t.result);
        EXPECT_EQ(buf[t.size], '#'); // nothing beyond the buffer
    }

    char list[64];
    // A null key asks for the names of the section's keys. The line without '=', the comment, the
    // second Dup and the keys of the later [ZELBRIM] are left out.
    int n = GetPrivateProfileString("zelbrim", nullptr, "", list, sizeof list, "C:\\ZELVANES.INI");
    // Each name ends with a NUL and the list with another; the count leaves out the last.
    EXPECT_EQ(std::string(list, n + 1), "ClipDir\0Sizes\0empty\0Dup\0Neg\0\0"s);
    // A list that does not fit is cut so that both closing NULs still do: "ClipDir" with its NUL
    // takes 8 bytes and "Si" 2, which leaves 2 of the 12. The result is then the size less 2.
    n = GetPrivateProfileString("zelbrim", nullptr, "", list, 12, "C:\\ZELVANES.INI");
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::string(list, 12), "ClipDir\0Si\0\0"s);
    // A null section lists the sections, with the blanks inside the brackets trimmed and the
    // repeated [ZELBRIM] dropped.
    n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, "ZELVANES.INI");
    EXPECT_EQ(std::string(list, n + 1), "Zelbrim\0zelvanes\0Nul\0\0"s);

    // The number ends at the first character that cannot belong to it, here the comma.
    EXPECT_EQ(GetPrivateProfileInt("Zelbrim", "Sizes", 7, "ZELVANES.INI"), 4000);
    EXPECT_EQ(GetPrivateProfileInt("Zelbrim", "Missing", 7, "ZELVANES.INI"), 7);
    // The default is for a missing key only; a key whose value is no number gives 0.
    EXPECT_EQ(GetPrivateProfileInt("Zelbrim", "ClipDir", 7, "ZELVANES.INI"), 0);
    // The result is an unsigned 16-bit value, so -5 comes back as 65531.
    EXPECT_EQ(GetPrivateProfileInt("Zelbrim", "Neg", 7, "ZELVANES.INI"), UINT(-5));

    // A file that does not exist, or cannot be named, gives the default.
    char buf[8];
    EXPECT_EQ(GetPrivateProfileString("Zelbrim", "ClipDir", "no", buf, 8, "OTHER.INI"), 2);
    EXPECT_STREQ(buf, "no");
    EXPECT_EQ(GetPrivateProfileString("Zelbrim", "ClipDir", "no", buf, 8, "Q:\\X.INI"), 2);
}

TEST_F(Profile, WritesChangeOneKeyAndKeepEveryOtherByte) {
    // A null value deletes the key, and a null key deletes the section.
    const char* kNull = nullptr;
    // An absent before means that the file does not exist at the start, and an absent after that
    // it must not exist at the end. Replacing swaps all that follows '=' and its blanks: "x = 1 ;
    // tail" becomes "x = 9", since a semicolon starts a comment only at the start of a line. New
    // lines take the line ending the file already uses, and CR LF in a new file. An appended key
    // goes in front of the blank lines that close its section.
    struct Case {
        const char* what;
        std::optional<std::string> before;
        const char *section, *key, *value;
        std::optional<std::string> after;
    } cases[] = {
        {"new file", std::nullopt, "Zelbrim", "ClipDir", "", "[Zelbrim]\r\nClipDir=\r\n"},
        {"replace in place, LF kept", "; top\n[A]\nx = 1 ; tail\n\n[B]\ny=2\n", "a", "X", "9",
         "; top\n[A]\nx = 9\n\n[B]\ny=2\n"},
        {"the file's spelling of the key stays", "[Zelbrim]\r\nclipdir=old\r\n", "ZELBRIM",
         "ClipDir", "new", "[Zelbrim]\r\nclipdir=new\r\n"},
        {"append at the end of the section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"append to an empty section", "[A]\r\n[B]\r\n", "A", "z", "3", "[A]\r\nz=3\r\n[B]\r\n"},
        {"append without a final newline", "[A]\r\nx=1", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n"},
        {"replace without a final newline", "[A]\r\nx=1", "A", "x", "22", "[A]\r\nx=22"},
        {"new section at the end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new section, no final newline", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new section after a blank line", "[A]\r\nx=1\r\n\r\n", "B", "y", "2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"delete a key and its duplicates", "[A]\r\nx=1\r\ny=2\r\nX=3\r\n[B]\r\nx=4\r\n", "A", "x",
         kNull, "[A]\r\ny=2\r\n[B]\r\nx=4\r\n"},
        {"delete a missing key", "[A]\r\ny=2\r\n", "A", "x", kNull, "[A]\r\ny=2\r\n"},
        {"delete a section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", "A", kNull, kNull,
         "[B]\r\ny=2\r\n"},
        {"deleting creates no file", std::nullopt, "A", "x", kNull, std::nullopt},
        {"first of duplicate sections", "[A]\r\nnoeq\r\n[A]\r\nx=1\r\n", "A", "x", "2",
         "[A]\r\nnoeq\r\nx=2\r\n[A]\r\nx=1\r\n"},
        {"NUL bytes and a long line elsewhere",
         "[A]\r\n" + std::string(100000, 'L') + "\r\nbin=\0\x01\xff\r\n[B]\r\nk=v\r\n"s, "B", "k",
         "w", "[A]\r\n" + std::string(100000, 'L') + "\r\nbin=\0\x01\xff\r\n[B]\r\nk=w\r\n"s},
        {"a lone CR ends its line", "[A]\rx=1\n", "A", "x", "2", "[A]\rx=2\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        std::string path = c + "/ZELVANES.INI";
        // Each case starts without the file, so nothing is carried over from the one before.
        unlink(path.c_str());
        if (t.before)
            Put(path, *t.before);
        // Deleting something that is not there counts as success too.
        EXPECT_TRUE(WritePrivateProfileString(t.section, t.key, t.value, "ZELVANES.INI"));
        EXPECT_EQ(Exists(path), t.after.has_value());
        if (t.after) {
            EXPECT_EQ(Get(path), *t.after);
        }
        // A default-constructed iterator is the end iterator, so equality means an empty
        // directory. It must be empty just when no file is expected.
        EXPECT_EQ(fs::directory_iterator(c) == fs::directory_iterator(), !t.after); // no temp
    }
}

TEST_F(Profile, ASequenceOfWritesBuildsTheFileAndReadsBack) {
    const char* ini = "C:\\ZELVANES.INI";
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "ClipDir", "", ini));
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "Sizes", "4000,200,2", ini));
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "ClipStartup", "500,-1,1010100001", ini));
    // The second write of Sizes replaces the line where it stands, between the two other keys,
    // instead of adding one at the end.
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "Sizes", "128,2,2", ini));
    EXPECT_EQ(Get(c + "/ZELVANES.INI"),
              "[Zelbrim]\r\nClipDir=\r\nSizes=128,2,2\r\nClipStartup=500,-1,1010100001\r\n");
    // A file that the write itself creates is readable by its owner only.
    EXPECT_EQ(Mode(c + "/ZELVANES.INI"), 0600u);
    char buf[60];
    EXPECT_EQ(GetPrivateProfileString("zelbrim", "sizes", "", buf, sizeof buf, ini), 7);
    EXPECT_STREQ(buf, "128,2,2");

    // An existing file keeps its mode; a link keeps pointing at the file it names.
    Put(home + "/shared.ini", "[Zelvanes]\nFONT=Helv,0,400\n");
    // The mode is set explicitly so that the umask of the test run cannot decide it.
    chmod((home + "/shared.ini").c_str(), 0644);
    fs::create_symlink(home + "/shared.ini", c + "/LINKED.INI");
    // The target uses LF alone, so the added blank line and section do so too, although a new file
    // would get CR LF.
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "ClipDir", "H:\\", "LINKED.INI"));
    // A rename onto the link's own name would put a plain file in its place and leave shared.ini
    // unchanged; the write has to replace the file behind the link.
    EXPECT_TRUE(fs::is_symlink(c + "/LINKED.INI"));
    EXPECT_EQ(Get(home + "/shared.ini"),
              "[Zelvanes]\nFONT=Helv,0,400\n\n[Zelbrim]\nClipDir=H:\\\n");
    EXPECT_EQ(Mode(home + "/shared.ini"), 0644u);
}

TEST_F(Profile, RefusedAndFailedWritesLeaveTheFileAsItWas) {
    const std::string before = "[Zelbrim]\r\nClipDir=C:\\\r\n[Other]\r\nk=v\r\n";
    const std::string path = c + "/ZELVANES.INI";
    Put(path, before);
    // Checks the bytes and also that the file is the directory's single entry, so a temporary file
    // left by a failed write is caught.
    auto unchanged = [&] {
        EXPECT_EQ(Get(path), before);
        EXPECT_EQ(fs::directory_iterator(c)->path().filename(), "ZELVANES.INI");
        EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), 1);
    };
    // Values that would break the line structure, or keys that would read back as
    // something else.
    struct Bad {
        // A line break in a value would start a line of its own. "a=b" would read back as key "a",
        // ";x" as a comment and "[x" as a section header, while blanks are trimmed to nothing. A
        // ']' would close the section's header early, and a section needs a name.
        const char *section, *key, *value;
    } bad[] = {
        {"Zelbrim", "ClipDir", "x\r\n[Other]\r\nk=evil"},
        {"Zelbrim", "ClipDir", "x\ny"},
        {"Zelbrim", "a=b", "1"},
        {"Zelbrim", ";x", "1"},
        {"Zelbrim", "[x", "1"},
        {"Zelbrim", "  ", "1"},
        {"Zel]brim", "k", "1"},
        {"", "k", "1"},
        {nullptr, "k", "1"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.key);
        EXPECT_FALSE(WritePrivateProfileString(b.section, b.key, b.value, "ZELVANES.INI"));
        unchanged();
    }
    // A write creates the file but not the directory it should lie in.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", "C:\\NODIR\\X.INI"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", "Q:\\X.INI"));

    // The new content is written first and then renamed over the file, so a failing rename must
    // leave the old bytes in place. Only one rename fails; the last write of this test succeeds
    // without a reset.
    FailNthRename(1);
    EXPECT_FALSE(WritePrivateProfileString("Zelbrim", "ClipDir", "D:\\", "ZELVANES.INI"));
    unchanged();
    // Ten bytes are fewer than the new content needs, so the write breaks off midway, before it
    // can replace the file.
    DiskFullAfter(10);
    EXPECT_FALSE(WritePrivateProfileString("Zelbrim", "ClipDir", "D:\\", "ZELVANES.INI"));
    unchanged();
    // -1 lifts the limit. The same write then succeeds, which shows that the failures above came
    // from the injected errors and not from the arguments.
    DiskFullAfter(-1);
    EXPECT_TRUE(WritePrivateProfileString("Zelbrim", "ClipDir", "D:\\", "ZELVANES.INI"));
    EXPECT_EQ(Get(path), "[Zelbrim]\r\nClipDir=D:\\\r\n[Other]\r\nk=v\r\n");
}

TEST_F(Profile, HugeFilesAreNeitherReadNorRewritten) {
    // A large but plausible file works, with the key at its very end.
    std::string big = "[Pad]\r\n";
    // Grows the file to at least 2 MiB. Each key takes its number from the current length, so no
    // two keys are alike.
    while (big.size() < (2u << 20))
        big += "key" + std::to_string(big.size()) + "=" + std::string(60, 'v') + "\r\n";
    Put(c + "/BIG.INI", big + "[Zelbrim]\r\nSizes=1,2,3");
    char buf[32];
    EXPECT_EQ(GetPrivateProfileString("Zelbrim", "Sizes", "", buf, sizeof buf, "BIG.INI"), 5);
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "Sizes", "4,5,6", "BIG.INI"));
    // The new value is as long as the old, and no final newline is added where there was none.
    EXPECT_EQ(Get(c + "/BIG.INI"), big + "[Zelbrim]\r\nSizes=4,5,6");

    // A file past any sensible size (sparse, so the test stays cheap) is left alone.
    std::string huge = c + "/HUGE.INI";
    Put(huge, "[Zelbrim]\r\nSizes=1,2,3\r\n");
    // Extending by truncate adds a hole that reads as zero bytes and takes up almost no disk
    // space.
    ASSERT_EQ(truncate(huge.c_str(), 40 << 20), 0);
    // The key stands in the first line of its section, yet the default "d" comes back: the size
    // alone decides, before any parsing.
    EXPECT_EQ(GetPrivateProfileString("Zelbrim", "Sizes", "d", buf, sizeof buf, "HUGE.INI"), 1);
    // The write must fail too. Treating the unread file as empty and writing it anew would lose
    // its content.
    EXPECT_FALSE(WritePrivateProfileString("Zelbrim", "Sizes", "4,5,6", "HUGE.INI"));
    EXPECT_EQ(fs::file_size(huge), uintmax_t(40) << 20);
    char head[24];
    // The head is 24 bytes, 11 for the section line and 13 for the key line. It holds no
    // terminator, so the comparison passes the length.
    std::ifstream(huge, std::ios::binary).read(head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), "[Zelbrim]\r\nSizes=1,2,3\r\n");
}

// Garbage in the shape of an initialisation file: every write keeps the original bytes in
// front of what it adds, and reads back what it wrote.
TEST_F(Profile, RandomGarbageIsNeverLostOrMisread) {
    // The array also ends with the literal's own NUL. The index is taken modulo sizeof less 1, so
    // that NUL is left out and the embedded one is as likely as the other bytes.
    const char alphabet[] = "[]=;\r\n \tab\0\xff"; // the bytes the parser cares about
    std::string path = c + "/G.INI";
    // A fixed seed gives the same 100 inputs in each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after short
    // periods, which is why the byte index below uses the value shifted right by 8.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::string junk;
        for (uint32_t n = next() % 600; n > 0; --n)
            junk += alphabet[(next() >> 8) % (sizeof alphabet - 1)];
        Put(path, junk);
        char buf[16];
        // The results are not looked at, since they depend on the garbage; these two calls only
        // have to get through it.
        GetPrivateProfileString("a", "b", "", buf, sizeof buf, "G.INI");
        GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, "G.INI");
        // The alphabet has no letters but a and b, so the garbage cannot contain [Zelbrim] and
        // this write has to add the section at the end.
        ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "ClipDir", "one", "G.INI"));
        std::string once = Get(path);
        ASSERT_EQ(once.compare(0, junk.size(), junk), 0);
        // "one" and "two" are equally long, so replacing the value must leave the file's size as
        // it was. A second section or key would make it longer.
        ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "ClipDir", "two", "G.INI"));
        ASSERT_EQ(GetPrivateProfileString("Zelbrim", "ClipDir", "", buf, sizeof buf, "G.INI"), 3);
        EXPECT_STREQ(buf, "two");
        std::string twice = Get(path);
        EXPECT_EQ(twice.substr(0, junk.size()), junk);
        EXPECT_EQ(twice.size(), once.size());
        // Deleting the added section must not take any of the garbage with it. Only the front is
        // compared, as the line break put before the section may remain.
        ASSERT_TRUE(WritePrivateProfileString("Zelbrim", nullptr, nullptr, "G.INI"));
        EXPECT_EQ(Get(path).substr(0, junk.size()), junk);
    }
}

// The cache keeps a file only once its last change is older than the clock's resolution;
// waits until the file at path is that old.
static void WaitUntilSettled(const std::string& path) {
    struct stat st;
    // A failed assertion in here ends this helper only; the calling test goes on, marked as
    // failed.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    timespec now;
    for (int i = 0; i < 1000; ++i) {
        clock_gettime(CLOCK_REALTIME, &now);
        // The difference of the nanoseconds may be negative, and the scaled seconds make up for
        // it: from 4.98 s to 5.05 s is 1000 - 930 = 70 ms, which is not yet more than the 100 ms
        // asked for.
        if ((now.tv_sec - st.st_ctim.tv_sec) * 1000000000LL + now.tv_nsec - st.st_ctim.tv_nsec >
            100000000LL)
            return;
        usleep(10000);
    }
    // Reached after 1000 sleeps of 10 ms, about ten seconds.
    FAIL() << "the clock did not move";
}

TEST_F(Profile, AnUnchangedFileIsReadOnceAndAChangeByAnyoneIsSeen) {
    std::string path = c + "/ZELVANES.INI";
    Put(path, "[Zelbrim]\r\nClipDir=C:\\\r\nSizes=4000,200,2\r\n");
    WaitUntilSettled(path);
    char v[64];
    // The counter may already have moved, so the checks compare against its value at this point.
    uint32_t reads = ProfileFileReads();
    for (const char* key : {"ClipDir", "Sizes", "ClipStartup", "ClipDir"})
        GetPrivateProfileString("Zelbrim", key, "", v, sizeof v, "ZELVANES.INI");
    // Four lookups, one of a missing key and one repeated, cost a single read. Without the wait
    // above the file would be too fresh to be kept and would be read again.
    EXPECT_EQ(ProfileFileReads(), reads + 1);

    // Our own write keeps the cache true.
    ASSERT_TRUE(WritePrivateProfileString("Zelbrim", "Sizes", "128,50,2", "ZELVANES.INI"));
    GetPrivateProfileString("Zelbrim", "Sizes", "", v, sizeof v, "ZELVANES.INI");
    EXPECT_STREQ(v, "128,50,2");
    // Neither the write nor the lookup after it has read the file again.
    EXPECT_EQ(ProfileFileReads(), reads + 1);

    // Another program rewrites the file in place, to the same size.
    WaitUntilSettled(path);
    // The size does not change, so it cannot give the change away. The file had settled first,
    // which makes sure that the time of this change differs from the cached one.
    Put(path, "[Zelbrim]\r\nClipDir=C:\\\r\nSizes=999,50,2\r\n");
    GetPrivateProfileString("Zelbrim", "Sizes", "", v, sizeof v, "ZELVANES.INI");
    EXPECT_STREQ(v, "999,50,2");
    // Or replaces it by a rename, as editors do.
    Put(path + ".new", "[Zelbrim]\r\nSizes=777,50,2\r\n");
    // The path now names a different file, and the old one's cached content must not be used for
    // it.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    GetPrivateProfileString("Zelbrim", "Sizes", "", v, sizeof v, "ZELVANES.INI");
    EXPECT_STREQ(v, "777,50,2");
    // A file changed only just now may change again within one tick of the file
    // system's clock, keeping its size and times: each such change is still seen.
    for (const char* sizes : {"111,50,2", "222,50,2", "333,50,2"}) {
        // There is no wait between these writes on purpose: content cached from one round would be
        // returned wrongly in the next.
        Put(path, std::string("[Zelbrim]\r\nSizes=") + sizes + "\r\n");
        GetPrivateProfileString("Zelbrim", "Sizes", "", v, sizeof v, "ZELVANES.INI");
        EXPECT_STREQ(v, sizes);
    }
    // And a deleted file is gone at once.
    std::remove(path.c_str());
    // The cache must not outlive the file, so the lookup falls back to its default.
    GetPrivateProfileString("Zelbrim", "Sizes", "gone", v, sizeof v, "ZELVANES.INI");
    EXPECT_STREQ(v, "gone");
}
