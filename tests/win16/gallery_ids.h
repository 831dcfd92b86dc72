// Ids of the test dialog "GALLERY" in gallery.rc.
#pragma once

// Control ids run from 101 to 116 and menu command ids from 201 to 205, so the two groups never
// share a number in WM_COMMAND.
#define IDC_NAME 101
#define IDC_LIST 102
#define IDC_COMBO 103
#define IDC_CHECK 104
#define IDC_RADIO1 105
#define IDC_RADIO2 106
#define IDC_RADIO3 107
#define IDC_NOTES 108
#define IDC_LABEL 109
#define IDC_HIDDEN 110
#define IDC_GROUP 111
#define IDC_PICTURE 112
#define IDC_RECT 113
#define IDC_FRAME 114
#define IDC_RIGHT 115
#define IDC_CENTER 116
#define IDM_CHECKED 201
#define IDM_OPEN 202
#define IDM_GRAYED 203
#define IDM_TOP 204
#define IDM_ABOUT 205
