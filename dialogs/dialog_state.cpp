// The stack dialog's program-wide state and its caption.
#include "dialogs/dialog_state.h"

#include "stack/stack_store.h"

#include <cstring>

HWND StackDialog = 0;
int8_t ViewMode = 0;
int16_t PendingIndex = 0;
uint8_t ComboPending = 0;

LRESULT SendStackList(HWND window, UINT listMessage, UINT comboMessage, WPARAM wParam,
                      LPARAM lParam) {
    return SendDlgItemMessage(window, IDC_STACK_LIST, ViewMode != 0 ? listMessage : comboMessage,
                              wParam, lParam);
}

void SetDialogCaption(BOOL showSelected) {
    if (!StackDialog)
        return;
    // The total stands unless a length is read below, so no selection, a failed text request or a
    // line without "+" still gives a caption.
    uint32_t value = TotalBytes;
    if (showSelected) {
        LRESULT selection = SendStackList(StackDialog, LB_GETCURSEL, CB_GETCURSEL);
        char line[140];
        if (selection >= 0 &&
            SendStackList(StackDialog, LB_GETTEXT, CB_GETLBTEXT, static_cast<WPARAM>(selection),
                          reinterpret_cast<LPARAM>(line)) >= 0) {
            line[sizeof line - 1] = 0;
            // The length is read from behind the last "+", so one inside the item's own text does
            // no harm: "a+b +57" gives 57.
            if (const char* plus = std::strrchr(line, '+')) {
                uint32_t length = 0;
                for (const char* p = plus + 1; *p >= '0' && *p <= '9'; ++p)
                    length = length * 10 + static_cast<uint32_t>(*p - '0');
                value = length;
            }
        }
    }
    char caption[80];
    // View 0 gives "Zelbrim - 57 bytes", views 1 and 2 "ZelbrimBoard - 57 bytes", and higher ones
    // "Zelvanes brimBoard - 57 bytes".
    wsprintf(caption, "Zel%sbrim%s - %lu bytes", ViewMode > 2 ? "vanes " : "",
             ViewMode != 0 ? "Board" : "", value);
    SetWindowText(StackDialog, caption);
}
