// The operations that change the stack: capture, push, remove and copy back.
#pragma once

#include <windows.h>

// Takes the clipboard's text onto the stack; called on each clipboard change and at the
// end of the data file's load.
void CaptureClipboard();
// Whether the capture stores a clipboard block of this size; a larger one is ignored whole,
// unless its text is that of an item below the top, which it moves to the top.
BOOL CaptureTakesBlock(DWORD size);
// Puts the text (NUL-terminated, in the locked block) on top; TRUE when the stack now owns
// the block, FALSE when the caller still owns it.
BOOL PushText(HGLOBAL block, LPCSTR text);
// Takes slot i out and closes the gap. The caller holds the tables' lock.
void RemoveItem(int16_t index);
// Places a copy of item i's text on the clipboard.
void CopyItemBack(uint16_t index);
// Makes the text block the clipboard's CF_TEXT, or frees it when the clipboard is busy;
// either way the caller no longer owns it.
void PutOnClipboard(HGLOBAL block);
