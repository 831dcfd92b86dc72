/*
 * Runs the reading and writing of the settings against a real INI file and checks the globals that
 * result. A test stores text with PutIni, calls ReadSettings, and then looks at Settings, DataDir,
 * ViewMode and DialogRect; the writing tests go the other way and read the keys back with Key.
 * These globals outlive a single test, so SetUp clears the ones that would carry a path or a
 * position over. Key depends on SettingsPath, which is empty until ReadSettings has filled it, so
 * ReadSettings has to come first.
 */
#include "store_fixture.h"

#include "app/geometry.h"
#include "app/popup.h"

#include <regex>

namespace {

class SettingsFile : public ProgramFiles {
  protected:
    void SetUp() override {
        ProgramFiles::SetUp();
        SettingsPath[0] = 0;
        DataDir[0] = 0;
        // A fixed screen size makes the expected dialog positions plain numbers, since positions
        // are stored in thousandths of the screen.
        ScreenWidth = 640;
        ScreenHeight = 480;
        PopupRect = RECT{};
        DialogRect = RECT{};
        ViewMode = 0;
    }
    std::string Ini() const { return Get(c + "/ZELVANES.INI"); }
    void PutIni(const std::string& text) { Put(c + "/ZELVANES.INI", text); }
    static std::string Key(const char* section, const char* key) {
        char value[200];
        // The "<missing>" default tells an absent key from one that is present but empty, as
        // ClipDir is after a first start.
        GetPrivateProfileString(section, key, "<missing>", value, sizeof value, SettingsPath);
        return value;
    }
};

TEST_F(SettingsFile, FirstStartCreatesTheFileBesideTheProgram) {
    ReadSettings();
    EXPECT_STREQ(SettingsPath, "C:\\ZELVANES.INI");
    ASSERT_TRUE(Exists(c + "/ZELVANES.INI"));
    EXPECT_TRUE(std::regex_search(Ini(), std::regex(R"(\[Zelbrim\]\r\n)"))) << Ini();
    EXPECT_EQ(Key("Zelbrim", "ClipDir"), "");
    EXPECT_EQ(Key("Zelbrim", "Sizes"), "4000,200,2");
    EXPECT_EQ(Key("Zelbrim", "ClipStartup"), "500,-1,1010100001");
    EXPECT_NE(Ini().find("ClipDir="), std::string::npos);
    // The stored position gives the dialog its first place.
    EXPECT_EQ(DialogRect.left, 320);
    EXPECT_EQ(DialogRect.top, 0);
}

TEST_F(SettingsFile, SizesAreClampedAndACommaLessValueIsRewritten) {
    PutIni("[Zelbrim]\r\nSizes=-5,-5,-5\r\n");
    ReadSettings();
    // The byte and slot counts are unsigned 16-bit, so -5 becomes 65531 and is cut to the upper
    // limit. The item count is signed, so the same -5 is raised to the lower limit of 2.
    EXPECT_EQ(Settings.maxItemBytes, 32000);
    EXPECT_EQ(Settings.maxStackItems, 2);
    EXPECT_EQ(Settings.savedSlots, 100);

    // The clamped values above are still in use; without this reset they would be the ones written
    // into the comma-less key.
    Settings = SettingsRecord{};
    PutIni("[Zelbrim]\r\nSizes=4000\r\nOther=kept\r\n");
    ReadSettings();
    EXPECT_EQ(Key("Zelbrim", "Sizes"), "4000,200,2") << "rewritten with the values in use";
    EXPECT_EQ(Key("Zelbrim", "Other"), "kept");

    PutIni("[Zelbrim]\r\nSizes=5000,300\r\n");
    // The third number is missing from the value. The 9 shows that the slot count then takes its
    // default of 2 and does not keep what was in use.
    Settings.savedSlots = 9;
    ReadSettings();
    EXPECT_EQ(Settings.maxItemBytes, 5000);
    EXPECT_EQ(Settings.maxStackItems, 300);
    EXPECT_EQ(Settings.savedSlots, 2);
}

TEST_F(SettingsFile, WriteSizesSettlesTheSlotCount) {
    ReadSettings();
    Settings.savedSlots = 5;
    DeletedSavedCount = 2;
    WriteSizes(4000, 200);
    // Slots of deleted items are given back on writing: 5 - 2 = 3, and the pending count returns
    // to 0 so that it is not taken off twice.
    EXPECT_EQ(Settings.savedSlots, 3);
    EXPECT_EQ(DeletedSavedCount, 0);
    EXPECT_EQ(Key("Zelbrim", "Sizes"), "4000,200,3");
    // 3 - 7 is -4, which is 65532 as an unsigned 16-bit number and so ends at the upper limit of
    // 100.
    DeletedSavedCount = 7; // 16-bit wrap, then the clamp
    WriteSizes(4000, 200);
    EXPECT_EQ(Settings.savedSlots, 100);

    Settings.savedSlots = 6;
    // With the data file off, the key gets the lowest slot count, 2, while memory keeps 6 until
    // the next ReadSettings.
    Settings.useDataFile = 0;
    WriteSizes(128, 2);
    EXPECT_EQ(Key("Zelbrim", "Sizes"), "128,2,2");
    EXPECT_EQ(Settings.savedSlots, 6) << "the slot count in use keeps its value";
    ReadSettings();
    EXPECT_EQ(Settings.savedSlots, 2);
}

TEST_F(SettingsFile, StartupEntryAndFamilyKeys) {
    PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\nClipStartup=100,250,0722111111\r\n"
           "[Zelvanes]\r\nFONT=Arial,12\r\nPixelUpDown=2,-3\r\n"
           "[ZELVANES_SAVES]\r\nSTARTUPSTUFF=a,b,1234567BJPS\r\n");
    ReadSettings();
    EXPECT_EQ(ViewMode, 0) << "a view digit 7";
    EXPECT_EQ(Settings.keepOnTop, 0);
    EXPECT_EQ(Settings.autoClose, 0) << "a stored 2";
    EXPECT_EQ(Settings.copySavedAtStartup, 1);
    EXPECT_EQ(Settings.popupX, 100);
    // A stored 100 becomes 10 * 100 + 9 = 1009, so the left edge is 64; 250 becomes 2509 and the
    // top edge is 120.
    EXPECT_EQ(DialogRect.left, (1009 * 640) / 10000);
    EXPECT_EQ(DialogRect.top, (2509 * 480) / 10000);
    EXPECT_STREQ(Settings.fontFace, "Helv") << "one comma leaves the font";
    EXPECT_EQ(Settings.PixelUpDown[0], 2);
    EXPECT_EQ(Settings.PixelUpDown[1], -3);
    EXPECT_EQ(Settings.PixelUpDown[2], 0);
    EXPECT_EQ(Settings.colours[0], 1);
    EXPECT_EQ(Settings.colours[3], 18);

