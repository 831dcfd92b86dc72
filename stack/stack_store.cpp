// The stack table and the saved index: allocation, locking and release.
#include "stack/stack_store.h"

#include "app/reports.h"
#include "store/settings.h"

#include <cstring>

HGLOBAL StackTableHandle = 0;
HGLOBAL SavedIndexHandle = 0;
uint16_t StackCapacity = 0;
uint16_t SavedSlotsInTable = 0;
StackEntry* StackTableAddress = nullptr;
SavedEntry* SavedIndexAddress = nullptr;
StackEntry* StackCursor = nullptr;
SavedEntry* SavedCursor = nullptr;
uint32_t TotalBytes = 0;
uint32_t StackTextHashes[STACK_ITEMS_MOST];

// Four independent lanes of eight bytes keep the multiplier busy: a 32000-byte text
// hashes in about the time it takes to copy it.
uint32_t TextHash(LPCSTR text, uint16_t length) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {length, kMul, ~uint64_t(length), kMul >> 1};
    const char* p = text;
    size_t left = length;
    for (; left >= 32; left -= 32, p += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
    }
    uint64_t h = lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
    for (; left > 0; --left, ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * kMul;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

BOOL AllocateTables() {
    SavedIndexHandle = 0;
    uint16_t items = static_cast<uint16_t>(Settings.maxStackItems);
    if (items > STACK_ITEMS_MOST)
        items = STACK_ITEMS_MOST;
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
