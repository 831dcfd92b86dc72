// DOS paths: the drive mapping, case-insensitive resolution, refusal of paths that are too
// long or cannot be mapped, the host-to-DOS direction and the current directory.
#include "file_fixture.h"
#include "kernel/charset.h"

#include <algorithm>
#include <filesystem>

using namespace win16;
namespace fs = std::filesystem;

using Paths = ScratchHome;

TEST_F(Paths, DrivesFollowTheEnvironmentAndTheHomeIsCreatedPrivate) {
    EXPECT_EQ(DriveRoot('C'), c);
    EXPECT_EQ(DriveRoot('c'), c);
    EXPECT_EQ(DriveRoot('H'), home);
    EXPECT_EQ(DriveRoot('Z'), "/");
    EXPECT_EQ(DriveRoot('D'), "");
    EXPECT_TRUE(fs::is_directory(c));
    EXPECT_EQ(Mode(c), 0700u);

    // Without XDG_DATA_HOME (or with a relative one, which XDG says to ignore) the home
    // lies under ~/.local/share.
    std::string other = root + "/other";
    fs::create_directories(other);
    setenv("HOME", other.c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    ResetDrives();
    EXPECT_EQ(DriveRoot('C'), other + "/.local/share/zelvanes");
    EXPECT_EQ(Mode(other + "/.local/share"), 0700u);
    unsetenv("XDG_DATA_HOME");
    ResetDrives();
    EXPECT_EQ(DriveRoot('H'), other);
    EXPECT_EQ(DosCurrentDirectory(), "C:\\");
}

TEST_F(Paths, ComponentsResolveCaseInsensitivelyAndNewNamesStayAsWritten) {
    fs::create_directories(c + "/Data");
    Put(c + "/Data/Clips.DAT", "x");
    fs::create_directories(c + "/Mix");
    fs::create_directories(c + "/MIX");
    fs::create_directories(home + "/Notes");

    struct Case {
        const char* dos;
        std::string host, found;
        bool exists;
    } cases[] = {
        {"C:\\DATA\\CLIPS.DAT", c + "/Data/Clips.DAT", "C:\\Data\\Clips.DAT", true},
        {"c:/data/clips.dat", c + "/Data/Clips.DAT", "C:\\Data\\Clips.DAT", true},
        {"C:\\DATA\\", c + "/Data", "C:\\Data", true},
        {"C:\\Data\\New.Txt", c + "/Data/New.Txt", "C:\\Data\\New.Txt", false},
        {"C:\\NODIR\\X.TXT", c + "/NODIR/X.TXT", "C:\\NODIR\\X.TXT", false},
        {"C:\\DATA\\.\\..\\DATA\\CLIPS.DAT", c + "/Data/Clips.DAT", "C:\\Data\\Clips.DAT", true},
        {"DATA\\CLIPS.DAT", c + "/Data/Clips.DAT", "C:\\Data\\Clips.DAT", true},
        {"\\data", c + "/Data", "C:\\Data", true},
        {"C:", c, "C:\\", true},
        {"C:\\Mix", c + "/Mix", "C:\\Mix", true}, // an exact match wins
        {"C:\\mix", c + "/MIX", "C:\\MIX", true}, // else the first in byte order
        {"H:\\NOTES", home + "/Notes", "H:\\Notes", true},
        {"H:\\", home, "H:\\", true},
        {"Z:\\TMP", "/tmp", "Z:\\tmp", true},
        {"Z:\\", "/", "Z:\\", true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.dos);
        auto r = ResolveDosPath(t.dos);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->host, t.host);
        EXPECT_EQ(r->dos, t.found);
        EXPECT_EQ(r->exists, t.exists);
    }
}

// The configuration's edit field turns what the user types into upper case, letters
// beyond ASCII included, so the match folds them too.
TEST_F(Paths, NonAsciiNamesMatchInTheAnsiSetsUpperCase) {
    fs::create_directories(home + "/Cl\xC3\xA9s");
    SelectCharset(Charset::Utf8);
    auto r = ResolveDosPath("H:\\CL\xC3\x89S");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->host, home + "/Cl\xC3\xA9s");
    EXPECT_TRUE(r->exists);
    EXPECT_FALSE(ResolveDosPath("H:\\CLES")->exists);
    ResetCharset();
}

TEST_F(Paths, PathsThatAreTooLongOrCannotBeMappedAreRefused) {
    std::string longest = "C:\\" + std::string(kMaxDosPath - 3, 'A');
    EXPECT_TRUE(FullDosPath(longest));
    EXPECT_FALSE(FullDosPath(longest + "B"));
    EXPECT_FALSE(DosToHostPath(longest + "B"));
    for (const char* bad :
         {"", "D:\\X", "A:", "C:\\..", "C:\\A\\..\\..\\B", "C:\\A\\\\B", "C:\\A*B", "C:\\A?B",
          "C:\\A|B", "C:\\A:B", "C:\\A<B", "C:\\A\"B", "C:\\A\tB", "1:\\X"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FullDosPath(bad));
        EXPECT_FALSE(ResolveDosPath(bad));
    }
    // A relative name that becomes too long against the current directory is refused too.
    std::string deep = c + "/" + std::string(100, 'd');
    fs::create_directories(deep);
    ASSERT_TRUE(SetDosCurrentDirectory("C:\\" + std::string(100, 'D')));
    EXPECT_TRUE(FullDosPath(std::string(23, 'n')));
    EXPECT_FALSE(FullDosPath(std::string(24, 'n')));
}

