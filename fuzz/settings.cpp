// The settings file: any bytes in ZELVANES.INI are read as the start reads them, written back
// as the end writes them and read again, which must give the same settings (but the saved
// list's slots, written as 2 while the data file is off); once more gives the same again. The
// profile calls are also asked for the sections and keys the file names (lists cut to small buffers
// included), and a value written to one of them must read back as written.
#include "fail.h"
#include "scratch_home.h"

#include "app/geometry.h"
#include "dialogs/dialog_state.h"
#include "store/settings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::Fail;

struct Read {
    SettingsRecord settings;
    std::string dataDir;
    int8_t viewMode;
};

Read ReadAll() {
    Settings = SettingsRecord{};
    DataDir[0] = 0;
    SettingsPath[0] = 0;
    DeletedSavedCount = 0;
    ViewMode = 0;
    ReadSettings();
    return {Settings, DataDir, ViewMode};
}

// The fields that differ, as "name: first / second"; empty when none does.
std::string Differences(const Read& a, const Read& b) {
    std::string out;
    auto field = [&out](const char* name, long x, long y) {
        if (x != y)
            out += std::string(" ") + name + ": " + std::to_string(x) + " / " + std::to_string(y);
    };
    const SettingsRecord &x = a.settings, &y = b.settings;
    if (a.dataDir != b.dataDir)
        out += " directory: \"" + a.dataDir + "\" / \"" + b.dataDir + "\"";
    field("view mode", a.viewMode, b.viewMode);
    field("item size", x.maxItemBytes, y.maxItemBytes);
    field("stack items", x.maxStackItems, y.maxStackItems);
    field("saved slots", x.savedSlots, y.savedSlots);
    field("popup x", x.popupX, y.popupX);
    field("popup y", x.popupY, y.popupY);
    field("keep on top", x.keepOnTop, y.keepOnTop);
    field("use data file", x.useDataFile, y.useDataFile);
    field("auto close", x.autoClose, y.autoClose);
    field("auto focus", x.autoFocus, y.autoFocus);
    field("copy saved", x.copySavedAtStartup, y.copySavedAtStartup);
    field("open dialog", x.openDialogAtStartup, y.openDialogAtStartup);
    field("math", x.mathOption, y.mathOption);
    field("virtual desktops", x.avoidVirtualDesktops, y.avoidVirtualDesktops);
    return out;
}

// The names in "[name]" lines and before the '=' of others, as a reader of the file sees
// them (at most a few of each, blanks trimmed by the profile calls themselves).
void NamesIn(std::string_view text, std::vector<std::string>& sections,
             std::vector<std::string>& keys) {
    size_t pos = 0;
    while (pos < text.size() && sections.size() + keys.size() < 8) {
        size_t end = text.find_first_of("\r\n", pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        size_t close = line.find(']');
        if (!line.empty() && line[0] == '[' && close != std::string_view::npos)
            sections.emplace_back(line.substr(1, close - 1));
        else if (size_t eq = line.find('='); eq != std::string_view::npos)
            keys.emplace_back(line.substr(0, eq));
    }
}

void AskProfile(const std::string& file, std::string_view text) {
    std::vector<std::string> sections{"Zelbrim"}, keys{"Sizes"};
    NamesIn(text, sections, keys);
    char buffer[256];
    for (int size : {1, 2, 3, 16, 256}) {
        GetPrivateProfileString(nullptr, nullptr, "d", buffer, size, file.c_str());
        for (const std::string& s : sections) {
            GetPrivateProfileString(s.c_str(), nullptr, "d", buffer, size, file.c_str());
            for (const std::string& k : keys)
                GetPrivateProfileString(s.c_str(), k.c_str(), "d", buffer, size, file.c_str());
        }
    }
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            GetPrivateProfileInt(s.c_str(), k.c_str(), 7, file.c_str());
            if (s.find_first_of("\r\n") != std::string::npos ||
                k.find_first_of("\r\n") != std::string::npos)
                continue;
            if (!WritePrivateProfileString(s.c_str(), k.c_str(), "written", file.c_str()))
                continue;
            GetPrivateProfileString(s.c_str(), k.c_str(), "", buffer, sizeof buffer, file.c_str());
            // A key that names no key (blank, or a comment) reads as nothing, not as another.
            std::string_view got = buffer;
            if (got != "written" && !got.empty())
                Fail("a value written read back as", std::string(got));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::DriveC() + "/ZELVANES.INI";
    fuzz::ClearDriveC();
    fuzz::PutFile(file, data, size);
    Read first = ReadAll();
    WriteSettings(TRUE);
    Read second = ReadAll();
    // Without the data file no saved list is kept, and the slot count is written as 2.
    if (!first.settings.useDataFile)
        first.settings.savedSlots = second.settings.savedSlots;
    if (std::string diff = Differences(first, second); !diff.empty())
        Fail("the settings written did not read back the same:", diff);
    WriteSettings(TRUE);
    if (std::string diff = Differences(second, ReadAll()); !diff.empty())
        Fail("the settings written twice did not read back the same:", diff);

    fuzz::PutFile(file, data, size);
    AskProfile("C:\\ZELVANES.INI", std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
