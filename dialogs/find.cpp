// Find across the stack. The find text comes from the stack's top item, where the copy of
// the selection has just landed, so the search starts at the second item.
#include "dialogs/find.h"

#include "app/reports.h"
#include "dialogs/editor.h"
#include "stack/stack_store.h"

#include <cstring>

FindStateRecord FindState;

void ReleaseFindText() {
    if (FindState.handle) {
        GlobalUnlock(FindState.handle);
        GlobalFree(FindState.handle);
    }
    FindState.handle = 0;
    FindState.text = nullptr;
    if (FindState.bordersHandle) {
        GlobalUnlock(FindState.bordersHandle);
        GlobalFree(FindState.bordersHandle);
    }
    FindState.bordersHandle = 0;
    FindState.borders = nullptr;
}

namespace {

void EnableFindNext(HWND editor, BOOL enable) {
    EnableWindow(GetDlgItem(editor, IDC_FIND_NEXT), enable);
}

// The find text's borders (Knuth, Morris and Pratt): borders[i] is the length of the
// longest proper prefix of its first i + 1 bytes that also ends them.
void ComputeBorders(const char* find, uint16_t length, uint16_t* borders) {
    uint16_t k = 0;
    for (uint16_t i = 1; i < length; ++i) {
        while (k > 0 && find[i] != find[k])
            k = borders[k - 1];
        if (find[i] == find[k])
            ++k;
        borders[i] = k;
    }
}

// The first offset in text (of length bytes) where the find text starts, or -1. A start
// counts only with at least the find length left from it. Each byte of the text is read
// once: on a mismatch the borders tell how much of the match so far can go on.
long MatchIn(const char* text, uint16_t length) {
    const char* find = FindState.text;
    size_t n = std::strlen(find);
    if (length < FindState.length)
        return -1;
    if (n == 0)
        return 0;
    size_t end = length - FindState.length + n; // behind the last byte a match may use
    size_t k = 0;
    for (size_t j = 0; j < end; ++j) {
        while (k > 0 && text[j] != find[k])
            k = FindState.borders[k - 1];
        if (text[j] == find[k] && ++k == n)
            return static_cast<long>(j + 1 - n);
    }
    return -1;
}

} // namespace

BOOL TakeFindTextFromTop() {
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
    FindState.borders = static_cast<uint16_t*>(
        AllocLocked((DWORD{top.length} + 1) * sizeof(uint16_t), &FindState.bordersHandle));
    if (!FindState.borders) {
        UnlockTables();
        return FALSE;
    }
    ComputeBorders(FindState.text, static_cast<uint16_t>(std::strlen(FindState.text)),
                   FindState.borders);
    FindState.nextIndex = 1;
    UnlockTables();
    return TRUE;
}

int16_t SearchStack(int16_t from, LPCSTR* found, long* offset) {
    for (int16_t i = from > 1 ? from : 1; i < static_cast<int16_t>(StackCapacity); ++i) {
        StackEntry& slot = StackTableAddress[i];
        if (!slot.text || slot.length < FindState.length)
            continue;
        const char* text = static_cast<const char*>(GlobalLock(slot.text));
        if (!text)
            continue;
        *offset = MatchIn(text, slot.length);
        if (*offset >= 0) {
            *found = text;
            return i;
        }
        GlobalUnlock(slot.text);
    }
    return -1;
}

void FindCommand(HWND editor) {
    ReleaseFindText();
    CheckDlgButton(editor, IDC_MATH, 0);
    SetFocus(GetDlgItem(editor, IDC_EDITOR_TEXT));
    if (!SelectTextToCopy(editor)) {
        MessageBeep(0);
        return;
    }
    SendDlgItemMessage(editor, IDC_EDITOR_TEXT, WM_COPY, 0, 0);
    if (!TakeFindTextFromTop()) {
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
    LPCSTR text = nullptr;
    long offset = -1;
    int16_t found = SearchStack(FindState.nextIndex, &text, &offset);
    if (found >= 0) {
        SetDlgItemText(editor, IDC_EDITOR_TEXT, text);
        GlobalUnlock(StackTableAddress[found].text);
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
