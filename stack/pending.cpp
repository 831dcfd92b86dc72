// Placeholders for the stack's and the files' operations that wait for the user layer:
// each gives its documented failure result until the real one replaces it.
#include "dialogs/dialog_state.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/saved_list.h"
#include "store/settings.h"

HGLOBAL StackTableHandle = 0;
HGLOBAL SavedIndexHandle = 0;
uint16_t StackCapacity = 0;
uint16_t SavedSlotsInTable = 0;
StackEntry* StackTableAddress = nullptr;
SavedEntry* SavedIndexAddress = nullptr;
StackEntry* StackCursor = nullptr;
SavedEntry* SavedCursor = nullptr;
uint32_t TotalBytes = 0;

SettingsRecord Settings;
char DataDir[PATH_FIELD];
char SettingsPath[PATH_FIELD];
uint16_t DeletedSavedCount = 0;

char IndexSourcePath[DATA_PATH_SIZE];
BOOL DataFileDamaged = FALSE;

HWND StackDialog = 0;
int8_t ViewMode = 0;
int16_t PendingIndex = 0;
uint8_t ComboPending = 0;

uint16_t SavedSlotsInUse() {
    return 0;
}
BOOL AllocateTables() {
    return FALSE;
}
BOOL LockTables() {
    return FALSE;
}
void UnlockTables() {}
void FreeTables() {}
void FAR* AllocLocked(DWORD, HGLOBAL* handle) {
    *handle = 0;
    return nullptr;
}
void CaptureClipboard() {}
BOOL PushText(HGLOBAL, LPCSTR) {
    return FALSE;
}
void RemoveItem(int16_t) {}
void CopyItemBack(uint16_t) {}
void ReadSettings() {}
void WriteSettings(BOOL) {}
void WriteSizes(uint16_t, int16_t) {}
void NormaliseDataDir() {}
void LoadDataFile() {}
BOOL ReadRecord(HFILE, BYTE*, SavedEntry*, StackEntry*) {
    return FALSE;
}
void SaveDataFile() {}
HGLOBAL ReadSavedTexts() {
    return 0;
}
void FreeSavedTexts(HGLOBAL) {}
void DataFilePath(LPSTR out) {
    out[0] = 0;
}
void DataFileSibling(LPSTR out, LPCSTR) {
    out[0] = 0;
}
bool MakeTempOnDataDrive(LPSTR) {
    return false;
}
bool WriteAll(HFILE, const void*, UINT) {
    return false;
}
void AddToSavedList(int16_t) {}
void CopySavedToStack(int16_t) {}
void SetDialogCaption(BOOL) {}
