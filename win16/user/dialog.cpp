// The dialog manager: modal and modeless dialogs from templates, and the item helpers.
#include "win16/controls.h"

int DialogBoxParam(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    return -1;
}
int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}
int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, FARPROC proc) {
    return DialogBoxParam(instance, name, owner,
                          reinterpret_cast<DLGPROC>(reinterpret_cast<void (*)()>(proc)), 0);
}
HWND CreateDialog(HINSTANCE, LPCSTR, HWND, DLGPROC) {
    return 0;
}
BOOL EndDialog(HWND, int) {
    return FALSE;
}
LRESULT DefDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
HWND GetDlgItem(HWND, int) {
    return 0;
}
int GetDlgCtrlID(HWND) {
    return 0;
}
LRESULT SendDlgItemMessage(HWND, int, UINT, WPARAM, LPARAM) {
    return 0;
}
void SetDlgItemText(HWND, int, LPCSTR) {}
int GetDlgItemText(HWND, int, LPSTR buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
void SetDlgItemInt(HWND, int, UINT, BOOL) {}
UINT GetDlgItemInt(HWND, int, BOOL FAR* translated, BOOL) {
    if (translated)
        *translated = FALSE;
    return 0;
}
BOOL CheckDlgButton(HWND, int, UINT) {
    return FALSE;
}
UINT IsDlgButtonChecked(HWND, int) {
    return 0;
}
void CheckRadioButton(HWND, int, int, int) {}
HWND GetNextDlgTabItem(HWND, HWND, BOOL) {
    return 0;
}
HWND GetNextDlgGroupItem(HWND, HWND, BOOL) {
    return 0;
}
LONG GetDialogBaseUnits() {
    return MAKELONG(8, 16);
}

namespace win16 {
void RegisterControlClasses() {}
} // namespace win16
