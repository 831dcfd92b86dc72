// The append dialog (template not built yet: DialogBox fails before this is called).
#include "dialogs/sub_dialogs.h"

BOOL AppendDialogMessage(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