TEST_F(Paths, HostPathsMapBackToTheirDrive) {
    std::string sibling = "Z:\\" + home.substr(1) + "2\\x";
    for (char& ch : sibling)
        if (ch == '/')
            ch = '\\';
    struct Case {
        std::string host;
        std::optional<std::string> dos;
    } cases[] = {
        {c + "/Zelbrim.dat", "C:\\Zelbrim.dat"},
        {c, "C:\\"},
        {home + "/notes/a b.txt", "H:\\notes\\a b.txt"},
        {home, "H:\\"},
        {home + "2/x", sibling}, // a sibling of HOME is not inside it
        {"/etc/passwd", "Z:\\etc\\passwd"},
        {"/", "Z:\\"},
        {"/tmp//x/../y/", "Z:\\tmp\\y"},
        {home + "/a:b", std::nullopt},
        {home + "/a\\b", std::nullopt},
        {"relative/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.host);
        auto dos = HostToDosPath(t.host);
        EXPECT_EQ(dos, t.dos);
    }
    // And back again.
    fs::create_directories(home + "/Notes");
    auto dos = HostToDosPath(home + "/Notes");
    ASSERT_TRUE(dos);
    EXPECT_EQ(DosToHostPath(*dos), home + "/Notes");
}

TEST_F(Paths, RelativePathsFollowTheCurrentDirectory) {
    fs::create_directories(c + "/Work/Sub");
    Put(c + "/Work/file.txt", "x");
    EXPECT_EQ(DosCurrentDirectory(), "C:\\");
    EXPECT_FALSE(SetDosCurrentDirectory("C:\\MISSING"));
    EXPECT_FALSE(SetDosCurrentDirectory("C:\\WORK\\FILE.TXT"));
    ASSERT_TRUE(SetDosCurrentDirectory("c:\\work"));
    EXPECT_EQ(DosCurrentDirectory(), "C:\\Work");
    EXPECT_EQ(FullDosPath("FILE.TXT"), "C:\\Work\\FILE.TXT");
    EXPECT_EQ(ResolveDosPath("FILE.TXT")->dos, "C:\\Work\\file.txt");
    EXPECT_EQ(FullDosPath("C:SUB"), "C:\\Work\\SUB");
    EXPECT_EQ(FullDosPath("..\\X"), "C:\\X");
    EXPECT_EQ(FullDosPath("\\X"), "C:\\X");
    EXPECT_EQ(FullDosPath("H:X"), "H:\\X"); // another drive starts at its root
    EXPECT_TRUE(IsBareFileName("ZELVANES.INI"));
    EXPECT_FALSE(IsBareFileName("C:ZELVANES.INI"));
    EXPECT_FALSE(IsBareFileName(".\\ZELVANES.INI"));
}

TEST_F(Paths, TheStateDirectoryFollowsXdgAndIsMadePrivate) {
    char dir[128];
    std::string outside = root + "/state"; // beside the home, so on Z:
    std::string outsideDos = "Z:" + outside + "/zelbrim/";
    std::replace(outsideDos.begin(), outsideDos.end(), '/', '\\');
    struct Case {
        const char* xdg; // XDG_STATE_HOME, or unset for null
        std::string host, dos;
    } cases[] = {
        {nullptr, home + "/.local/state/zelbrim", "H:\\.local\\state\\zelbrim\\"},
        {"relative/dir", home + "/.local/state/zelbrim", "H:\\.local\\state\\zelbrim\\"},
        {outside.c_str(), outside + "/zelbrim", outsideDos},
    };
    for (const Case& k : cases) {
        if (k.xdg)
            setenv("XDG_STATE_HOME", k.xdg, 1);
        else
            unsetenv("XDG_STATE_HOME");
        ASSERT_EQ(GetStateDirectory("zelbrim", dir, sizeof dir), k.dos.size()) << k.host;
        EXPECT_EQ(std::string(dir), k.dos);
        EXPECT_TRUE(fs::is_directory(k.host));
        EXPECT_EQ(Mode(k.host), 0700u);
    }
    unsetenv("XDG_STATE_HOME");
    // A path that does not fit, a name that is not one, a name taken by a file.
    EXPECT_EQ(GetStateDirectory("zelbrim", dir, 10), 0u);
    EXPECT_EQ(GetStateDirectory("a\\b", dir, sizeof dir), 0u);
    Put(home + "/.local/state/taken", "x");
    EXPECT_EQ(GetStateDirectory("taken", dir, sizeof dir), 0u);
}
