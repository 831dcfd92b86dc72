// The settings' value formats: parsing, clamps, option characters and the per-mille maths.
// No platform calls here, so these run on their own.
#include "store/settings.h"

#include <cstring>
#include <string.h>

uint16_t ParseValueInt(LPCSTR text, LPCSTR* end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (negative)
        value = 0u - value;
    if (end)
        *end = p;
    return static_cast<uint16_t>(value);
}

static uint16_t ClampUnsigned(uint16_t v, uint16_t lo, uint16_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void ClampSizes(SizesValue* s) {
    s->maxItemBytes = ClampUnsigned(s->maxItemBytes, 128, 32000);
    s->savedSlots = ClampUnsigned(s->savedSlots, 2, 100);
    if (s->maxStackItems < 2)
        s->maxStackItems = 2;
    if (s->maxStackItems > 400)
        s->maxStackItems = 400;
}

bool ParseSizes(LPCSTR value, SizesValue* sizes) {
    const char* first = std::strchr(value, ',');
    if (!first)
        return false;
    const char* second = std::strchr(first + 1, ',');
    sizes->maxItemBytes = ParseValueInt(value);
    if (sizes->maxItemBytes == 0)
        sizes->maxItemBytes = 4000;
    sizes->maxStackItems = static_cast<int16_t>(ParseValueInt(first + 1));
    if (sizes->maxStackItems == 0)
        sizes->maxStackItems = 200;
    // The first number stops at the first comma, so a second number never reads the third.
    sizes->savedSlots = second ? ParseValueInt(second + 1) : 0;
    if (sizes->savedSlots == 0)
        sizes->savedSlots = 2;
    ClampSizes(sizes);
    return true;
}

namespace {
// The option characters behind "x,y,", by position counted from 1: an option is on when its
// character is not '0', or, where onlyOne says so, only when it is '1'. Position 2 holds the
// view mode and position 6 is unused.
struct OptionChar {
    int position;
    uint8_t SettingsRecord::*option;
    bool onlyOne;
};
constexpr OptionChar kOptionChars[] = {
    {1, &SettingsRecord::keepOnTop, false},
    {3, &SettingsRecord::useDataFile, false},
    {4, &SettingsRecord::autoClose, true},
    {5, &SettingsRecord::autoFocus, false},
    {7, &SettingsRecord::copySavedAtStartup, true},
    {8, &SettingsRecord::openDialogAtStartup, false},
    {9, &SettingsRecord::mathOption, true},
    {10, &SettingsRecord::avoidVirtualDesktops, true},
};
} // namespace

bool ParseClipStartup(LPCSTR value, SettingsRecord* s, int8_t* viewMode) {
    const char* first = std::strchr(value, ',');
    const char* second = first ? std::strchr(first + 1, ',') : nullptr;
    if (!second)
        return false;
    s->popupX = static_cast<int16_t>(ParseValueInt(value));
    s->popupY = static_cast<int16_t>(ParseValueInt(first + 1));

    const char* opt = second + 1;
    size_t have = std::strlen(opt);
    auto at = [&](int position) {
        return position <= static_cast<int>(have) ? opt[position - 1] : 0;
    };
    for (const OptionChar& o : kOptionChars) {
        if (char c = at(o.position))
            s->*o.option = o.onlyOne ? c == '1' : c != '0';
    }
    if (char c = at(2)) {
        int v = c - '0';
        *viewMode = static_cast<int8_t>(v >= 0 && v <= 3 ? v : 0);
    }
    return true;
}

void FormatClipStartup(LPSTR out, int16_t x, int16_t y, const SettingsRecord& s, int8_t viewMode) {
    int mode = viewMode > 9 ? viewMode - 10 : viewMode;
    char options[11] = "0000000000";
    options[1] = static_cast<char>('0' + mode);
    for (const OptionChar& o : kOptionChars)
        options[o.position - 1] = static_cast<char>('0' + s.*o.option);
    // Plain formatting: the numbers are 16-bit and the options one character each.
    char* p = out;
    for (int16_t v : {x, y}) {
        int n = v;
        if (n < 0) {
            *p++ = '-';
            n = -n;
        }
        char digits[8];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (k)
            *p++ = digits[--k];
        *p++ = ',';
    }
    std::memcpy(p, options, sizeof options);
}

bool ParseStartupStuff(LPCSTR value, uint8_t colours[4]) {
    const char* first = std::strchr(value, ',');
    const char* second = first ? std::strchr(first + 1, ',') : nullptr;
    if (!second)
        return false;
    static const uint8_t defaults[4] = {2, 9, 15, 18};
    const char* after = second + 1;
    size_t have = std::strlen(after);
    for (int i = 0; i < 4; ++i) {
        size_t position = 8 + static_cast<size_t>(i); // counted from 1 behind the comma
        char c = position <= have ? after[position - 1] : 0;
        colours[i] = (c >= 'B' && c <= 'S') ? static_cast<uint8_t>(c - 'A') : defaults[i];
    }
    return true;
}

bool ParseFont(LPCSTR value, SettingsRecord* s) {
    const char* first = std::strchr(value, ',');
    const char* second = first ? std::strchr(first + 1, ',') : nullptr;
    if (!second)
        return false;
    size_t faceLength = static_cast<size_t>(first - value);
    if (faceLength > sizeof s->fontFace - 1)
        faceLength = sizeof s->fontFace - 1;
    std::memcpy(s->fontFace, value, faceLength);
    s->fontFace[faceLength] = 0;
    s->fontHeight = static_cast<int16_t>(ParseValueInt(first + 1));
    s->fontWeight = static_cast<int16_t>(ParseValueInt(second + 1));
    return true;
}

void ParsePixelUpDown(LPCSTR value, int16_t values[3]) {
    values[0] = values[1] = values[2] = 0;
    if (!*value)
        return;
    values[0] = static_cast<int16_t>(ParseValueInt(value));
    const char* comma = std::strchr(value, ',');
    if (!comma)
        return;
    values[1] = static_cast<int16_t>(ParseValueInt(comma + 1));
    comma = std::strchr(comma + 1, ',');
    if (comma)
        values[2] = static_cast<int16_t>(ParseValueInt(comma + 1));
}

int16_t EdgeFromPerMille(int16_t perMille, int16_t extent) {
    int16_t scaled = static_cast<int16_t>(10 * perMille + (perMille >= 0 ? 9 : -9));
    int32_t edge = static_cast<int32_t>(scaled) * extent / 10000;
    int32_t highest = extent - extent / 100;
    if (edge < -15)
        edge = -15;
    if (edge > highest)
        edge = highest;
    return static_cast<int16_t>(edge);
}

int16_t PerMilleFromEdge(int16_t edge, int16_t extent) {
    if (extent == 0)
        return 0;
    return static_cast<int16_t>(static_cast<int32_t>(1000) * edge / extent);
}

bool PathBesideModule(LPCSTR modulePath, LPCSTR name, LPSTR out) {
    const char* slash = std::strrchr(modulePath, '\\');
    size_t dirLength = slash ? static_cast<size_t>(slash - modulePath) + 1 : 0;
    size_t nameLength = std::strlen(name);
    if (dirLength + nameLength > PATH_FIELD - 1)
        return false;
    std::memcpy(out, modulePath, dirLength);
    std::memcpy(out + dirLength, name, nameLength + 1);
    return true;
}

bool DirFitsField(LPCSTR dir) {
    size_t length = std::strlen(dir);
    return length < PATH_FIELD - 1 || (length == PATH_FIELD - 1 && dir[length - 1] == '\\');
}

void NormaliseDirText(LPSTR dir, LPCSTR programDir) {
    size_t n = strnlen(dir, PATH_FIELD - 1);
    dir[n] = 0;
    bool valid = true;
    if (n > 0 && dir[n - 1] != '\\') {
        if (n + 1 > PATH_FIELD - 1) {
            valid = false; // no room for the backslash: not a directory we can name
        } else {
            dir[n++] = '\\';
            dir[n] = 0;
        }
    }
    if (!valid || n == 0 || !std::strchr(dir, '\\') || !std::strchr(dir, ':')) {
        std::strncpy(dir, programDir, PATH_FIELD - 1);
        dir[PATH_FIELD - 1] = 0;
    }
}
