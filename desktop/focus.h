// Handing the focus back to the program used before, the companion task manager of the
// family, and the short message-pumping wait of the stack dialog.
#pragma once

#include <windows.h>

#define COMPANION_CLASS "ZelvanesTASKMAN"
// Notices posted to the companion (WM_COMMAND wParam).
#define COMPANION_RETURN_FOCUS 194 // lParam: COMPANION_MARKER
#define COMPANION_KEEP_ON_TOP 802  // lParam: the keep-on-top option
// The same in every request; the companion knows it.
#define COMPANION_MARKER 0x5A42

// The companion's window as last found, 0 when none.
extern HWND TaskManagerCompanion;
// The window that was active before the program's own windows, 0 when none.
extern HWND FocusReturnWindow;
// ModalWait is running; it is to end.
extern BYTE WaitRunning;
extern BYTE WaitStop;

// The window that lost the activation to one of ours becomes the focus-return window,
// unless it is one of the program's own (the popup, its dialogs and message boxes): a
// dialog that ends activates the popup, and the program used before must not be lost.
void NoteFocusReturnWindow(HWND deactivated);
// Whether the companion runs; remembers its window.
BOOL FindCompanion();
// Asks the companion to return the focus, or switches to FocusReturnWindow itself.
void ReturnFocus();
// Pumps every message for up to duration ms, until a handler sets WaitStop.
void ModalWait(DWORD duration);
// On Windows 3.0, tells a running companion the keep-on-top option.
void NotifyCompanionKeepOnTop();
