#include "app/reports.h"
#include "app/popup.h"

#include <cstring>

HCURSOR KeptCursor = 0;
BOOL SessionEnding = FALSE;

namespace {

char FailedFile[OFS_MAXPATHNAME];
char FailureReason[80];

// The box, or at the end of the session the same words on one line of the standard error.
void Report(HWND owner, LPCSTR text) {
    if (SessionEnding) {
        OutputDebugString(text);
        return;
    }
    MessageBox(owner, text, PROGRAM_TITLE, MB_SYSTEMMODAL);
}

// "File write error", then the file and the reason: on lines of their own in the box,
// behind colons on the standard error.
void ReportFailure(LPCSTR file, LPCSTR reason, BOOL alsoOnStderr) {
    char line[300];
    wsprintf(line, "%s: %s: %s", WRITE_ERROR_TEXT, file, reason);
    if (SessionEnding || alsoOnStderr)
        OutputDebugString(line);
    if (SessionEnding)
        return;
    char text[300];
    wsprintf(text, "%s\n%s\n%s", WRITE_ERROR_TEXT, file, reason);
    MessageBox(GetLastActivePopup(Popup), text, PROGRAM_TITLE, MB_SYSTEMMODAL);
}

} // namespace

void ShowHourglass() {
    KeptCursor = SetCursor(LoadCursor(0, IDC_WAIT));
}

void HideHourglass() {
    SetCursor(KeptCursor ? KeptCursor : LoadCursor(0, IDC_ARROW));
    KeptCursor = 0;
}

void ReportLowMemory(HWND owner) {
    if (!owner)
        owner = GetLastActivePopup(Popup);
    Report(owner, LOW_MEMORY_TEXT);
}

void NoteWriteFailure(LPCSTR file) {
    GetFileErrorText(FailureReason, sizeof FailureReason);
    std::strncpy(FailedFile, file, sizeof FailedFile - 1);
    FailedFile[sizeof FailedFile - 1] = 0;
}

void ReportWriteError() {
    ReportFailure(FailedFile, FailureReason, FALSE);
}

void ReportUnwritableDirectory(LPCSTR directory) {
    char reason[80];
    GetFileErrorText(reason, sizeof reason);
    ReportFailure(directory, reason, TRUE);
}

void ReportStackKept(LPCSTR file) {
    char line[200];
    wsprintf(line, "the stack that could not be saved is kept in %s", file);
    OutputDebugString(line);
}
