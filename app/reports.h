// The hourglass and the program's two system-modal message boxes.
#pragma once

#include <windows.h>

#define PROGRAM_TITLE "Zelbrim"
#define LOW_MEMORY_TEXT "Low Memory ???"
#define WRITE_ERROR_TEXT "File write error"

// The cursor that ShowHourglass replaced, 0 when none is kept.
extern HCURSOR KeptCursor;
// The session is ending: nobody is left to answer a box, so the reports go to the
// standard error instead, and the end is not held up.
extern BOOL SessionEnding;

void ShowHourglass();
void HideHourglass();
// "Low Memory ???" owned by the given window, or by the popup's last active popup for 0.
void ReportLowMemory(HWND owner);
// Keeps the name of the file that could not be written and the system's reason, taken
// at once, before anything else can change it; ReportWriteError shows them.
void NoteWriteFailure(LPCSTR file);
// "File write error", with the file and the reason noted last on the lines below it,
// owned by the popup's last active popup.
void ReportWriteError();
// On the standard error: where the stack that could not be saved has been kept.
void ReportStackKept(LPCSTR file);
// The same box for a data directory in which no file can be made (the reason is taken
// at once), also on the standard error.
void ReportUnwritableDirectory(LPCSTR directory);
