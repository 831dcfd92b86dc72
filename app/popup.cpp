// The popup's window procedure: the clipboard-viewer notices, the user's clicks and keys,
// and the internal commands that the program posts to itself or other programs send.
#include "app/popup.h"
#include "app/commands.h"
#include "app/conversions.h"
#include "app/geometry.h"
#include "app/paint.h"
#include "app/reports.h"
#include "desktop/file_drop.h"
#include "desktop/focus.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_carry.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/saved_list.h"
#include "store/settings.h"

namespace {

FARPROC AsFarProc(BOOL(CALLBACK* proc)(HWND, UINT, WPARAM, LPARAM)) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(proc));
}

// WM_ENDSESSION has saved; a second notice of the same end saves nothing more.
BOOL SessionSaved = FALSE;

void PostCommand(WPARAM id, LPARAM lParam) {
    PostMessage(Popup, WM_COMMAND, id, lParam);
}

void DestroySteps() {
    if (TimerState != 0)
        KillTimer(Popup, POPUP_TIMER_ID);
    TimerState = 0;
    if (StackDialogProc) {
        FreeProcInstance(StackDialogProc);
        StackDialogProc = nullptr;
    }
    if (SubDialogProc) {
        FreeProcInstance(SubDialogProc);
        SubDialogProc = nullptr;
    }
    ChangeClipboardChain(Popup, NextViewer);
    NextViewer = 0;
    FreeTables();
    if (PopupAcceptsFiles)
        HandleFileDrop(Popup, DROP_STOP);
    PostQuitMessage(0);
}

// Other programs find the popup by its class; they get only what is theirs to ask.
BOOL TakenFromOtherProgram(UINT msg, WPARAM id) {
    return msg == WM_COMMAND && AcceptedFromOtherProgram(id);
}

LRESULT OnCreate() {
    PaintState = PAINT_NEW;
    AcceptFromOtherPrograms(Popup, TakenFromOtherProgram);
    StackDialogProc = MakeProcInstance(AsFarProc(BDLGPROC), AppInstance);
    if (StackDialogProc) {
        SubDialogProc = MakeProcInstance(AsFarProc(BDLGPROC2), AppInstance);
        if (SubDialogProc && AllocateTables())
            return 0;
    }
    DestroySteps();
    return 0;
}

// A stack that cannot be saved where it belongs is kept in the state directory rather
// than lost with the program.
void SaveEverything() {
    char rescue[DATA_PATH_SIZE];
    if (!SaveDataFile() && WriteRescueFile(rescue))
        ReportStackKept(rescue);
    WriteSettings(TRUE);
}

// A reload asked for while the stack dialog is open: the dialog ends with it first.
BOOL ReloadWhenDialogEnds = FALSE;

void OpenDialog() {
    ComboPending = 0;
    HWND last = GetLastActivePopup(Popup);
    if (last && last != Popup) {
        SwitchToThisWindow(last, TRUE);
        return;
    }
    int result = DialogBox(AppInstance, ViewMode != 0 ? "D" : "T", Popup, StackDialogProc);
    if (result != -1)
        StackDialog = 0;
    if (result == -1)
        ReportLowMemory(Popup);
    switch (result) {
    case CMD_REBUILD:
    case CMD_RELOAD_STACK:
    case CMD_SAVED_TO_STACK:
        PostCommand(WPARAM(result), 0);
        break;
    case CMD_EXIT:
        PostMessage(Popup, WM_CLOSE, 0, 0);
        break;
    case CMD_DIALOG_DONE:
        break;
    default:
        ReturnFocus();
        break;
    }
    // Ended otherwise before it took the reload: the reload still runs.
    if (ReloadWhenDialogEnds && result != CMD_RELOAD_STACK && result != CMD_REBUILD &&
        result != CMD_EXIT)
        PostCommand(CMD_RELOAD_STACK, 0);
}

