#include "app/reports.h"
#include "app/popup.h"

HCURSOR KeptCursor = 0;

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
    MessageBox(owner, LOW_MEMORY_TEXT, PROGRAM_TITLE, MB_SYSTEMMODAL);
}

void ReportWriteError() {
    MessageBox(GetLastActivePopup(Popup), WRITE_ERROR_TEXT, PROGRAM_TITLE, MB_SYSTEMMODAL);
}
