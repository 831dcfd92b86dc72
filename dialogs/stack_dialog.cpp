// The stack dialog's procedure: its opening, the list, the copy and its stepping aside,
// the view switches and the results with which it ends.
#include "dialogs/stack_dialog.h"

#include "app/commands.h"
#include "app/conversions.h"
#include "app/geometry.h"
#include "app/popup.h"
#include "app/reports.h"
#include "desktop/file_drop.h"
#include "desktop/focus.h"
#include "dialogs/config_panel.h"
#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/settings.h"

namespace {

void SelectLine(HWND dialog, LRESULT line) {
    SendStackList(dialog, LB_SETCURSEL, CB_SETCURSEL, WPARAM(line));
}

BOOL DropDownOpen(HWND dialog) {
    return ViewMode == 0 &&
           SendDlgItemMessage(dialog, IDC_STACK_LIST, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// The compact view's drop-down list, when it is open or (Windows 3.0) a choice in it
// waits. ComboPending is cleared before the list closes, so that its close-up is not
// taken for a choice.
BOOL CloseDropDownIfPending(HWND dialog) {
    if (IsWindows30 ? !ComboPending : !DropDownOpen(dialog))
        return FALSE;
    ComboPending = 0;
    SendDlgItemMessage(dialog, IDC_STACK_LIST, CB_SHOWDROPDOWN, FALSE, 0);
    return TRUE;
}

BOOL OpenStackDialog(HWND dialog) {
    if (!FillStackList(dialog, FALSE))
        return FALSE;
    NormaliseDataDir();
    CheckDlgButton(dialog, IDC_AUTO_FOCUS, Settings.autoFocus);
    if (ViewMode != 0)
        FillConfigPanel(dialog);
    UnlockTables();
    PlaceDialog(dialog);
    SelectLine(dialog, 0);
    FitCompactDialog(dialog, TRUE);
    HandleFileDrop(dialog, DROP_ACCEPT);
    return TRUE;
}

// Each opening registers the dialog afresh; its end or its close withdraws it.
void StopDialogDrops(HWND dialog) {
    if (!DialogAcceptsFiles)
        return;
    HandleFileDrop(dialog, DROP_STOP); // its procedure made it StackDialog: the flag clears
}

// From the focus on: what follows a copy or a conversion.
void Refocus(HWND dialog, WPARAM id, LPARAM lParam) {
    SetFocus(GetDlgItem(dialog, IDC_STACK_LIST));
    if (Settings.autoClose != 0) {
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SelectLine(dialog, 0);
    POINT cursor;
    GetCursorPos(&cursor);
    RECT caption;
    GetWindowRect(dialog, &caption);
    caption.bottom = caption.top + GetSystemMetrics(SM_CYCAPTION);
    // A choice made with the pointer resting on the caption keeps the dialog in front;
    // the Copy button and Enter always go on.
    BOOL copyButtonOrEnter = id == IDOK && lParam != 1;
    if (!copyButtonOrEnter && PtInRect(&caption, cursor))
        return;
    if (!Settings.autoFocus)
        return;
    StepAside(dialog);
}

void Copy(HWND dialog, WPARAM id, LPARAM lParam) {
    ComboPending = 0;
    if (!IsWindows30 && DropDownOpen(dialog))
        SendDlgItemMessage(dialog, IDC_STACK_LIST, CB_SHOWDROPDOWN, FALSE, 0);
    if (!CopySelectedItem())
        return;
    Refocus(dialog, id, lParam);
}

// TRUE while the dialog goes on.
BOOL Cancel(HWND dialog) {
    if (CloseDropDownIfPending(dialog))
        return TRUE;
    if (Settings.autoClose == 0) {
        StepAside(dialog);
        return TRUE;
    }
    if (Settings.autoClose == 2)
        Settings.autoClose = 0;
    EndStackDialog(dialog, IDCANCEL);
    return FALSE;
}

void ListNotification(HWND dialog, WORD code) {
    if (ViewMode != 0) {
        if (code == LBN_SELCHANGE)
            SetDialogCaption(TRUE);
        else if (code == LBN_DBLCLK)
            Copy(dialog, IDC_STACK_LIST, 0);
        return;
    }
    switch (code) {
    case CBN_SELCHANGE:
        SetDialogCaption(TRUE);
        if (IsWindows30)
            ComboPending = 1;
        break;
    case CBN_DROPDOWN:
        ComboPending = 1;
        break;
    case CBN_CLOSEUP:
        // The list closes itself on Esc: that is no choice, only the list's end.
        if (ComboPending && GetKeyState(VK_ESCAPE) < 0)
            ComboPending = 0;
        else if (ComboPending)
            PostMessage(dialog, WM_COMMAND, IDOK, 1);
        break;
    default:
        break;
    }
}

void Delete(HWND dialog) {
    LRESULT line = SendStackList(dialog, LB_GETCURSEL, CB_GETCURSEL);
    if (line < 0 || !LockTables()) {
        MessageBeep(0);
        return;
    }
    RemoveItem(int16_t(line));
    UnlockTables();
    SendStackList(dialog, LB_DELETESTRING, CB_DELETESTRING, WPARAM(line));
    SelectLine(dialog, line > 0 ? line - 1 : 0);
    SetDialogCaption(FALSE);
}

// The dialog ends and the popup opens it again in the new view.
void SwitchView(HWND dialog, int8_t viewMode) {
    ViewMode = viewMode;
    PostMessage(dialog, WM_COMMAND, CMD_DIALOG_DONE, 0);
    PostMessage(Popup, WM_COMMAND, CMD_OPEN_DIALOG, 0);
}

void SwitchKeepOnTop(HWND dialog) {
    Settings.keepOnTop = Settings.keepOnTop ? 0 : 1;
    PostMessage(dialog, WM_COMMAND, CMD_DIALOG_DONE, 0);
    PostMessage(Popup, WM_COMMAND, CMD_SHOW_POPUP, 0);
    PostMessage(Popup, WM_COMMAND, CMD_OPEN_DIALOG, 0);
    UpdateTimer();
}

void RunSubDialog(HWND dialog, WPARAM id, LPCSTR templateName) {
    if (id != IDC_ABOUT && !CopySelectedItem())
        return;
    HoldAutoFocus();
    PendingIndex = int16_t(id);
    if (DialogBox(AppInstance, templateName, dialog, SubDialogProc) == -1)
        ReportLowMemory(Popup);
    ReleaseAutoFocus(BYTE(IsDlgButtonChecked(dialog, IDC_AUTO_FOCUS) ? 1 : 0));
    SetFocus(GetDlgItem(dialog, IDC_STACK_LIST));
}

void Convert(HWND dialog, WPARAM id) {
    if (id != CMD_COUNT_CHARS && !CopySelectedItem())
        return;
    CloseDropDownIfPending(dialog);
    ConvertClipboard(ConversionOfCommand(id));
    PostMessage(dialog, WM_COMMAND, CMD_REFOCUS, 0);
}

// TRUE unless the command ends the dialog.
BOOL Command(HWND dialog, WPARAM id, LPARAM lParam) {
    switch (id) {
    case IDOK:
        Copy(dialog, id, lParam);
        return TRUE;
    case IDCANCEL:
        return Cancel(dialog);
    case IDC_STACK_LIST:
        ListNotification(dialog, HIWORD(lParam));
        return TRUE;
    case IDC_DELETE:
        Delete(dialog);
        return TRUE;
    case IDC_CONFIGURE:
        SwitchView(dialog, int8_t(ViewMode >= 10 ? ViewMode - 10 : ViewMode + 10));
        return TRUE;
    case IDC_WIDE:
        SwitchView(dialog, ViewMode == 3 ? 2 : 3);
        return TRUE;
    case IDC_TEENY:
        SwitchView(dialog, ViewMode == 1 ? 2 : 1);
        return TRUE;
    case IDC_WEENY:
        SwitchView(dialog, ViewMode == 0 ? 1 : 0);
        return TRUE;
    case IDC_AUTO_FOCUS:
        Settings.autoFocus = BYTE(IsDlgButtonChecked(dialog, IDC_AUTO_FOCUS) ? 1 : 0);
        return TRUE;
    case IDC_AUTO_CLOSE: // read when the configuration is saved
        return TRUE;
    case CMD_CLOSE_DIALOG:
    case CMD_REBUILD:
    case CMD_RELOAD_STACK:
    case CMD_SAVED_TO_STACK:
    case CMD_DIALOG_DONE:
    case CMD_EXIT:
        EndStackDialog(dialog, int(id));
        return FALSE;
    case IDC_KEEP_ON_TOP:
        SwitchKeepOnTop(dialog);
        return TRUE;
    case IDC_EDIT_FIND:
        RunSubDialog(dialog, id, "E");
        return TRUE;
    case IDC_APPEND:
        RunSubDialog(dialog, id, "P");
        return TRUE;
    case IDC_ABOUT:
        RunSubDialog(dialog, id, "A");
        return TRUE;
    case CMD_TO_LOWER:
    case CMD_TO_UPPER:
    case CMD_TO_PROPER:
    case CMD_NO_CHANGE:
    case CMD_COUNT_CHARS:
    case CMD_SORT_ROWS:
        Convert(dialog, id);
        return TRUE;
    case CMD_REFOCUS:
        Refocus(dialog, id, lParam);
        return TRUE;
    default:
        ConfigPanelCommand(dialog, id);
        return TRUE;
    }
}

void CheckMenuItems(HMENU menu) {
    auto check = [menu](UINT id, BOOL on) {
        CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    check(IDC_KEEP_ON_TOP, Settings.keepOnTop != 0);
    check(IDC_TEENY, ViewMode == 1);
    check(IDC_WIDE, ViewMode == 3);
    check(IDC_CONFIGURE, ViewMode >= 10);
    check(IDC_WEENY, FALSE);
}

} // namespace

BOOL FillStackList(HWND window, BOOL forceListBox) {
    if (!LockTables())
        return FALSE;
    UINT add = ViewMode != 0 || forceListBox ? LB_ADDSTRING : CB_ADDSTRING;
    for (uint16_t i = 0; i < StackCapacity && int16_t(i) < Settings.maxStackItems; ++i) {
        const StackEntry& slot = StackTableAddress[i];
        if (!slot.preview[0] || !slot.text)
            break;
        SendDlgItemMessage(window, IDC_STACK_LIST, add, 0,
                           reinterpret_cast<LPARAM>(ListLine(slot.preview, slot.length)));
    }
    return TRUE;
}

BOOL CopySelectedItem() {
    LRESULT line = SendStackList(StackDialog, LB_GETCURSEL, CB_GETCURSEL);
    if (line < 0) {
        MessageBeep(0);
        return FALSE;
    }
    CopyItemBack(uint16_t(line));
    return TRUE;
}

void StepAside(HWND dialog) {
    FitCompactDialog(dialog, FALSE);
    EnableWindow(dialog, FALSE);
    ReturnFocus();
    ModalWait(200);
    EnableWindow(dialog, TRUE);
    // Nowhere to hand the focus: the dialog is still active, and its list takes back the
    // focus that disabling the dialog took away.
    if (GetActiveWindow() == dialog && !GetFocus())
        SetFocus(GetDlgItem(dialog, IDC_STACK_LIST));
}

void EndStackDialog(HWND dialog, int result) {
    WaitStop = 1;
    GetWindowRect(dialog, &DialogRect);
    StopDialogDrops(dialog);
    EndDialog(dialog, result);
}

BOOL CALLBACK BDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    StackDialog = dialog;
    switch (msg) {
    case WM_INITDIALOG:
        return OpenStackDialog(dialog);
    case WM_COMMAND:
        return Command(dialog, wParam, lParam);
    case WM_ACTIVATE:
        if (wParam)
            NoteFocusReturnWindow(HWND(LOWORD(lParam)));
        return FALSE;
    case WM_ACTIVATEAPP:
        FitCompactDialog(dialog, wParam != 0);
        if (!wParam) {
            SetDialogCaption(FALSE);
            WaitStop = 1;
        } else if (Settings.keepOnTop) {
            NotifyCompanionKeepOnTop();
        }
        return FALSE;
    case WM_CLOSE:
        StopDialogDrops(dialog);
        if (Settings.autoClose == 0)
            Settings.autoClose = 2;
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        ComboPending = 0;
        return TRUE;
    case WM_INITMENUPOPUP:
        CheckMenuItems(HMENU(wParam));
        return FALSE;
    case WM_DROPFILES:
        if (!DialogAcceptsFiles)
            return FALSE;
        PendingDrop = wParam;
        HandleFileDrop(dialog, DROP_ARRIVED);
        return TRUE;
    default:
        return FALSE;
    }
}
