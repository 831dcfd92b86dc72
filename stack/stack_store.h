// The clipboard stack in memory: the stack table, the saved list's index beside it, their
// allocation and lock discipline, and the small text tools every part of the program uses.
#pragma once

#include <windows.h>

// One slot of the stack table. The layout is shared with the data file's saved-text table.
#pragma pack(push, 1)
struct StackEntry {
    char preview[26]; // empty (first byte NUL) marks a free slot
    uint16_t length;  // text length without its NUL
    HGLOBAL text;     // movable block holding the NUL-terminated text; 0 when none
};

// One record of the saved list's index; the texts themselves stay in the data file.
struct SavedEntry {
    char preview[26]; // empty in a free entry and in one marked deleted
    uint16_t length;  // the record's length, cut to the item size in force at the load
    uint32_t offset;  // position of the record's text in the data file; 0 in a free entry
};
#pragma pack(pop)
static_assert(sizeof(StackEntry) == 30, "a stack slot is 30 bytes");
static_assert(sizeof(SavedEntry) == 32, "a saved index record is 32 bytes");

// An index entry that stands for a saved text (neither free nor marked deleted).
inline bool HoldsSavedText(const SavedEntry& entry) {
    return entry.offset != 0 && entry.preview[0] != 0;
}

constexpr int PREVIEW_SIZE = 26;
constexpr DWORD STACK_TABLE_SPARE = 32;

// The two tables, from AllocateTables to FreeTables: StackCapacity slots and
// SavedSlotsInTable + 2 saved records. Reading the settings again changes neither; only a
// load that finds more saved records than the index holds grows it.
extern HGLOBAL StackTableHandle;
extern HGLOBAL SavedIndexHandle;
extern uint16_t StackCapacity;
// The saved-index entries that walks visit. A walk bounded by the settings' slot count
// would miss saved items the index holds.
extern uint16_t SavedSlotsInTable;

// Lock state: slot 0 of each table while locked, else null. The cursors start at slot 0
// at each lock and are walked by the operations while the lock lasts.
extern StackEntry* StackTableAddress;
extern SavedEntry* SavedIndexAddress;
extern StackEntry* StackCursor;
extern SavedEntry* SavedCursor;

// Sum of the lengths of all slots that hold a text.
extern uint32_t TotalBytes;

// Beside each slot, the hash of its text, so that a push rules out unequal items without
// reading them. Every change of a slot's text or place keeps it in step.
constexpr uint16_t STACK_ITEMS_MOST = 400;
extern uint32_t StackTextHashes[STACK_ITEMS_MOST];
uint32_t TextHash(LPCSTR text, uint16_t length);

BOOL AllocateTables();
BOOL LockTables();
void UnlockTables();
void FreeTables();

// A movable, zero-filled, locked block; handle 0 and null on failure.
void FAR* AllocLocked(DWORD size, HGLOBAL* handle);

// The bounded copy behind every preview and every copy of an item's text.
void MakePreview(LPSTR destination, LPCSTR source, uint16_t size, BOOL skipLeading);

// The text of one list line, built in ScratchText.
LPSTR ListLine(LPCSTR preview, uint16_t length);

// The program's scratch text buffer.
extern char ScratchText[140];
