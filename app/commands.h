// The popup's internal commands (WM_COMMAND, wParam = the id) and the stack dialog's
// results that reach the popup.
#pragma once

#include <windows.h>

// Commands carried out by the popup.
#define CMD_RELOAD_SETTINGS 117 // other programs only: read the shared settings again
#define CMD_REBUILD 118         // after the stack dialog: apply new limits, save an item
#define CMD_RELOAD_STACK 119    // allocate and load the stack again
#define CMD_SHOW_POPUP 200      // place the popup, set its z-order, show it
#define CMD_SAVED_TO_STACK 255  // copy saved items to the stack
#define CMD_OPEN_DIALOG 417     // open the stack dialog, or bring the open one forward
#define CMD_TO_LOWER 431
#define CMD_TO_UPPER 432
#define CMD_TO_PROPER 433
#define CMD_NO_CHANGE 434
#define CMD_COUNT_CHARS 435
#define CMD_SORT_ROWS 436
#define CMD_SET_POPUP_STATE 490 // lParam's low byte is the new paint state

// The stack dialog's own ids that reach the popup as its result.
#define CMD_CLOSE_DIALOG 194 // "Close": the focus goes back
#define CMD_DIALOG_DONE 321  // the dialog reopens itself in its new form
#define CMD_EXIT 414         // "E&xit": save and end
#define CMD_REFOCUS 450      // posted by the dialog to itself after a conversion

// lParam of CMD_OPEN_DIALOG and CMD_SHOW_POPUP as the senders give it.
#define OPEN_FROM_POPUP 0
#define OPEN_FROM_RIGHT_DOUBLE_CLICK 1
#define OPEN_AT_STARTUP 3

// What another program may ask of the popup; everything else it sends is dropped.
inline BOOL AcceptedFromOtherProgram(WPARAM id) {
    switch (id) {
    case CMD_RELOAD_SETTINGS:
    case CMD_RELOAD_STACK:
    case CMD_SHOW_POPUP:
    case CMD_OPEN_DIALOG:
    case CMD_TO_LOWER:
    case CMD_TO_UPPER:
    case CMD_TO_PROPER:
    case CMD_NO_CHANGE:
    case CMD_COUNT_CHARS:
    case CMD_SORT_ROWS:
        return TRUE;
    default:
        return FALSE;
    }
}
