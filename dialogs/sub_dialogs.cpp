// The one procedure of the editor, append and About dialogs.
#include "dialogs/sub_dialogs.h"

#include "dialogs/dialog_state.h"
#include "store/settings.h"

void HoldAutoFocus() {
    if (HeldAutoFocus < 0)
        HeldAutoFocus = static_cast<int8_t>(Settings.autoFocus);
    Settings.autoFocus = 0;
}

void ReleaseAutoFocus(uint8_t chosen) {
    HeldAutoFocus = -1;
    Settings.autoFocus = chosen;
}

BOOL CALLBACK BDLGPROC2(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (PendingIndex) {
    case SUB_DIALOG_EDITOR:
        return EditorDialogMessage(dialog, msg, wParam, lParam);
    case SUB_DIALOG_APPEND:
        return AppendDialogMessage(dialog, msg, wParam, lParam);
    case SUB_DIALOG_ABOUT:
        return AboutDialogMessage(dialog, msg, wParam, lParam);
    default:
        return FALSE;
    }
}
