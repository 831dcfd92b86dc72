// The program's frame: its instance, the screen, the Windows version and the popup, the
// window that every dialog and message box of the program is owned by.
#pragma once

#include <windows.h>

#define POPUP_CLASS "ZelbrimFenwold"
#define POPUP_TITLE "z Zelbrim"
#define POPUP_TIMER_ID 1
#define POPUP_TIMER_PERIOD 5000

extern HINSTANCE AppInstance;
// The bounds the popup and the dialog are kept in: the monitor that holds the popup, the
// primary one at start-up (FollowPopupScreen).
extern int16_t ScreenLeft;
extern int16_t ScreenTop;
extern int16_t ScreenWidth;
extern int16_t ScreenHeight;
// 1 on Windows 3.0 (minor version 0): no topmost windows there.
extern BYTE IsWindows30;
// The popup; WNDPROC stores the window it is called for here on every message.
extern HWND Popup;
// The window behind the popup in the clipboard-viewer chain, 0 when none.
extern HWND NextViewer;
// Procedure instances of the stack dialog and of the sub-dialogs, 0 when not made.
extern FARPROC StackDialogProc;
extern FARPROC SubDialogProc;

// Sets IsWindows30 from a GetVersion result.
BYTE Windows30FromVersion(DWORD version);

// The program's entry, called by the platform's start-up code.
int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// Registers the popup's class; FALSE when that fails.
BOOL RegisterPopupClass(HINSTANCE instance);
// Everything from keeping the instance to placing the popup; FALSE when the program
// cannot run.
BOOL InitApplication(HINSTANCE instance);
// The popup's window procedure.
LRESULT CALLBACK WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
