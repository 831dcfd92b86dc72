// Find across the stack: the editor's "&Find" and "Find &next".
#pragma once

#include <windows.h>

// Kept from a "&Find" through the "Find &next"s that follow it.
struct FindStateRecord {
    HGLOBAL handle = 0; // the find text's block, locked while held
    LPSTR text = nullptr;
    uint16_t length = 0;   // the top item's length when the find began
    int16_t nextIndex = 0; // the slot at which the next search begins
    // Beside the text, locked while held: for each of its first n + 1 bytes, the longest
    // proper prefix of the text that ends them too, so that a search never reads an
    // item's byte twice.
    HGLOBAL bordersHandle = 0;
    uint16_t* borders = nullptr;
};
extern FindStateRecord FindState;

void ReleaseFindText();
// The stack's top item becomes the find text, the next search starting at the second item;
// false when it cannot be taken.
BOOL TakeFindTextFromTop();
// The first slot from `from` on (never the top item) whose text holds the find text, with
// that text, still locked, in *found and the match's offset in *offset; -1 when none. The
// tables are locked.
int16_t SearchStack(int16_t from, LPCSTR* found, long* offset);
// The selection (or the whole text) becomes the find text through the clipboard and the
// stack's top item; then the search from the second item.
void FindCommand(HWND editor);
// Shows the next item holding the find text, with the match selected.
void FindNextCommand(HWND editor);
