// Files dropped on the popup or the open stack dialog become a clipboard text: their full
// names, one per line. Drag and drop comes from "SHELL.DLL", bound late by entry name, so
// the program runs on without it.
#pragma once

#include <windows.h>

// Modes of HandleFileDrop.
#define DROP_ACCEPT 1   // start accepting dropped files on the window
#define DROP_STOP 2     // stop; for the popup, also release a library the program loaded
#define DROP_FINISH 16  // release the pending drop
#define DROP_ARRIVED 19 // put the names on the clipboard, then finish the drop

// The whole names' text never grows beyond this block size.
#define DROP_TEXT_LIMIT 64000

// The window is set up to accept dropped files; its procedure hands drops on only then.
extern BYTE PopupAcceptsFiles;
extern BYTE DialogAcceptsFiles;
// The drop being handled (WM_DROPFILES's wParam); 0 once it is finished.
extern HDROP PendingDrop;

// The window is the popup or the open stack dialog.
void HandleFileDrop(HWND window, int mode);