// Commands from other programs run one at a time: while the work or the box of one is
// still open, the next is not started (a flood would nest box in box). Reloads asked for
// meanwhile are one reload, posted once behind what is already queued.
BOOL OutsideCommandRunning = FALSE;
BOOL OutsideReloadPosted = FALSE;

// `carried`: the stack's items, when a rebuild without the data file took them along.
void ReloadTables(HGLOBAL carried) {
    // Tables still in use (a reload asked for from outside): released unsaved, since the
    // other program asks for the file it has written to be loaded.
    if (StackTableHandle != 0)
        FreeTables();
    AllocateTables();
    PutBackStackItems(carried);
    LoadDataFile();
}

void ReloadStack(HGLOBAL carried = 0) {
    // The open dialogs' lists show the tables, so they are not replaced under them: the
    // stack dialog ends with the reload (once its sub-dialog is closed), and the reload
    // then runs with no dialog open and opens the dialog again from what it loaded.
    if (StackDialog) {
        ReloadWhenDialogEnds = TRUE;
        PostMessage(StackDialog, WM_COMMAND, CMD_RELOAD_STACK, 0);
        return;
    }
    ReloadWhenDialogEnds = FALSE;
    if (OutsideReloadPosted) {
        OutsideReloadPosted = FALSE;
        OutsideCommandRunning = TRUE;
        ReloadTables(carried);
        OutsideCommandRunning = FALSE;
    } else {
        ReloadTables(carried);
    }
    HideHourglass();
    OpenDialog();
}

// False when the command from another program is not to run now.
bool StartFromOtherProgram(WPARAM id) {
    // Showing the dialog or the popup opens no box.
    if (OutsideCommandRunning && id != CMD_OPEN_DIALOG && id != CMD_SHOW_POPUP &&
        id != CMD_RELOAD_SETTINGS)
        return false;
    if (id == CMD_RELOAD_STACK) {
        if (!OutsideReloadPosted) {
            OutsideReloadPosted = TRUE;
            PostCommand(CMD_RELOAD_STACK, 0);
        }
        return false;
    }
    return true;
}

void Rebuild() {
    ShowHourglass();
    WriteSettings(FALSE);
    // A save that failed has said so; the stack stays as it is rather than being lost.
    BOOL saved = SaveDataFile();
    // Without the data file nothing was saved to load again: the stack goes along in
    // memory.
    HGLOBAL carried = Settings.useDataFile ? 0 : TakeStackItems();
    if (saved)
        FreeTables();
    if (saved && PendingIndex != -2) {
        AllocateTables();
        LoadDataFile();
        AddToSavedList(PendingIndex);
        FreeTables();
        ++Settings.savedSlots;
    }
    // The configuration's save wrote its new limits; any other rebuild keeps those in use.
    WriteSizes(WrittenSizes.maxItemBytes, WrittenSizes.maxStackItems);
    ReadSettings();
    KeepPopupOnWorkspaces();
    if (saved) {
        ReloadStack(carried);
    } else {
        HideHourglass();
        OpenDialog();
    }
}

void SavedToStack() {
    ShowHourglass();
    CopySavedToStack(PendingIndex);
    CopyItemBack(0);
    HideHourglass();
    PostCommand(CMD_OPEN_DIALOG, 0);
}

