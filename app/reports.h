// The hourglass and the program's two system-modal message boxes.
#pragma once

#include <windows.h>

#define PROGRAM_TITLE "Zelbrim"
#define LOW_MEMORY_TEXT "Low Memory ???"
#define WRITE_ERROR_TEXT "File write error"

// The cursor that ShowHourglass replaced, 0 when none is kept.
extern HCURSOR KeptCursor;

void ShowHourglass();
void HideHourglass();
// "Low Memory ???" owned by the given window, or by the popup's last active popup for 0.
void ReportLowMemory(HWND owner);
// "File write error" owned by the popup's last active popup.
void ReportWriteError();