    // Written back from the popup's place.
    PopupRect = RECT{320, 0, 400, 20};
    Settings.keepOnTop = 1;
    ViewMode = 0;
    Settings.copySavedAtStartup = 0;
    Settings.useDataFile = 1;
    Settings.autoFocus = 1;
    Settings.openDialogAtStartup = 0;
    Settings.mathOption = 0;
    Settings.avoidVirtualDesktops = 1;
    WriteSettings(FALSE);
    // The left edge 320 of 640 is 500 thousandths and the top edge 0 is 0. The new position also
    // goes into Settings, which the next check shows for popupY.
    EXPECT_EQ(Key("Zelbrim", "ClipStartup"), "500,0,1010100001");
    EXPECT_EQ(Settings.popupY, 0);
}

TEST_F(SettingsFile, DataDirectoryIsNormalised) {
    std::filesystem::create_directories(home + "/clips");
    struct Case {
        const char* stored;
        const char* dir;
    } cases[] = {
        {"H:\\CLIPS", "H:\\CLIPS\\"},
        {"CLIPS", "C:\\"},
        {"\\CLIPS\\", "C:\\"},
        {"Z:\\tmp", "Z:\\tmp\\"},
    };
    // A directory with a drive letter gets its closing backslash if it lacks one; a directory
    // without a drive is replaced by the program's own, "C:\".
    for (const auto& k : cases) {
        PutIni(std::string("[Zelbrim]\r\nSizes=4000,200,2\r\nClipDir=") + k.stored + "\r\n");
        ReadSettings();
        EXPECT_STREQ(DataDir, k.dir) << k.stored;
    }
    // Too long for the field: not cut into another directory.
    PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\nClipDir=H:\\" + std::string(70, 'd') + "\r\n");
    ReadSettings();
    EXPECT_STREQ(DataDir, "");
    // ReadSettings leaves a rejected directory empty. The fallback to the program's directory is a
    // step of its own.
    NormaliseDataDir();
    EXPECT_STREQ(DataDir, "C:\\");
    // A missing key empties it.
    PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\n");
    // A leftover value, so that the empty result can only come from the read.
    std::strcpy(DataDir, "H:\\X\\");
    ReadSettings();
    EXPECT_STREQ(DataDir, "");
}

// The longest directory the field takes, with and without its backslash: what the
// program writes back, the next start reads the same.
TEST_F(SettingsFile, LongestDirectoryIsWrittenAndReadBackTheSame) {
    std::string dir58 = "H:\\" + std::string(55, 'd'); // 58 characters
    ASSERT_EQ(dir58.size(), 58u);
    // Both spellings end up as 59 characters with the backslash, the most the field holds beside
    // its terminator.
    for (const std::string& stored : {dir58, dir58 + "\\"}) {
        PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\nClipDir=" + stored + "\r\n");
        ReadSettings();
        EXPECT_EQ(std::string(DataDir), dir58 + "\\") << stored;
        WriteSettings(TRUE);
        EXPECT_EQ(Key("Zelbrim", "ClipDir"), dir58 + "\\");
        // Emptied so that the second read has to get the directory from the file and not from
        // memory.
        DataDir[0] = 0;
        ReadSettings();
        EXPECT_EQ(std::string(DataDir), dir58 + "\\") << stored;
    }
    // 59 characters that still want their backslash do not fit the field.
    PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\nClipDir=" + dir58 + "d\r\n");
    ReadSettings();
    EXPECT_STREQ(DataDir, "");
}

// A lone CR ends its line as a line break ends every other value: the directory stops
// there, and the program can write the key again.
TEST_F(SettingsFile, LoneCarriageReturnEndsTheValue) {
    std::filesystem::create_directories(home + "/clips");
    PutIni("[Zelbrim]\r\nSizes=4000,200,2\r\nClipDir=H:\\CLIPS\rstray\r\n");
    ReadSettings();
    EXPECT_STREQ(DataDir, "H:\\CLIPS\\");
    std::strcpy(DataDir, "H:\\OTHER\\");
    WriteSettings(TRUE);
    EXPECT_EQ(Key("Zelbrim", "ClipDir"), "H:\\OTHER\\");
    EXPECT_NE(Ini().find("ClipDir=H:\\OTHER\\\r"), std::string::npos) << Ini();
}

} // namespace
