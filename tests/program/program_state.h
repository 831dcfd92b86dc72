// The program's state as at its start and a push as the capture makes it, for the tests,
// the fuzz targets and the benchmarks, which drive the program's modules without its start.
#pragma once

#include "dialogs/dialog_state.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/settings.h"

#include <cstring>
#include <string>

// Default settings, the data directory C:\ with the settings file in it, nothing deleted
// or damaged noted, no stack dialog. The tables are left to the caller.
inline void ResetProgramState() {
    Settings = SettingsRecord{};
    std::strcpy(DataDir, "C:\\");
    std::strcpy(SettingsPath, "C:\\ZELVANES.INI");
    DeletedSavedCount = 0;
    HeldAutoFocus = -1;
    TotalBytes = 0;
    IndexSourcePath[0] = 0;
    DataFileDamaged = FALSE;
    StackDialog = 0;
}

// Pushes a text as the capture does, in a zeroed block of its own that the stack keeps or
// that is freed; false when no block could be had.
inline bool PushAsCapture(const std::string& text) {
    HGLOBAL h;
    char* p = static_cast<char*>(AllocLocked(text.size() + 3, &h));
    if (!p)
        return false;
    std::memcpy(p, text.data(), text.size());
    BOOL stored = PushText(h, p);
    GlobalUnlock(h);
    if (!stored)
        GlobalFree(h);
    return true;
}