void OnCommand(WPARAM id, LPARAM lParam) {
    if (InSendMessageFromOtherProgram() && !StartFromOtherProgram(id))
        return;
    switch (id) {
    case CMD_RELOAD_SETTINGS:
        ReadSettings();
        ReloadSettingsWindowSteps();
        break;
    case CMD_SHOW_POPUP:
        ShowPopupSteps();
        break;
    case CMD_REBUILD:
        Rebuild();
        break;
    case CMD_RELOAD_STACK:
        ReloadStack();
        break;
    case CMD_OPEN_DIALOG:
        OpenDialog();
        break;
    case CMD_SAVED_TO_STACK:
        SavedToStack();
        break;
    case CMD_TO_LOWER:
    case CMD_TO_UPPER:
    case CMD_TO_PROPER:
    case CMD_NO_CHANGE:
    case CMD_COUNT_CHARS:
    case CMD_SORT_ROWS:
        OutsideCommandRunning = InSendMessageFromOtherProgram();
        ConvertClipboard(ConversionOfCommand(id));
        OutsideCommandRunning = FALSE;
        break;
    case CMD_SET_POPUP_STATE:
        SetPopupPaintState(LOBYTE(LOWORD(lParam)));
        break;
    default:
        break;
    }
}

BOOL ShiftAndControlDown() {
    return GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0;
}

} // namespace

LRESULT CALLBACK WNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Popup = hwnd;
    switch (msg) {
    case WM_CREATE:
        return OnCreate();
    case WM_CLOSE:
        if (WaitRunning)
            return 0;
        SaveEverything();
        DestroyWindow(hwnd);
        return 1;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_ENDSESSION:
        if (!wParam)
            return 0;
        // The session ends with this notice whatever runs, so a modal wait in progress
        // is ended rather than letting the stack go unsaved; and nothing may wait for an
        // answer from here on.
        WaitStop = 1;
        SessionEnding = TRUE;
        if (!SessionSaved) {
            SessionSaved = TRUE;
            SaveEverything();
        }
        return 1;
    case WM_DESTROY:
        DestroySteps();
        return 0;
    case WM_MOVE:
        PopupMoved();
        return 0;
    case WM_SIZE:
        PostCommand(CMD_SET_POPUP_STATE, PaintState == PAINT_NEW ? 0 : 1);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE:
        if (wParam)
            NoteFocusReturnWindow(HWND(LOWORD(lParam)));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
        if (Settings.keepOnTop)
            NotifyCompanionKeepOnTop();
        if (GetLastActivePopup(hwnd) == hwnd)
            PostCommand(CMD_SET_POPUP_STATE, 1);
        return 0;
    case WM_KILLFOCUS:
        WaitRunning = 0;
        WaitStop = 1;
        PostCommand(CMD_SET_POPUP_STATE, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintPopup(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST: {
        POINT pt = MAKEPOINT(lParam);
        ScreenToClient(hwnd, &pt);
        RECT client;
        GetClientRect(hwnd, &client);
        if (PtInRect(&client, pt) && ShiftAndControlDown())
            return HTCAPTION;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN)
            ReturnFocus();
        return 0;
    case WM_CHAR:
        if (wParam == 13)
            PostCommand(CMD_OPEN_DIALOG, 0);
        else if (wParam == 27)
            ReturnFocus();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (WaitRunning) {
            WaitStop = 1;
        } else {
            PaintState = PAINT_ACTIVE;
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
        return 0;
    case WM_LBUTTONUP:
        if (WaitRunning)
            WaitStop = 1;
        return 0;
    case WM_LBUTTONDBLCLK:
        WaitStop = 1;
        PostCommand(CMD_OPEN_DIALOG, 0);
        return 0;
    case WM_RBUTTONDBLCLK:
        PostCommand(CMD_OPEN_DIALOG, 1);
        return 0;
    case WM_TIMER:
        PopupTimerTick();
        return 0;
    case WM_DROPFILES:
        if (PopupAcceptsFiles) {
            PendingDrop = wParam;
            HandleFileDrop(hwnd, DROP_ARRIVED);
        }
        return 0;
    case WM_DRAWCLIPBOARD:
        if (NextViewer)
            SendMessage(NextViewer, msg, wParam, lParam);
        CaptureClipboard();
        return 0;
    case WM_CHANGECBCHAIN:
        if (wParam == NextViewer)
            NextViewer = LOWORD(lParam);
        else if (NextViewer)
            SendMessage(NextViewer, msg, wParam, lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
