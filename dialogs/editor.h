// The editor dialog (template "E"): its controls and the commands it posts to itself.
#pragma once

#define IDC_EDITOR_TEXT 154
#define IDC_MATH 164
#define IDC_FIND 460
#define IDC_FIND_NEXT 461

#define CMD_CALCULATE 163 // posted by the editor, so the button's press ends first
#define CMD_FIND 460
#define CMD_FIND_NEXT 461
