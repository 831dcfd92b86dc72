// The stack dialog's configuration panel and saved list (template "D").
#pragma once

#include <windows.h>

// The panel's controls.
#define IDC_SAVE_TO_LIST 156
#define IDC_SAVED_LIST 250
#define IDC_SAVED_COPY 251
#define IDC_SAVED_DELETE 252
#define IDC_SAVED_COPY_ALL 253
#define IDC_SAVED_STATUS 499
#define IDC_DATA_DIR 301
#define IDC_USE_DATA_FILE 305
#define IDC_MAX_ITEMS 306
#define IDC_MAX_BYTES 307
#define IDC_OPEN_AT_STARTUP 320
#define IDC_COPY_SAVED_AT_STARTUP 423
#define IDC_AVOID_DESKTOPS 427
#define IDC_SAVE_CONFIGURATION 421

// The opening step, while the stack table and the saved index are locked.
void FillConfigPanel(HWND dialog);
// Commands 156, 251, 252, 253 and 421; FALSE for any other id.
BOOL ConfigPanelCommand(HWND dialog, WPARAM id);
