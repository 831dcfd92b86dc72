// The editor dialog (template "E"): its controls and the commands it posts to itself.
#pragma once

#include <windows.h>

#define IDC_EDITOR_TEXT 154
#define IDC_MATH 164
#define IDC_FIND 460
#define IDC_FIND_NEXT 461

#define CMD_CALCULATE 163 // posted by the editor, so the button's press ends first
#define CMD_FIND IDC_FIND // the buttons' own commands
#define CMD_FIND_NEXT IDC_FIND_NEXT

// Selects what a copy of the edit box takes: the selection, or all the text when nothing
// is selected. FALSE when there is nothing to select or the box refuses the selection.
BOOL SelectTextToCopy(HWND editor);
