// Carrying the stack through a rebuild in memory.
#include "stack/stack_carry.h"

#include "app/reports.h"
#include "stack/stack_store.h"
#include "store/settings.h"

HGLOBAL TakeStackItems() {
    if (!LockTables())
        return 0;
    uint16_t count = 0;
    for (uint16_t i = 0; i < StackCapacity; ++i)
        if (StackTableAddress[i].text && StackTableAddress[i].preview[0])
            ++count;
    HGLOBAL handle = 0;
    StackEntry* items =
        count ? static_cast<StackEntry*>(AllocLocked(DWORD(count) * sizeof(StackEntry), &handle))
              : nullptr;
    if (!items) {
        UnlockTables();
        if (count)
            ReportLowMemory(0);
        return 0;
    }
    uint16_t n = 0;
    for (uint16_t i = 0; i < StackCapacity; ++i) {
        StackEntry& slot = StackTableAddress[i];
        if (!slot.text || !slot.preview[0])
            continue;
        items[n++] = slot;
        slot.text = 0;
    }
    GlobalUnlock(handle);
    UnlockTables();
    return handle;
}

// An item as the stack takes it now: cut to the maximum item size, its preview and hash
// made afresh in its new slot. False when its text cannot be read.
static bool PlaceItem(const StackEntry& item, uint16_t index) {
    char* text = static_cast<char*>(GlobalLock(item.text));
    if (!text)
        return false;
    uint16_t length = item.length;
    if (length > Settings.maxItemBytes) {
        length = Settings.maxItemBytes;
        text[length] = 0;
    }
    StackEntry& slot = StackTableAddress[index];
    MakePreview(slot.preview, text, PREVIEW_SIZE, TRUE);
    StackTextHashes[index] = TextHash(text, length);
    GlobalUnlock(item.text);
    slot.length = length;
    slot.text = item.text;
    TotalBytes += length;
    return true;
}

void PutBackStackItems(HGLOBAL handle) {
    if (!handle)
        return;
    auto* items = static_cast<StackEntry*>(GlobalLock(handle));
    uint16_t count = static_cast<uint16_t>(GlobalSize(handle) / sizeof(StackEntry));
    bool locked = items && StackTableHandle && LockTables();
    uint16_t placed = 0;
    for (uint16_t k = 0; items && k < count; ++k) {
        if (locked && placed < StackCapacity && PlaceItem(items[k], placed))
            ++placed;
        else
            GlobalFree(items[k].text);
    }
    if (locked)
        UnlockTables();
    if (items)
        GlobalUnlock(handle);
    GlobalFree(handle);
}
