// The stack dialog's state that the popup, the stack operations and the sub-dialogs read.
#pragma once

#include <windows.h>

// The open stack dialog's window; 0 when no stack dialog is open.
extern HWND StackDialog;
// 0 compact (control 150 is a combo box), otherwise a list-box view.
extern int8_t ViewMode;
// The index handed to the popup with a result, or the command id of a running sub-dialog.
extern int16_t PendingIndex;
// The compact view's drop-down list is open, or (Windows 3.0) a choice waits for Copy.
extern uint8_t ComboPending;

constexpr int IDC_STACK_LIST = 150;

// Control 150 of the window is a list box in "D" and a combo box in "T", and the numbers of
// the two families overlap: each message to it is chosen by ViewMode from its family.
LRESULT SendStackList(HWND window, UINT listMessage, UINT comboMessage, WPARAM wParam = 0,
                      LPARAM lParam = 0);

// Sets the open dialog's caption to the stack's total, or to the selected item's length.
void SetDialogCaption(BOOL showSelected);
