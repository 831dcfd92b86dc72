// The configuration panel and the saved list of the stack dialog. Nothing here changes the
// data file: each action ends the dialog with a result, and the popup carries it out.
#include "dialogs/config_panel.h"

#include "app/commands.h"
#include "app/geometry.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "stack/stack_store.h"
#include "store/settings.h"

#include <cstring>

namespace {

void EnableItem(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

uint8_t Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) ? 1 : 0;
}

void EndWith(HWND dialog, int16_t pending, WPARAM result) {
    PendingIndex = pending;
    PostMessage(dialog, WM_COMMAND, result, 0);
}

// The selection of a list of the dialog; below 0 (after a beep) when there is none.
int16_t SelectionOrBeep(HWND dialog, int id) {
    LRESULT selection = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    if (selection < 0)
        MessageBeep(0);
    return static_cast<int16_t>(selection);
}

// A number field's value clamped to low ... high; `inForce` when the field holds no
// number at all, so an emptied or mistyped field cannot shrink the stack or cut its
// items. Digits too many for 16 bits are a number too, and clamp to the top.
uint16_t FieldNumber(HWND dialog, int id, uint16_t low, uint16_t high, uint16_t inForce) {
    BOOL translated = FALSE;
    UINT value = GetDlgItemInt(dialog, id, &translated, FALSE);
    if (!translated) {
        char text[64];
        GetDlgItemText(dialog, id, text, sizeof text);
        const char* p = text;
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        bool some = p > digits;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!some || *p)
            return inForce;
        value = 0xFFFF;
    }
    if (value < low)
        return low;
    if (value > high)
        return high;
    return static_cast<uint16_t>(value);
}

void SaveConfiguration(HWND dialog) {
    Settings.useDataFile = Checked(dialog, IDC_USE_DATA_FILE);
    // A directory too long for the field leaves the one in force. A full one's trailing
    // backslash goes, the normalisation puts it back.
    char dir[PATH_FIELD + 1];
    GetDlgItemText(dialog, IDC_DATA_DIR, dir, sizeof dir);
    if (DirFitsField(dir)) {
        size_t length = std::strlen(dir);
        if (length == PATH_FIELD - 1)
            dir[length - 1] = 0;
        std::strcpy(DataDir, dir);
    }
    NormaliseDataDir();

    Settings.autoClose = Checked(dialog, IDC_AUTO_CLOSE);
    Settings.autoFocus = Checked(dialog, IDC_AUTO_FOCUS);
    Settings.copySavedAtStartup = Checked(dialog, IDC_COPY_SAVED_AT_STARTUP);
    Settings.openDialogAtStartup = Checked(dialog, IDC_OPEN_AT_STARTUP);
    Settings.avoidVirtualDesktops = Checked(dialog, IDC_AVOID_DESKTOPS);
    UpdateTimer();
    WriteSettings(TRUE);

    // The new limits reach the stack through the rebuild, which reads them back from here.
    uint16_t maxBytes = FieldNumber(dialog, IDC_MAX_BYTES, 128, 32000, Settings.maxItemBytes);
    uint16_t maxItems =
        FieldNumber(dialog, IDC_MAX_ITEMS, 2, 400, static_cast<uint16_t>(Settings.maxStackItems));
    WriteSizes(maxBytes, static_cast<int16_t>(maxItems));
    EndWith(dialog, -2, CMD_REBUILD);
}

void DeleteSavedItem(HWND dialog) {
    int16_t selection = SelectionOrBeep(dialog, IDC_SAVED_LIST);
    if (selection < 0)
        return;
    if (!LockTables()) {
        MessageBeep(0);
        return;
    }
    // The rebuild's save leaves an entry with an empty preview out of the file.
    if (static_cast<uint16_t>(selection) < SavedSlotsInTable)
        SavedIndexAddress[selection].preview[0] = 0;
    SetDlgItemText(dialog, IDC_SAVED_STATUS, "");
    UnlockTables();
    EndWith(dialog, -2, CMD_REBUILD);
    ++DeletedSavedCount;
}

} // namespace

void FillConfigPanel(HWND dialog) {
    uint32_t total = 0;
    if (Settings.useDataFile && SavedIndexAddress) {
        for (uint16_t k = 0; k < SavedSlotsInTable && SavedIndexAddress[k].preview[0]; ++k) {
            const SavedEntry& entry = SavedIndexAddress[k];
            SendDlgItemMessage(dialog, IDC_SAVED_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(ListLine(entry.preview, entry.length)));
            total += entry.length;
        }
    }
    char status[40];
    wsprintf(status, "%ld/%u", total,
             static_cast<uint16_t>(Settings.savedSlots - DeletedSavedCount - 1));
    SetDlgItemText(dialog, IDC_SAVED_STATUS, status);

    SetDlgItemText(dialog, IDC_DATA_DIR, DataDir);
    SendDlgItemMessage(dialog, IDC_DATA_DIR, EM_LIMITTEXT, PATH_FIELD - 1, 0);

    CheckDlgButton(dialog, IDC_AUTO_CLOSE, Settings.autoClose != 0);
    CheckDlgButton(dialog, IDC_USE_DATA_FILE, Settings.useDataFile != 0);
    CheckDlgButton(dialog, IDC_COPY_SAVED_AT_STARTUP, Settings.copySavedAtStartup != 0);
    CheckDlgButton(dialog, IDC_OPEN_AT_STARTUP, Settings.openDialogAtStartup > 0);
    CheckDlgButton(dialog, IDC_AVOID_DESKTOPS, Settings.avoidVirtualDesktops > 0);
    SetDlgItemInt(dialog, IDC_MAX_BYTES, Settings.maxItemBytes, FALSE);
    SetDlgItemInt(dialog, IDC_MAX_ITEMS, static_cast<UINT>(Settings.maxStackItems), FALSE);

    BOOL saved = Settings.useDataFile != 0;
    for (int id :
         {IDC_SAVE_TO_LIST, IDC_SAVED_LIST, IDC_SAVED_COPY, IDC_SAVED_DELETE, IDC_SAVED_COPY_ALL})
        EnableItem(dialog, id, saved);
    BOOL configuration = ViewMode >= 10;
    for (int id : {IDC_MAX_BYTES, IDC_MAX_ITEMS, IDC_DATA_DIR})
        EnableItem(dialog, id, configuration);
    if (ViewMode == 1 || ViewMode == 2)
        EnableItem(dialog, IDC_SAVED_LIST, FALSE);
}

BOOL ConfigPanelCommand(HWND dialog, WPARAM id) {
    switch (id) {
    case IDC_SAVE_TO_LIST: {
        int16_t selection = SelectionOrBeep(dialog, IDC_STACK_LIST);
        if (selection >= 0)
            EndWith(dialog, selection, CMD_REBUILD);
        return TRUE;
    }
    case IDC_SAVED_COPY: {
        int16_t selection = SelectionOrBeep(dialog, IDC_SAVED_LIST);
        if (selection >= 0)
            EndWith(dialog, selection, CMD_SAVED_TO_STACK);
        return TRUE;
    }
    case IDC_SAVED_COPY_ALL:
        EndWith(dialog, -1, CMD_SAVED_TO_STACK);
        return TRUE;
    case IDC_SAVED_DELETE:
        DeleteSavedItem(dialog);
        return TRUE;
    case IDC_SAVE_CONFIGURATION:
        SaveConfiguration(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}
