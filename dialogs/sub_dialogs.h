// The stack dialog's sub-dialogs: the editor, the append dialog and About share one
// dialog procedure, which tells them apart by PendingIndex (the command that opened one).
#pragma once

#include "dialogs/stack_dialog.h"

#include <windows.h>

#define SUB_DIALOG_EDITOR IDC_EDIT_FIND
#define SUB_DIALOG_APPEND IDC_APPEND
#define SUB_DIALOG_ABOUT IDC_ABOUT

// While a sub-dialog runs, copies made in it keep the focus there: the auto-focus option
// is held at 0, and the user's own setting is kept (and saved) meanwhile.
void HoldAutoFocus();
// The sub-dialog has ended: the option takes the setting the user chose.
void ReleaseAutoFocus(uint8_t chosen);

BOOL CALLBACK BDLGPROC2(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The open append dialog's window; 0 when none is open.
extern HWND AppendDialogWindow;
// Keeps the open append dialog's list equal to the stack after a push, which has taken out
// the slot at leftLine (-1 when none; movedUp when its item went on top) and put the new
// first item on top. Called with the tables locked.
void AppendListFollowsPush(int16_t leftLine, BOOL movedUp);

// Each sub-dialog's own handling; TRUE when it handled the message.
BOOL EditorDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL AppendDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL AboutDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
