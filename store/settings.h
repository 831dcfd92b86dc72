// The settings: limits, options and the popup's place, kept in the family's shared INI file.
#pragma once

#include <windows.h>

struct SettingsRecord {
    uint16_t maxItemBytes = 4000; // capture limit and the data file's item size
    int16_t maxStackItems = 200;  // slots of the stack table
    uint16_t savedSlots = 2;      // saved-list slot count: saved items + 1, at least 2

    int16_t popupX = 500; // popup's left edge, per-mille of the screen width
    int16_t popupY = -1;  // popup's top edge, per-mille of the screen height

    // Options, one byte each: 0 off, 1 on. autoClose is 2 for the one close that WM_CLOSE
    // starts.
    uint8_t keepOnTop = 1;
    uint8_t useDataFile = 1;
    uint8_t autoClose = 0;
    uint8_t autoFocus = 1;
    uint8_t copySavedAtStartup = 0;
    uint8_t openDialogAtStartup = 0;
    uint8_t mathOption = 0;
    uint8_t avoidVirtualDesktops = 1;

    // The popup font ("FONT" of the family section); fontWidth is set by the measuring.
    char fontFace[32] = "Helv";
    int16_t fontHeight = 0;
    int16_t fontWeight = 400;
    int16_t fontWidth = 0;

    // Text offset, width adjustment (eighths of a pixel), height adjustment.
    int16_t PixelUpDown[3] = {0, 0, 0};

    // System colour indices: active background, active text, normal background, normal text.
    uint8_t colours[4] = {2, 9, 15, 18};
};

extern SettingsRecord Settings;

constexpr int PATH_FIELD = 60; // 59 characters and the NUL

// The data file's directory: absolute, ending in a backslash once normalised.
extern char DataDir[PATH_FIELD];
// The settings file in use; empty until the first ReadSettings.
extern char SettingsPath[PATH_FIELD];
// How much the next WriteSizes lowers the saved-list slot count.
extern uint16_t DeletedSavedCount;
// A sub-dialog holds the auto-focus option at 0 while it runs, so that copies made there
// keep the focus there; the option as the user set it waits here (-1 when none is held),
// and that is what the settings file gets.
extern int8_t HeldAutoFocus;

#define SETTINGS_FILE_NAME "ZELVANES.INI"
#define SETTINGS_SECTION "Zelbrim"
#define FAMILY_SECTION "Zelvanes"
#define FAMILY_SAVES_SECTION "ZELVANES_SAVES"

void ReadSettings();
void WriteSettings(BOOL withSizes);
void WriteSizes(uint16_t maxItemBytes, int16_t maxStackItems);
void NormaliseDataDir();

// ---- The pure parts, without platform calls -------------------------------------------

// An integer as the values hold them: blanks and tabs, a sign, digits; 32-bit accumulation,
// the low 16 bits are the result. *end (when given) is set behind the digits.
uint16_t ParseValueInt(LPCSTR text, LPCSTR* end = nullptr);

struct SizesValue {
    uint16_t maxItemBytes;
    int16_t maxStackItems;
    uint16_t savedSlots;
};
// What "Sizes" holds as far as the program knows: the values WriteSizes last wrote, or
// those in use after ReadSettings. The rebuild writes these again, so the configuration's
// new limits take effect and a file changed behind the program's back does not.
extern SizesValue WrittenSizes;
// "Sizes": false when the value holds no comma. The result is defaulted and clamped.
bool ParseSizes(LPCSTR value, SizesValue* sizes);
void ClampSizes(SizesValue* sizes);

// "ClipStartup": false (nothing changed) when the value holds fewer than two commas.
// Option characters beyond the end of the value leave their options as they are.
bool ParseClipStartup(LPCSTR value, SettingsRecord* settings, int8_t* viewMode);
// Formats "%d,%d,%c%c%c%c%c%c%c%c%c%c"; out holds at least 40 bytes.
void FormatClipStartup(LPSTR out, int16_t x, int16_t y, const SettingsRecord& settings,
                       int8_t viewMode);

// "STARTUPSTUFF": false (colours unchanged) without two commas. A missing letter counts
// as any other character and gives that colour's default.
bool ParseStartupStuff(LPCSTR value, uint8_t colours[4]);

// "FONT": false (font unchanged) without two commas. A longer face name is cut to 31
// characters.
bool ParseFont(LPCSTR value, SettingsRecord* settings);

// "PixelUpDown": up to three integers separated by commas; the others are 0.
void ParsePixelUpDown(LPCSTR value, int16_t values[3]);

// The dialog's first edge from a per-mille position on a screen of the given extent.
int16_t EdgeFromPerMille(int16_t perMille, int16_t extent);
// The per-mille position of an edge.
int16_t PerMilleFromEdge(int16_t edge, int16_t extent);

// The directory of a module path (cut behind its last backslash) followed by name, when
// it fits in a path field; false otherwise.
bool PathBesideModule(LPCSTR modulePath, LPCSTR name, LPSTR out);
// Whether a directory fits DataDir once normalised: 58 characters, or 59 that end with
// the backslash the normalisation would add. A longer one is not cut into another name.
bool DirFitsField(LPCSTR dir);
// DataDir's normalisation given the program's directory: returns the normalised text.
void NormaliseDirText(LPSTR dir, LPCSTR programDir);
