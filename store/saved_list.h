// The saved list ("Permanent Clipboard"): adding a stack item, copying saved items back.
#pragma once

#include <windows.h>

// Rewrites the data file with the stack item at `stackIndex` (-1: none) on top of the
// saved list. Runs inside the rebuild, right after a load of the file a save just wrote.
void AddToSavedList(int16_t stackIndex);
// Places saved item `savedIndex` (-1: all, last line first) on the clipboard, so the
// capture pushes it onto the stack.
void CopySavedToStack(int16_t savedIndex);
