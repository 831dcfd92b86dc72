// The editor: the selected stack item's text to change, to add to the clipboard, to
// calculate or to find in the other items.
#include "dialogs/editor.h"

#include "app/reports.h"
#include "dialogs/calculator.h"
#include "dialogs/dialog_state.h"
#include "dialogs/find.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_store.h"
#include "store/settings.h"

namespace {

constexpr DWORD WORK_BUFFER_SIZE = 16032;
// The most text the edit box takes, a calculation's result included. Positions are 16
// bits, and the caret's place behind the last byte must be one that EM_SETSEL can name
// (a start of 0xFFFF means none).
constexpr WORD EDITOR_TEXT_LIMIT = 0xFFFE;

// Puts the item selected in the stack dialog into the edit box; FALSE when there is none.
BOOL LoadSelectedItem(HWND editor) {
    if (!StackDialog)
        return FALSE;
    LRESULT index = SendStackList(StackDialog, LB_GETCURSEL, CB_GETCURSEL);
    // A negative index means no selection. It is tested first, so the tables are locked only on
    // the path that reaches UnlockTables below.
    if (index < 0 || !LockTables())
        return FALSE;
    BOOL loaded = FALSE;
    if (index < StackCapacity) {
        StackEntry& slot = StackTableAddress[index];
        const char* text = slot.preview[0] && slot.text
                               ? static_cast<const char*>(GlobalLock(slot.text))
                               : nullptr;
        if (text) {
            SetDlgItemText(editor, IDC_EDITOR_TEXT, text);
            GlobalUnlock(slot.text);
            loaded = TRUE;
        }
    }
    UnlockTables();
    return loaded;
}

void MathSwitched(HWND editor) {
    BOOL math = IsDlgButtonChecked(editor, IDC_MATH) != 0;
    SetDlgItemText(editor, IDOK, math ? "&Calculate" : "Add to &Clipbrd");
    EnableWindow(GetDlgItem(editor, IDC_FIND), !math);
    // Off in both modes: FindCommand turns it on again once it has taken a find text.
    EnableWindow(GetDlgItem(editor, IDC_FIND_NEXT), FALSE);
}

void CloseEditor(HWND editor) {
    Settings.mathOption = IsDlgButtonChecked(editor, IDC_MATH) ? 1 : 0;
    ReleaseFindText();
    EndDialog(editor, 1);
}

// Math off: the selection, or all the text, goes to the clipboard (and so onto the stack).
void AddToClipboard(HWND editor) {
    if (SelectTextToCopy(editor))
        SendDlgItemMessage(editor, IDC_EDITOR_TEXT, WM_CUT, 0, 0);
    CloseEditor(editor);
}

void ShowCleanedText(void* editor, const char* text) {
    SetDlgItemText(*static_cast<HWND*>(editor), IDC_EDITOR_TEXT, text);
}

// The hourglass is hidden while the box waits for an answer and comes back only if the calculation
// goes on.
bool GoOnAfterWarning(void* editor) {
    HideHourglass();
    if (MessageBox(*static_cast<HWND*>(editor), "Intermediate result too large", "Math error",
                   MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return false;
    ShowHourglass();
    return true;
}

void CalculateText(HWND editor) {
    // Room for the whole text, however long, so nothing the user typed is cut away.
    DWORD textLength = static_cast<DWORD>(GetWindowTextLength(GetDlgItem(editor, IDC_EDITOR_TEXT)));
    DWORD size = textLength + 1 + CALC_BUFFER_SPARE;
    if (size < WORK_BUFFER_SIZE)
        size = WORK_BUFFER_SIZE;
    HGLOBAL handle;
    char* work = static_cast<char*>(AllocLocked(size, &handle));
    if (!work) {
        ReportLowMemory(editor);
        return;
    }
    ShowHourglass();
    GetDlgItemText(editor, IDC_EDITOR_TEXT, work, static_cast<int>(textLength + 1));
    CalculationHooks hooks;
    hooks.context = &editor;
    hooks.show = ShowCleanedText;
    hooks.warn = GoOnAfterWarning;
    CalculationOutcome outcome = Calculate(work, hooks, Yield);
    DWORD withResult = static_cast<DWORD>(outcome.length + lstrlen(outcome.result));
    if (!outcome.ok) {
        MessageBeep(0);
        WORD at = static_cast<WORD>(outcome.numberStart);
        SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_SETSEL, 0,
                           MAKELPARAM(at, static_cast<WORD>(at + 1)));
    } else if (withResult > EDITOR_TEXT_LIMIT) {
        // Never a result cut by the box: the text stays as shown, the caret at its end.
        MessageBeep(0);
        SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_SETSEL, 0,
                           MAKELPARAM(static_cast<WORD>(outcome.length), 0xFFFF));
    } else {
        GetDlgItemText(editor, IDC_EDITOR_TEXT, work, static_cast<int>(outcome.length + 1));
        lstrcpy(work + outcome.length, outcome.result);
        SetDlgItemText(editor, IDC_EDITOR_TEXT, work);
        SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_SETSEL, 0,
                           MAKELPARAM(static_cast<WORD>(withResult), 0xFFFF));
    }
    HideHourglass();
    SetFocus(GetDlgItem(editor, IDC_EDITOR_TEXT));
    GlobalUnlock(handle);
    GlobalFree(handle);
}

} // namespace

BOOL SelectTextToCopy(HWND editor) {
    DWORD selection =
        static_cast<DWORD>(SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_GETSEL, 0, 0));
    WORD start = LOWORD(selection), end = HIWORD(selection);
    // Equal ends mean a bare caret: at 12 the pair 12, 12 becomes 0, 65535, which takes in the
    // whole text.
    if (start == end) {
        start = 0;
        end = 0xFFFF;
    }
    return end > start &&
           SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_SETSEL, 0, MAKELPARAM(start, end));
}

BOOL EditorDialogMessage(HWND editor, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        SendDlgItemMessage(editor, IDC_EDITOR_TEXT, EM_LIMITTEXT, EDITOR_TEXT_LIMIT, 0);
        BOOL loaded = LoadSelectedItem(editor);
        // The box and the default button's text are set also when nothing could be read,
        // so the button never shows without a label.
        CheckDlgButton(editor, IDC_MATH, Settings.mathOption ? 1 : 0);
        SendMessage(editor, WM_COMMAND, IDC_MATH, 0);
        return loaded;
    }
    case WM_COMMAND:
        switch (wParam) {
        case IDC_MATH:
            MathSwitched(editor);
            break;
        case IDOK:
            if (IsDlgButtonChecked(editor, IDC_MATH))
                PostMessage(editor, WM_COMMAND, CMD_CALCULATE, 0);
            else
                AddToClipboard(editor);
            break;
        case IDCANCEL:
            CloseEditor(editor);
            break;
        case CMD_CALCULATE:
            CalculateText(editor);
            break;
        case CMD_FIND:
            FindCommand(editor);
            break;
        case CMD_FIND_NEXT:
            FindNextCommand(editor);
            break;
        default:
            break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}
