// The stack dialog's configuration panel and saved list (template "D"), and the timer
// switch that follows the options.
#pragma once

#include <windows.h>

// The opening step, while the stack table and the saved index are locked.
void FillConfigPanel(HWND dialog);
// Commands 156, 251, 252, 253 and 421; FALSE for any other id.
BOOL ConfigPanelCommand(HWND dialog, WPARAM id);
// Starts or stops the popup's timer as the options now ask.
void UpdateTimer();
