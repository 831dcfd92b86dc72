// The stack table and the saved index: allocation, locking and release.
#include "stack/stack_store.h"

#include "app/reports.h"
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

uint16_t SavedSlotsInUse() {
    return SavedSlotsInTable;
}

BOOL AllocateTables() {
    SavedIndexHandle = 0;
    uint16_t items = static_cast<uint16_t>(Settings.maxStackItems);
    uint16_t saved = Settings.savedSlots;
    DWORD stackSize = static_cast<DWORD>(items) * sizeof(StackEntry) + STACK_TABLE_SPARE;
    DWORD savedSize = (static_cast<DWORD>(saved) + 2) * sizeof(SavedEntry);
    GlobalCompact(stackSize + savedSize);

    StackTableHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stackSize);
    if (!StackTableHandle)
        return FALSE;
    SavedIndexHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, savedSize);
    if (!SavedIndexHandle) {
        GlobalFree(StackTableHandle);
        StackTableHandle = 0;
        return FALSE;
    }
    StackCapacity = items;
    SavedSlotsInTable = saved;
    return TRUE;
}

BOOL LockTables() {
    SavedIndexAddress = nullptr;
    if (StackTableAddress) {
        // A nested lock: no caller is meant to make one.
        for (int i = 0; i < 4; ++i)
            MessageBeep(0);
    }
    StackTableAddress = static_cast<StackEntry*>(GlobalLock(StackTableHandle));
    StackCursor = StackTableAddress;
    if (!StackTableAddress) {
        ReportLowMemory(0);
        return FALSE;
    }
    SavedIndexAddress = static_cast<SavedEntry*>(GlobalLock(SavedIndexHandle));
    SavedCursor = SavedIndexAddress;
    if (!SavedIndexAddress) {
        GlobalUnlock(StackTableHandle);
        StackTableAddress = nullptr;
        StackCursor = nullptr;
        return FALSE;
    }
    return TRUE;
}

void UnlockTables() {
    if (StackTableAddress)
        GlobalUnlock(StackTableHandle);
    if (SavedIndexAddress)
        GlobalUnlock(SavedIndexHandle);
    StackTableAddress = nullptr;
    SavedIndexAddress = nullptr;
    StackCursor = nullptr;
    SavedCursor = nullptr;
}

void FreeTables() {
    if (!LockTables()) {
        MessageBeep(0);
        return;
    }
    for (uint16_t i = 0; i < StackCapacity; ++i) {
        if (StackTableAddress[i].text)
            GlobalFree(StackTableAddress[i].text);
    }
    GlobalUnlock(StackTableHandle);
    GlobalFree(StackTableHandle);
    StackTableHandle = 0;
    StackTableAddress = nullptr;
    StackCursor = nullptr;
    GlobalUnlock(SavedIndexHandle);
    GlobalFree(SavedIndexHandle);
    SavedIndexHandle = 0;
    SavedIndexAddress = nullptr;
    SavedCursor = nullptr;
    StackCapacity = 0;
    SavedSlotsInTable = 0;
    TotalBytes = 0;
}

void FAR* AllocLocked(DWORD size, HGLOBAL* handle) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h && GlobalCompact(size) != 0)
        h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    void FAR* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h)
            GlobalFree(h);
        *handle = 0;
        return nullptr;
    }
    *handle = h;
    return p;
}
