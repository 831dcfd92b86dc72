// Find across the stack. The find text comes from the stack's top item, where the copy of
// the selection has just landed, so the search starts at the second item.
#include "dialogs/find.h"

#include "app/reports.h"
#include "dialogs/editor.h"
#include "stack/stack_store.h"

FindStateRecord FindState;

void ReleaseFindText() {
    if (FindState.handle) {
        GlobalUnlock(FindState.handle);
        GlobalFree(FindState.handle);
    }
    FindState.handle = 0;
    FindState.text = nullptr;
}

namespace {

void EnableFindNext(HWND editor, BOOL enable) {
    EnableWindow(GetDlgItem(editor, IDC_FIND_NEXT), enable);
}

// Takes the top item's text as the find text; false when it cannot.
BOOL TakeTopItem() {
    if (!LockTables())
        return FALSE;
    StackEntry& top = StackTableAddress[0];
    const char* text = top.text ? static_cast<const char*>(GlobalLock(top.text)) : nullptr;
    if (text)
        FindState.text = static_cast<LPSTR>(AllocLocked(DWORD{top.length} + 2, &FindState.handle));
    if (!text || !FindState.text) {
        if (text)
            GlobalUnlock(top.text);
        UnlockTables();
        return FALSE;
    }
    MakePreview(FindState.text, text, static_cast<uint16_t>(top.length + 1), FALSE);
    FindState.length = top.length;
    GlobalUnlock(top.text);
    FindState.nextIndex = 1;
    UnlockTables();
    return TRUE;
}

// The first offset in text (of length bytes) where the find text starts, or -1.
long MatchIn(const char* text, uint16_t length) {
    for (uint16_t k = 0; length - k >= FindState.length; ++k) {
        const char* f = FindState.text;
        const char* t = text + k;
        while (*f && *f == *t) {
            ++f;
            ++t;
        }
        if (!*f)
            return k;
    }
    return -1;
}

} // namespace

void FindCommand(HWND editor) {
    ReleaseFindText();
    CheckDlgButton(editor, IDC_MATH, 0);
    SetFocus(GetDlgItem(editor, IDC_EDITOR_TEXT));
    if (!SelectTextToCopy(editor)) {
        MessageBeep(0);
        return;
    }
    SendDlgItemMessage(editor, IDC_EDITOR_TEXT, WM_COPY, 0, 0);
    if (!TakeTopItem()) {
        ReleaseFindText();
        EnableFindNext(editor, FALSE);
        ReportLowMemory(editor);
        return;
    }
    EnableFindNext(editor, TRUE);
    FindNextCommand(editor);
}

void FindNextCommand(HWND editor) {
    if (!FindState.text)
        return;
    if (!LockTables()) {
        ReportLowMemory(editor);
        return;
    }
    ShowHourglass();
    HWND edit = GetDlgItem(editor, IDC_EDITOR_TEXT);
    SetFocus(edit);
    int16_t found = -1;
    long offset = -1;
    for (int16_t i = FindState.nextIndex > 1 ? FindState.nextIndex : 1;
         i < static_cast<int16_t>(StackCapacity); ++i) {
        StackEntry& slot = StackTableAddress[i];
        if (!slot.text || slot.length < FindState.length)
            continue;
        const char* text = static_cast<const char*>(GlobalLock(slot.text));
        if (!text)
            continue;
        offset = MatchIn(text, slot.length);
        if (offset >= 0) {
            SetDlgItemText(editor, IDC_EDITOR_TEXT, text);
            GlobalUnlock(slot.text);
            found = i;
            break;
        }
        GlobalUnlock(slot.text);
    }
    // Unlocked before the box: its loop goes on capturing what other programs copy.
    UnlockTables();
    HideHourglass();
    if (found < 0) {
        MessageBox(editor, "Not found", "", MB_OK);
    } else {
        long matchEnd = offset + lstrlen(FindState.text);
        SendMessage(edit, EM_SETSEL, 0,
                    MAKELPARAM(static_cast<WORD>(offset), static_cast<WORD>(matchEnd)));
        FindState.nextIndex = static_cast<int16_t>(found + 1);
        if (FindState.nextIndex > static_cast<int16_t>(StackCapacity) - 1) {
            FindState.nextIndex = static_cast<int16_t>(StackCapacity - 1);
            EnableFindNext(editor, FALSE);
        }
    }
}
