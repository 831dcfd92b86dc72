// The file calls over DOS paths: _l handles, OpenFile's search, GetTempFileName, delete,
// the atomic rename (also across file systems) and the injected faults.
#include "file_fixture.h"

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

using namespace win16;
namespace fs = std::filesystem;

using Files = ScratchHome;

// Follows one file through its handles: written, cut to "hello", changed to "Jello" and finally
// emptied. The later sections depend on the content left by the earlier ones.
TEST_F(Files, HandleCallsReadWriteSeekAndTruncate) {
    HFILE f = _lcreat("C:\\Notes.TXT", 0);
    ASSERT_NE(f, HFILE_ERROR);
    // DOS gives handles 0 to 4 to the standard devices, so the first file handle is 5 or more.
    EXPECT_GE(f, 5);
    EXPECT_LT(f, 100);
    EXPECT_EQ(Mode(c + "/Notes.TXT"), 0600u);
    EXPECT_EQ(_lwrite(f, "hello world", 11), 11);
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 11);
    // Five bytes back from the end of eleven is position 6, the "w" of "world".
    EXPECT_EQ(_llseek(f, -5, FILE_END), 6);
    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(_lread(f, buf, sizeof buf), 0); // end of file
    EXPECT_EQ(_llseek(f, 5, FILE_BEGIN), 5);
    EXPECT_EQ(_lwrite(f, "", 0), 0); // a count of 0 cuts the file here
    // A position before the start is refused, and so is origin 3, since the defined origins are 0,
    // 1 and 2.
    EXPECT_EQ(_llseek(f, -1, FILE_BEGIN), HFILE_ERROR);
    EXPECT_EQ(_llseek(f, 0, 3), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(Get(c + "/Notes.TXT"), "hello");

    // Opened read only, the file refuses writes; the name resolves in any case.
    HFILE r = _lopen("c:\\notes.txt", OF_READ);
    ASSERT_NE(r, HFILE_ERROR);
    // _lread and _lwrite return an unsigned count, so the error value has to be cast before it is
    // compared.
    EXPECT_EQ(_lwrite(r, "x", 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lread(r, buf, 2), 2);
    // The reading handle r is still open, so this also checks that one file can have two handles
    // with separate access rights.
    HFILE w = _lopen("C:\\NOTES.TXT", OF_WRITE | OF_SHARE_DENY_WRITE);
    ASSERT_NE(w, HFILE_ERROR);
    EXPECT_NE(w, r);
    EXPECT_EQ(_lread(w, buf, 2), UINT(HFILE_ERROR));
    // Opening for writing does not empty the file: one byte replaces the "h" and the other four
    // stay, which gives "Jello".
    EXPECT_EQ(_lwrite(w, "J", 1), 1);
    _lclose(w);
    HFILE rw = _lopen("C:\\NOTES.TXT", OF_READWRITE);
    EXPECT_EQ(_lread(rw, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "Jello");
    _lclose(rw);
    _lclose(r);

    // _lcreat empties an existing file and keeps its name as found.
    HFILE again = _lcreat("C:\\NOTES.TXT", 0);
    ASSERT_NE(again, HFILE_ERROR);
    _lclose(again);
    EXPECT_EQ(Get(c + "/Notes.TXT"), "");
    // Host names are case sensitive, so a second file with the upper-case name would show that the
    // lookup had missed the existing one.
    EXPECT_FALSE(Exists(c + "/NOTES.TXT"));

    // Failures.
    EXPECT_EQ(_lopen("C:\\MISSING.TXT", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("C:\\", OF_READ), HFILE_ERROR); // a directory
    // 3 is no access mode; reading, writing and both are 0, 1 and 2.
    EXPECT_EQ(_lopen("C:\\NOTES.TXT", 3), HFILE_ERROR);
    EXPECT_EQ(_lopen("Q:\\NOTES.TXT", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat("C:\\NODIR\\X.TXT", 0), HFILE_ERROR);
    // With "C:\" in front, the name is longer than the 128 bytes that OFSTRUCT has for a path.
    EXPECT_EQ(_lcreat(("C:\\" + std::string(130, 'x')).c_str(), 0), HFILE_ERROR);
    // Numbers on either side of the table are refused: 4 lies below the first file handle, 200
    // above the last.
    EXPECT_EQ(_lread(4, buf, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lwrite(HFILE_ERROR, buf, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_llseek(200, 0, 0), HFILE_ERROR);
}

TEST_F(Files, HandleTableRunsOutCleanlyAndReusesNumbers) {
    Put(c + "/a", "a");
    std::vector<HFILE> open;
    for (;;) {
        HFILE h = _lopen("C:\\A", OF_READ);
        if (h == HFILE_ERROR)
            break;
        open.push_back(h);
        // Stops the loop if opening never fails, instead of letting the test run on for ever.
        ASSERT_LT(open.size(), 1000u);
    }
    EXPECT_GE(open.size(), 20u);
    // The table is full at this point, so the closed number is the only free one and the next open
    // must return it.
    HFILE freed = open[3];
    _lclose(freed);
    EXPECT_EQ(_lopen("C:\\A", OF_READ), freed);
}

TEST_F(Files, TwelvePointEightMegabytesAtThirtyTwoBitOffsets) {
    // Exactly 400 chunks of 32000 bytes, so the writing loop ends on kSize without a short last
    // chunk.
    constexpr LONG kSize = 12800000;
    constexpr UINT kChunk = 32000;
    // pos * 7 alone repeats every 256 bytes and would hide an offset that is wrong by a multiple
    // of 64 KB. Adding pos / 65536 shifts the pattern in each 64 KB block: position 0 gives 0,
    // position 65536 gives 1.
    auto byteAt = [](LONG pos) { return char((pos * 7 + pos / 65536) & 0xFF); };
    std::vector<char> chunk(65000);
    HFILE f = _lcreat("C:\\BIG.DAT", 0);
    ASSERT_NE(f, HFILE_ERROR);
    for (LONG pos = 0; pos < kSize; pos += kChunk) {
        for (UINT i = 0; i < kChunk; ++i)
            chunk[i] = byteAt(pos + LONG(i));
        ASSERT_EQ(_lwrite(f, chunk.data(), kChunk), kChunk);
    }
    EXPECT_EQ(_llseek(f, 0, FILE_END), kSize);
    _lclose(f);
    EXPECT_EQ(fs::file_size(c + "/BIG.DAT"), uintmax_t(kSize));

    f = _lopen("C:\\BIG.DAT", OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    // Places past 64 KB and past 8 MB, from each origin.
    for (LONG at : {LONG(65535), LONG(65536), LONG(1) << 20, LONG(8388607), kSize - 100}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(_llseek(f, at, FILE_BEGIN), at);
        char got[100];
        // The last place starts 100 bytes before the end, so this read stops exactly at the end of
        // the file.
        UINT want = UINT(std::min<LONG>(100, kSize - at));
        ASSERT_EQ(_lread(f, got, want), want);
        for (UINT i = 0; i < want; ++i)
            ASSERT_EQ(got[i], byteAt(at + LONG(i)));
        // The read has moved the position to at + want, so going back by want lands on at again.
        EXPECT_EQ(_llseek(f, -LONG(want), FILE_CURRENT), at);
        // at - kSize is negative: for 65536 it is -12734464 from the end, an offset that needs
        // more than 16 bits.
        EXPECT_EQ(_llseek(f, at - kSize, FILE_END), at);
    }
    // Read the whole file back sequentially.
    ASSERT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
    LONG pos = 0;
    for (;;) {
        // 65000 is above 32767, so the count and the result have to be treated as unsigned. The
        // file takes 196 full reads and one of 60000 bytes.
        UINT n = _lread(f, chunk.data(), 65000);
        ASSERT_NE(n, UINT(HFILE_ERROR));
        if (n == 0)
            break;
        // Checks a sample to save time; a step of 997 falls on different offsets within the
        // 256-byte pattern.
        for (UINT i = 0; i < n; i += 997)
            ASSERT_EQ(chunk[i], byteAt(pos + LONG(i)));
        pos += n;
    }
    EXPECT_EQ(pos, kSize);
    // Overwrite one byte far out and cut the file there.
    ASSERT_EQ(_llseek(f, 10000000, FILE_BEGIN), 10000000);
    EXPECT_EQ(_lwrite(f, "!", 1), 1);
    EXPECT_EQ(_lwrite(f, "", 0), 0);
    // The byte written at 10000000 is kept, and the cut comes right after it.
    EXPECT_EQ(_llseek(f, 0, FILE_END), 10000001);
    _lclose(f);
}

TEST_F(Files, OpenFileSearchesTheCurrentThenTheWindowsDirectory) {
    fs::create_directories(c + "/Work");
    // The root of C: acts as the Windows directory, as GetWindowsDirectory shows at the end of
    // this test. home is the root of H:, which the search must leave out.
    Put(c + "/Zelvanes.ini", "root");
    Put(home + "/ONLYHOME.INI", "home");
    OFSTRUCT of;

    // Found in the Windows directory, spelt as on disk.
    ASSERT_NE(OpenFile("ZELVANES.INI", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\Zelvanes.ini");
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    // The current directory comes first.
    ASSERT_TRUE(SetDosCurrentDirectory("C:\\WORK"));
    Put(c + "/Work/ZELVANES.INI", "work");
    ASSERT_NE(OpenFile("zelvanes.ini", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\Work\\ZELVANES.INI");
    // Not found: not in the current directory, not in C:\ and never on the host's PATH.
    EXPECT_EQ(OpenFile("ONLYHOME.INI", &of, OF_EXIST), HFILE_ERROR);
    // DOS error 2 means that the file was not found; error 3, expected further down, means that
    // its directory was not.
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_EQ(OpenFile("sh", &of, OF_EXIST), HFILE_ERROR);
    // A full path is taken as it is.
    ASSERT_NE(OpenFile("H:\\onlyhome.ini", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "H:\\ONLYHOME.INI");
    EXPECT_EQ(OpenFile("C:\\NODIR\\X.INI", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 3);
    EXPECT_EQ(OpenFile(("C:\\" + std::string(130, 'x')).c_str(), &of, OF_EXIST), HFILE_ERROR);
    // Without an OFSTRUCT the call fails, even for a plain existence check.
    EXPECT_EQ(OpenFile("C:\\X", nullptr, OF_EXIST), HFILE_ERROR);

    // Open for reading: a live handle.
    HFILE h = OpenFile("C:\\ZELVANES.INI", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buf[8] = {};
    // Seven bytes are asked for and four are there. The zeroed eighth byte keeps buf terminated.
    EXPECT_EQ(_lread(h, buf, 7), 4);
    EXPECT_STREQ(buf, "root");
    _lclose(h);
    // Create, reopen by the stored name, parse, delete.
    h = OpenFile("NEW.TXT", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // A bare name is created in the current directory, which is still C:\Work, not in the Windows
    // directory.
    EXPECT_STREQ(of.szPathName, "C:\\Work\\NEW.TXT");
    EXPECT_EQ(_lwrite(h, "n", 1), 1);
    _lclose(h);
    EXPECT_EQ(Mode(c + "/Work/NEW.TXT"), 0600u);
    // With no name given, the path comes from szPathName, so of must still hold what the creating
    // call stored.
    h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    // OF_PARSE opens nothing and needs no existing file: it resolves the "..", stores the full
    // path and returns 0.
    EXPECT_EQ(OpenFile("C:\\Work\\..\\P.TXT", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "C:\\P.TXT");
    EXPECT_NE(OpenFile("C:\\WORK\\NEW.TXT", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(Exists(c + "/Work/NEW.TXT"));
    EXPECT_EQ(OpenFile("C:\\WORK\\NEW.TXT", &of, OF_DELETE), HFILE_ERROR);

    char dir[8];
    // The result is the length of "C:\" without its terminator.
    EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), 3);
    EXPECT_STREQ(dir, "C:\\");
}

TEST_F(Files, TempFileNamesAreNewExclusivePrivateFiles) {
    char name[144];
    // The drive letter goes in the low byte beside TF_FORCEDRIVE. Only the first three letters of
    // the prefix enter the name, and the number returned is the one in the name, as four hex
    // digits.
    int n = GetTempFileName(TF_FORCEDRIVE | 'C', "Zelbrim", 0, name);
    ASSERT_NE(n, 0);
    char expect[32];
    snprintf(expect, sizeof expect, "C:\\~Zel%04X.TMP", n);
    EXPECT_STREQ(name, expect);
    auto host = DosToHostPath(name);
    ASSERT_TRUE(host);
    // name + 3 skips "C:\" and leaves the bare file name.
    EXPECT_EQ(*host, c + "/" + std::string(name + 3));
    EXPECT_TRUE(Exists(*host));
    EXPECT_EQ(Mode(*host), 0600u);
    EXPECT_EQ(fs::file_size(*host), 0u);

    // Names already taken, in any case, are passed over (numbers count on from the last
    // one and never give 0).
    std::vector<int> next;
    // Works out the three numbers due next, wrapping at 16 bits and leaving out 0: after 0xFFFE
    // come 0xFFFF, 1 and 2.
    for (int k = n + 1; next.size() < 3; ++k)
        if (k & 0xFFFF)
            next.push_back(k & 0xFFFF);
    // Builds the host name in lower case, while generated names use upper case, so a
    // case-sensitive check would miss the collision.
    auto taken = [&](int number) {
        char buf[32];
        snprintf(buf, sizeof buf, "/~zel%04x.tmp", number);
        return c + buf;
    };
    Put(taken(next[0]), "keep");
    Put(taken(next[1]), "keep");
    // The first two numbers are occupied, so the third is returned. The drive letter works in
    // lower case too.
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'c', "Zelbrim", 0, name), next[2]);
    EXPECT_EQ(Get(taken(next[0])), "keep");
    EXPECT_EQ(Get(taken(next[1])), "keep");

    // The other drives' temporary directories.
    ASSERT_NE(GetTempFileName(TF_FORCEDRIVE | 'H', "ab", 0, name), 0);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(H:\\~ab[0-9A-F]{4}\.TMP)"))) << name;
    EXPECT_TRUE(Exists(home + "/" + std::string(name + 3)));
    ASSERT_NE(GetTempFileName(TF_FORCEDRIVE | 'Z', "zbt", 0, name), 0);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Z:\\TMP\\~zbt[0-9A-F]{4}\.TMP)"))) << name;
    // name + 7 skips "Z:\TMP\"; on the host that directory is /tmp.
    std::string inTmp = "/tmp/" + std::string(name + 7);
    EXPECT_EQ(Mode(inTmp), 0600u);
    // This file lies outside the scratch root, so TearDown would leave it behind.
    unlink(inTmp.c_str());

    // A given number only forms the name.
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'C', "Zelbrim", 0x12AB, name), 0x12AB);
    EXPECT_STREQ(name, "C:\\~Zel12AB.TMP");
    EXPECT_FALSE(Exists(c + "/~Zel12AB.TMP"));

    // Failures create nothing.
    auto before = Listing(c);
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'Q', "Zel", 0, name), 0);
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'C', "a\\b", 0, name), 0);
    // The fault counts calls from here and fires once, so the next call fails and the one after it
    // succeeds again.
    FailNthTempFileName(1);
    EXPECT_EQ(GetTempFileName(TF_FORCEDRIVE | 'C', "Zelbrim", 0, name), 0);
    EXPECT_EQ(Listing(c), before);
    EXPECT_NE(GetTempFileName(TF_FORCEDRIVE | 'C', "Zelbrim", 0, name), 0);
}

TEST_F(Files, InjectedWriteAndCreateFaults) {
    HFILE f = _lcreat("C:\\F.DAT", 0);
    ASSERT_NE(f, HFILE_ERROR);
    // Counting starts here: "abc" is written, "def" fails without leaving a byte, and "ghi"
    // follows directly after "abc".
    FailNthWrite(2);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3);
    EXPECT_EQ(_lwrite(f, "def", 3), UINT(HFILE_ERROR));
    EXPECT_EQ(_lwrite(f, "ghi", 3), 3);
    // The next write stores only two bytes of its three, so "jk" is kept and "l" is lost.
    ShortNthWrite(1, 2);
    EXPECT_EQ(_lwrite(f, "jkl", 3), 2);
    EXPECT_EQ(_lwrite(f, "mno", 3), 3);
    // Four bytes are left for later writes: "pq" takes two, "rst" gets the other two as "rs", and
    // "uvw" gets none. A full disk shows as a short count, not as HFILE_ERROR.
    DiskFullAfter(4);
    EXPECT_EQ(_lwrite(f, "pq", 2), 2);
    EXPECT_EQ(_lwrite(f, "rst", 3), 2);
    EXPECT_EQ(_lwrite(f, "uvw", 3), 0);
    _lclose(f);
    EXPECT_EQ(Get(c + "/F.DAT"), "abcghijkmnopqrs");

    // A failing _lcreat leaves an existing file as it was.
    DiskFullAfter(-1);
    FailNthCreate(1);
    EXPECT_EQ(_lcreat("C:\\F.DAT", 0), HFILE_ERROR);
    EXPECT_EQ(Get(c + "/F.DAT"), "abcghijkmnopqrs");
    OFSTRUCT of;
    // The first fault was spent on _lcreat, so OpenFile needs one of its own.
    FailNthCreate(1);
    EXPECT_EQ(OpenFile("C:\\F.DAT", &of, OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(Get(c + "/F.DAT"), "abcghijkmnopqrs");

    ResetFileFaults();
    f = _lopen("C:\\F.DAT", OF_WRITE);
    EXPECT_EQ(_lwrite(f, "ABCDEFGH", 8), 8);
    EXPECT_TRUE(DosFlushFile(f));
    _lclose(f);
    // The handle is closed by now, so there is nothing to flush and the call reports failure.
    EXPECT_FALSE(DosFlushFile(f));
}

TEST_F(Files, InjectedReadFaults) {
    Put(c + "/R.DAT", "abcdefghij");
    HFILE f = _lopen("C:\\R.DAT", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buffer[16] = {};
    // The first read takes "ab" and the second fails, leaving the position at 2.
    FailNthRead(2);
    EXPECT_EQ(_lread(f, buffer, 2), 2u);
    EXPECT_EQ(_lread(f, buffer, 2), UINT(HFILE_ERROR));
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 2) << "a failed read moves nothing";
    // The shortened read returns just "c", and the next one goes on from there with "def", so no
    // byte is skipped.
    ShortNthRead(1, 1);
    EXPECT_EQ(_lread(f, buffer, 3), 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(_lread(f, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    ShortNthRead(1, 2);
    // Cancels the short read just set up. The last read then gets all four remaining bytes, not
    // two.
    ResetFileFaults();
    EXPECT_EQ(_lread(f, buffer, 16), 4u);
    EXPECT_EQ(std::string(buffer, 4), "ghij");
    _lclose(f);
}

TEST_F(Files, DeleteAndRenameOnOneFileSystem) {
    Put(c + "/zelbrim.dat", "old");
    Put(c + "/~Zel0001.TMP", "new");
    fs::create_directories(c + "/Dir");
    EXPECT_FALSE(DosDeleteFile("C:\\MISSING"));
    // The name resolves to Dir in spite of its case, but a directory is not deleted as a file.
    EXPECT_FALSE(DosDeleteFile("C:\\DIR"));
    EXPECT_TRUE(fs::is_directory(c + "/Dir"));

    // A failed rename must leave both files untouched, so that the caller can try again, as the
    // next call does.
    FailNthRename(1);
    EXPECT_FALSE(DosRenameFile("C:\\~ZEL0001.TMP", "C:\\ZELBRIM.DAT"));
    EXPECT_EQ(Get(c + "/zelbrim.dat"), "old");
    EXPECT_EQ(Get(c + "/~Zel0001.TMP"), "new");

    // The target resolves to the existing file and is replaced, not doubled.
    EXPECT_TRUE(DosRenameFile("C:\\~ZEL0001.TMP", "C:\\ZELBRIM.DAT"));
    EXPECT_EQ(Listing(c), (std::set<std::string>{"Dir", "zelbrim.dat"}));
    EXPECT_EQ(Get(c + "/zelbrim.dat"), "new");
    // The earlier rename used up the source, so this one fails and must not harm the target.
    EXPECT_FALSE(DosRenameFile("C:\\~ZEL0001.TMP", "C:\\ZELBRIM.DAT"));
    EXPECT_FALSE(DosRenameFile("C:\\ZELBRIM.DAT", "C:\\NODIR\\X"));
    EXPECT_EQ(Get(c + "/zelbrim.dat"), "new");
    // Only the spelling changes.
    EXPECT_TRUE(DosRenameFile("C:\\zelbrim.dat", "C:\\Zelbrim.dat"));
    EXPECT_EQ(Listing(c), (std::set<std::string>{"Dir", "Zelbrim.dat"}));
    EXPECT_TRUE(DosDeleteFile("c:\\ZELBRIM.DAT"));
    EXPECT_EQ(Listing(c), std::set<std::string>{"Dir"});
}

// The copying rename, made to run on one file system, watched after every step and then
// failed at every step: the target name always holds the old file or the new one.
TEST_F(Files, CopyingRenameKeepsTheOldOrTheNewFileAtEveryStep) {
    // The two texts differ in length and content, so a half-copied target matches neither. 100000
    // bytes also leave room for the disk to fill partway.
    const std::string oldText = "old content\r\n", newText(100000, 'N');
    // Listed in the order in which they run. The observer compares steps with >=, so the
    // enumerators must be declared in this order too.
    const RenameStep steps[] = {RenameStep::CreateTemp, RenameStep::Copy, RenameStep::Flush,
                                RenameStep::Replace, RenameStep::RemoveSource};
    fs::create_directories(home + "/src");
    // Restores both files before each run, because a run may replace the target or remove the
    // source. Mode 0640 differs from the 0600 of newly created files, so the check after the
    // rename shows that the source's mode was carried over.
    auto reset = [&] {
        Put(c + "/Zelbrim.dat", oldText);
        Put(home + "/src/new.dat", newText);
        chmod((home + "/src/new.dat").c_str(), 0640);
    };
    ForceCopyingRename(true);

    reset();
    std::vector<RenameStep> seen;
    // Runs after each finished step and reads the target as another program would: old text up to
    // Flush, new text from Replace on.
    SetRenameObserver([&](RenameStep step) {
        seen.push_back(step);
        std::string now = Get(c + "/Zelbrim.dat");
        EXPECT_TRUE(now == oldText || now == newText) << int(step);
        EXPECT_EQ(now == newText, step >= RenameStep::Replace) << int(step);
    });
    ASSERT_TRUE(DosRenameFile("H:\\SRC\\NEW.DAT", "C:\\ZELBRIM.DAT"));
    EXPECT_EQ(seen, std::vector<RenameStep>(std::begin(steps), std::end(steps)));
    EXPECT_EQ(Get(c + "/Zelbrim.dat"), newText);
    EXPECT_EQ(Mode(c + "/Zelbrim.dat"), 0640u);
    EXPECT_FALSE(Exists(home + "/src/new.dat"));
    EXPECT_EQ(Listing(c), std::set<std::string>{"Zelbrim.dat"});
    SetRenameObserver(nullptr);

    for (RenameStep step : steps) {
        SCOPED_TRACE(int(step));
        reset();
        FailRenameStep(step);
        EXPECT_FALSE(DosRenameFile("H:\\SRC\\NEW.DAT", "C:\\ZELBRIM.DAT"));
        // Removing the source comes after the replacement, so a failure there still reports FALSE
        // although the target is already new. Both names then hold the new text, which is a
        // duplicate but no loss.
        bool replaced = step == RenameStep::RemoveSource;
        EXPECT_EQ(Get(c + "/Zelbrim.dat"), replaced ? newText : oldText);
        EXPECT_EQ(Get(home + "/src/new.dat"), newText);              // the source is never lost
        EXPECT_EQ(Listing(c), std::set<std::string>{"Zelbrim.dat"}); // no temporary left
    }
    FailRenameStep(RenameStep::Copy, false);

    // A disk that fills during the copy is a failed copy, not a short file.
    reset();
    // Room for 5000 of the 100000 bytes makes the copy stop partway, before the target is
    // replaced.
    DiskFullAfter(5000);
    EXPECT_FALSE(DosRenameFile("H:\\SRC\\NEW.DAT", "C:\\ZELBRIM.DAT"));
    EXPECT_EQ(Get(c + "/Zelbrim.dat"), oldText);
    EXPECT_EQ(Listing(c), std::set<std::string>{"Zelbrim.dat"});
}

// The same across a real second file system, where one is available.
TEST_F(Files, RenameAcrossFileSystems) {
    struct stat shm, mine;
    // Equal device numbers mean one file system, where the rename would not have to copy, so the
    // test is skipped.
    if (stat("/dev/shm", &shm) != 0 || stat(c.c_str(), &mine) != 0 || shm.st_dev == mine.st_dev)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/zelbrim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other = pattern;
    Put(other + "/src.dat", "moved");
    Put(c + "/dst.dat", "was here");
    // The source lies outside the scratch home, so its DOS path comes from the translation instead
    // of being spelt out.
    auto dos = HostToDosPath(other + "/src.dat");
    ASSERT_TRUE(dos);
    std::vector<RenameStep> seen;
    SetRenameObserver([&](RenameStep step) {
        seen.push_back(step);
        std::string now = Get(c + "/dst.dat");
        EXPECT_TRUE(now == "was here" || now == "moved");
    });
    EXPECT_TRUE(DosRenameFile(dos->c_str(), "C:\\DST.DAT"));
    // The same five steps as in the forced case, this time without ForceCopyingRename, which shows
    // that the copying path was chosen because of the two file systems.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Get(c + "/dst.dat"), "moved");
    EXPECT_FALSE(Exists(other + "/src.dat"));
    // The directory is not under root, so TearDown does not remove it.
    fs::remove_all(other);
}
