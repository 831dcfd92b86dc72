// Find across the stack: the editor's "&Find" and "Find &next".
#pragma once

#include <windows.h>

// Kept from a "&Find" through the "Find &next"s that follow it.
struct FindStateRecord {
    HGLOBAL handle = 0; // the find text's block, locked while held
    LPSTR text = nullptr;
    uint16_t length = 0;   // the top item's length when the find began
    int16_t nextIndex = 0; // the slot at which the next search begins
};
extern FindStateRecord FindState;

void ReleaseFindText();
// The selection (or the whole text) becomes the find text through the clipboard and the
// stack's top item; then the search from the second item.
void FindCommand(HWND editor);
// Shows the next item holding the find text, with the match selected.
void FindNextCommand(HWND editor);
