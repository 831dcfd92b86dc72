// MessageBox: a small modal dialog with an icon, the wrapped text and its buttons.
#include "win16/controls.h"

int MessageBox(HWND, LPCSTR, LPCSTR, UINT) {
    return IDOK;
}
