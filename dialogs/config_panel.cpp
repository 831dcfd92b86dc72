// The configuration panel and the saved list of the stack dialog.
#include "dialogs/config_panel.h"

void FillConfigPanel(HWND) {}

BOOL ConfigPanelCommand(HWND, WPARAM) {
    return FALSE;
}

void UpdateTimer() {}
