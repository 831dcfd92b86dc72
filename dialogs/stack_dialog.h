// The stack dialog: the window in which the user works with the stack, compact ("T") or
// full ("D"), run modal by the popup and ended with a result that the popup carries out.
#pragma once

#include <windows.h>

// Controls and commands of templates "T" and "D" beside the stack list (150).
#define IDC_DELETE 152
#define IDC_CONFIGURE 153
#define IDC_EDIT_FIND 154
#define IDC_WIDE 160
#define IDC_AUTO_FOCUS 161
#define IDC_AUTO_CLOSE 162
#define IDC_ABOUT 402
#define IDC_KEEP_ON_TOP 412
#define IDC_TEENY 420
#define IDC_WEENY 424
#define IDC_APPEND 452

BOOL CALLBACK BDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Fills control 150 of the window with one line per stack item (a list box when
// ViewMode is not 0 or forceListBox is set, else a combo box). Leaves the stack table
// locked on success; 0 when it cannot be locked.
BOOL FillStackList(HWND window, BOOL forceListBox);
// Copies the item selected in the open dialog's list back to the clipboard; FALSE, after
// a beep, when nothing is selected.
BOOL CopySelectedItem();
// Collapses the compact view, hands the focus back and waits a moment with the dialog
// disabled, so the user goes on in the program used before.
void StepAside(HWND dialog);
// Ends the dialog with a result for the popup, keeping its place.
void EndStackDialog(HWND dialog, int result);
