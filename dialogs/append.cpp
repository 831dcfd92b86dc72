// The append dialog: joins the stack's first item and a chosen item, with a separator
// between them, into the first item's place. It stays open for the next append.
#include "dialogs/sub_dialogs.h"

#include "app/popup.h"
#include "app/reports.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"

#include <cstring>

HWND AppendDialogWindow = 0;

namespace {

// FillStackList fills it, as it fills the stack dialog's list.
constexpr int IDC_APPEND_LIST = IDC_STACK_LIST;
constexpr int IDC_OWN_CHAR = 250;
constexpr int IDC_USE_OWN_CHAR = 251;
constexpr int IDC_NEW_LINE = 453;
constexpr int IDC_SPACE = 454;
constexpr int IDC_TAB = 455;

// Room for the longest separator and the NUL: the same whatever the separator, but for an
// own character of three or four bytes (UTF-8), which takes its length and the NUL.
constexpr DWORD JOIN_SPARE = 3;
// The separator: CR LF, or one character of up to four bytes; and the NUL.
constexpr int SEPARATOR_ROOM = 5;

LRESULT SendList(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessage(dialog, IDC_APPEND_LIST, msg, wParam, lParam);
}

void ChosenSeparator(HWND dialog, char separator[SEPARATOR_ROOM]) {
    separator[0] = 0;
    if (IsDlgButtonChecked(dialog, IDC_NEW_LINE))
        lstrcpy(separator, "\r\n");
    else if (IsDlgButtonChecked(dialog, IDC_TAB))
        lstrcpy(separator, "\t");
    else if (IsDlgButtonChecked(dialog, IDC_SPACE))
        lstrcpy(separator, " ");
    if (IsDlgButtonChecked(dialog, IDC_USE_OWN_CHAR)) {
        GetDlgItemText(dialog, IDC_OWN_CHAR, separator, SEPARATOR_ROOM);
        *AnsiNext(separator) = 0; // one whole character, however many bytes it takes
    }
}

BOOL OnInitDialog(HWND dialog) {
    AppendDialogWindow = dialog; // from here on the pushes keep its list
    if (!FillStackList(dialog, TRUE))
        return FALSE;
    UnlockTables();
    CheckDlgButton(dialog, IDC_NEW_LINE, 1);
    SendList(dialog, LB_SETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, IDC_OWN_CHAR, EM_LIMITTEXT, 1, 0);
    return TRUE;
}

// The joined text in a block of its own, or 0 after the user was told why not (the
// hourglass gone). Called with the tables locked; leaves them unlocked.
HGLOBAL JoinFirstWith(HWND dialog, uint16_t chosen, const char* separator) {
    StackEntry& first = StackTableAddress[0];
    StackEntry& other = StackTableAddress[chosen];
    DWORD separatorLength = static_cast<DWORD>(lstrlen(separator));
    DWORD size = static_cast<DWORD>(first.length) + other.length +
                 (separatorLength + 1 > JOIN_SPARE ? separatorLength + 1 : JOIN_SPARE);
    // The capture's own rule: a join it would not take must not cost the first item.
    if (!CaptureTakesBlock(size)) {
        // Unlocked before the box: its loop goes on capturing what other programs copy.
        UnlockTables();
        MessageBox(dialog, "Intermediate result too large", PROGRAM_TITLE, MB_ICONINFORMATION);
        HideHourglass();
        return 0;
    }
    HGLOBAL block = 0;
    char* joined = nullptr;
    const char* firstText = nullptr;
    const char* otherText = nullptr;
    if (first.text && other.text && (joined = static_cast<char*>(AllocLocked(size, &block))) &&
        (firstText = static_cast<const char*>(GlobalLock(first.text))) &&
        (otherText = static_cast<const char*>(GlobalLock(other.text)))) {
        std::memcpy(joined, firstText, first.length);
        std::memcpy(joined + first.length, separator, separatorLength);
        std::memcpy(joined + first.length + separatorLength, otherText, other.length);
        GlobalUnlock(other.text);
        GlobalUnlock(first.text);
        GlobalUnlock(block);
        UnlockTables();
        return block;
    }
    if (firstText)
        GlobalUnlock(first.text);
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    UnlockTables();
    HideHourglass();
    ReportLowMemory(dialog);
    return 0;
}

// The first item leaves the stack and the joined text takes its place through the
// clipboard. The clipboard is opened first, so that a busy clipboard changes nothing.
BOOL ReplaceFirstItem(HGLOBAL joined) {
    if (!OpenClipboard(Popup)) {
        GlobalFree(joined);
        MessageBeep(0);
        return FALSE;
    }
    if (!LockTables()) {
        CloseClipboard();
        GlobalFree(joined);
        return FALSE;
    }
    RemoveItem(0);
    UnlockTables();
    SendList(AppendDialogWindow, LB_DELETESTRING, 0, 0);
    if (StackDialog) {
        SendStackList(StackDialog, LB_DELETESTRING, CB_DELETESTRING, 0);
        SendStackList(StackDialog, LB_SETCURSEL, CB_SETCURSEL, 0);
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, joined); // the clipboard owns it now
    CloseClipboard();                  // the capture makes it the first item
    return TRUE;
}

void Append(HWND dialog) {
    LRESULT selection = SendList(dialog, LB_GETCURSEL, 0, 0);
    if (selection < 0 || selection >= StackCapacity || !LockTables()) {
        MessageBeep(0);
        return;
    }
    uint16_t chosen = static_cast<uint16_t>(selection);
    ShowHourglass();
    char separator[SEPARATOR_ROOM];
    ChosenSeparator(dialog, separator);
    HGLOBAL joined = JoinFirstWith(dialog, chosen, separator);
    if (!joined)
        return;
    if (!ReplaceFirstItem(joined)) {
        HideHourglass();
        return;
    }
    // The list as the stack now is, with the same line selected for the next append.
    SendList(dialog, WM_SETREDRAW, FALSE, 0);
    SendList(dialog, LB_RESETCONTENT, 0, 0);
    if (!FillStackList(dialog, TRUE)) {
        HideHourglass();
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    UnlockTables();
    SendList(dialog, WM_SETREDRAW, TRUE, 0);
    SendList(dialog, LB_SETCURSEL, chosen, 0);
    HideHourglass();
}

} // namespace

void AppendListFollowsPush(int16_t leftLine, BOOL movedUp) {
    if (!AppendDialogWindow)
        return;
    // The list box keeps the choice on the item it showed while lines come and go.
    LRESULT chosen = SendList(AppendDialogWindow, LB_GETCURSEL, 0, 0);
    if (leftLine >= 0 && SendList(AppendDialogWindow, LB_GETCOUNT, 0, 0) > leftLine)
        SendList(AppendDialogWindow, LB_DELETESTRING, static_cast<WPARAM>(leftLine), 0);
    const StackEntry& first = StackTableAddress[0];
    SendList(AppendDialogWindow, LB_INSERTSTRING, 0,
             reinterpret_cast<LPARAM>(ListLine(first.preview, first.length)));
    if (movedUp && chosen == leftLine)
        SendList(AppendDialogWindow, LB_SETCURSEL, 0, 0); // the chosen item went on top
}

BOOL AppendDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        if (wParam == IDOK || (wParam == IDC_APPEND_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
            Append(dialog);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 1); // these dialogs keep no find text to release
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        AppendDialogWindow = 0;
        return FALSE;
    default:
        return FALSE;
    }
}
