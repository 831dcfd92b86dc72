// Finding, reading and writing the shared settings file.
#include "store/settings.h"

#include "app/geometry.h"
#include "app/popup.h"
#include "dialogs/dialog_state.h"

#include <cstring>

SettingsRecord Settings;
char DataDir[PATH_FIELD];
char SettingsPath[PATH_FIELD];
uint16_t DeletedSavedCount = 0;
int8_t HeldAutoFocus = -1;
SizesValue WrittenSizes = {4000, 200, 2};

// The program's directory with its trailing backslash.
static void ProgramDirectory(LPSTR out) {
    char module[PATH_FIELD];
    int n = GetModuleFileName(AppInstance, module, 59);
    module[n > 0 && n < PATH_FIELD ? n : 0] = 0;
    char* slash = std::strrchr(module, '\\');
    if (slash)
        slash[1] = 0;
    else
        module[0] = 0;
    std::strcpy(out, module);
}

// The settings file beside the program; the bare name when that path would not fit.
static void SettingsBesideProgram() {
    char module[PATH_FIELD];
    int n = GetModuleFileName(AppInstance, module, 59);
    module[n > 0 && n < PATH_FIELD ? n : 0] = 0;
    if (!PathBesideModule(module, SETTINGS_FILE_NAME, SettingsPath))
        std::strcpy(SettingsPath, SETTINGS_FILE_NAME);
}

static void FindSettingsFile() {
    int state = 0;
    bool created = false;
    OFSTRUCT found;
    for (;;) {
        if (SettingsPath[0] == 0 || state == -1) {
            SettingsBesideProgram();
            if (state == -1) {
                WriteSettings(TRUE);
                created = true;
            }
        }
        if (!created) {
            state = OpenFile(SettingsPath, &found, OF_EXIST);
            if (state == -1) {
                std::strcpy(SettingsPath, SETTINGS_FILE_NAME);
                state = OpenFile(SettingsPath, &found, OF_EXIST);
            }
        }
        if (created || state != -1)
            break;
    }
    if (!created) {
        char ansi[OFS_MAXPATHNAME];
        found.szPathName[OFS_MAXPATHNAME - 1] = 0;
        OemToAnsi(found.szPathName, ansi);
        // A path that does not fit the field is not cut into another name: the bare name
        // finds the same file through the search.
        if (std::strlen(ansi) < PATH_FIELD)
            std::strcpy(SettingsPath, ansi);
        else
            std::strcpy(SettingsPath, SETTINGS_FILE_NAME);
    }
}

static int ReadKey(LPCSTR section, LPCSTR key, LPSTR buffer, int size) {
    buffer[0] = 0;
    int n = GetPrivateProfileString(section, key, "", buffer, size, SettingsPath);
    buffer[size - 1] = 0;
    return n;
}

void ReadSettings() {
    DeletedSavedCount = 0;
    FindSettingsFile();

    char value[127];
    ReadKey(FAMILY_SECTION, "PixelUpDown", value, 15);
    ParsePixelUpDown(value, Settings.PixelUpDown);

    ReadKey(FAMILY_SECTION, "FONT", value, 111);
    ParseFont(value, &Settings);

    ReadKey(FAMILY_SAVES_SECTION, "STARTUPSTUFF", value, 127);
    ParseStartupStuff(value, Settings.colours);

    // A directory too long for the field gives way to the program's directory.
    ReadKey(SETTINGS_SECTION, "ClipDir", value, 127);
    if (!DirFitsField(value))
        value[0] = 0;
    std::strcpy(DataDir, value);
    if (DataDir[0])
        NormaliseDataDir();

    ReadKey(SETTINGS_SECTION, "Sizes", value, 127);
    SizesValue sizes;
    if (!ParseSizes(value, &sizes)) {
        WriteSettings(TRUE);
        sizes = {Settings.maxItemBytes, Settings.maxStackItems, Settings.savedSlots};
        ClampSizes(&sizes);
    }
    Settings.maxItemBytes = sizes.maxItemBytes;
    Settings.maxStackItems = sizes.maxStackItems;
    Settings.savedSlots = sizes.savedSlots;
    WrittenSizes = sizes;

    ReadKey(SETTINGS_SECTION, "ClipStartup", value, 127);
    int8_t mode = ViewMode;
    if (!ParseClipStartup(value, &Settings, &mode))
        return;
    if (HeldAutoFocus >= 0) {
        HeldAutoFocus = static_cast<int8_t>(Settings.autoFocus);
        Settings.autoFocus = 0;
    }
    ViewMode = mode;
    DialogRect.left = int16_t(ScreenLeft + EdgeFromPerMille(Settings.popupX, ScreenWidth));
    DialogRect.top = int16_t(ScreenTop + EdgeFromPerMille(Settings.popupY, ScreenHeight));
}

void WriteSettings(BOOL withSizes) {
    if (withSizes) {
        WritePrivateProfileString(SETTINGS_SECTION, "ClipDir", DataDir, SettingsPath);
        WriteSizes(Settings.maxItemBytes, Settings.maxStackItems);
    }
    if (PopupRect.right != 0) {
        Settings.popupX = PerMilleFromEdge(int16_t(PopupRect.left - ScreenLeft), ScreenWidth);
        Settings.popupY = PerMilleFromEdge(int16_t(PopupRect.top - ScreenTop), ScreenHeight);
    }
    SettingsRecord stored = Settings;
    if (HeldAutoFocus >= 0)
        stored.autoFocus = static_cast<uint8_t>(HeldAutoFocus);
    char value[40];
    FormatClipStartup(value, Settings.popupX, Settings.popupY, stored, ViewMode);
    WritePrivateProfileString(SETTINGS_SECTION, "ClipStartup", value, SettingsPath);
}

void WriteSizes(uint16_t maxItemBytes, int16_t maxStackItems) {
    uint16_t slots = static_cast<uint16_t>(Settings.savedSlots - DeletedSavedCount);
    DeletedSavedCount = 0;
    if (slots < 2)
        slots = 2;
    if (slots > 100)
        slots = 100;
    Settings.savedSlots = slots;
    WrittenSizes = {maxItemBytes, maxStackItems,
                    Settings.useDataFile ? slots : static_cast<uint16_t>(2)};
    char value[40];
    wsprintf(value, "%u,%d,%u", maxItemBytes, maxStackItems, WrittenSizes.savedSlots);
    WritePrivateProfileString(SETTINGS_SECTION, "Sizes", value, SettingsPath);
}

void NormaliseDataDir() {
    char programDir[PATH_FIELD];
    ProgramDirectory(programDir);
    NormaliseDirText(DataDir, programDir);
}
