// Capture, push, remove and copy back. The tables are locked for one operation only and
// are always unlocked before the clipboard changes: a change makes the clipboard send
// WM_DRAWCLIPBOARD to the popup at once, and that notice runs the capture.
#include "stack/stack_ops.h"

#include "app/popup.h"
#include "dialogs/dialog_state.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_store.h"
#include "store/settings.h"

#include <cstring>

static void ClearSlot(StackEntry& slot) {
    slot.text = 0;
    slot.length = 0;
    slot.preview[0] = 0;
}

// Moving the slots up or down the table copies them one by one, with their hashes.
static void CopySlot(uint16_t to, uint16_t from) {
    StackEntry* slots = StackTableAddress;
    lstrcpy(slots[to].preview, slots[from].preview);
    slots[to].length = slots[from].length;
    slots[to].text = slots[from].text;
    StackTextHashes[to] = StackTextHashes[from];
}

// A text that its source marks as secret (a password manager's hint) is not kept.
static bool ClipboardHoldsSecret() {
    return IsClipboardFormatAvailable(RegisterClipboardFormat(CLIPBOARD_SECRET_FORMAT)) != 0;
}

BOOL CaptureTakesBlock(DWORD size) {
    return size <= static_cast<DWORD>(Settings.maxItemBytes) - 2;
}

// PushText, or with onlyMove set only the move of an equal item below the top to the top
// (its new copy in the block); anything else is then refused.
static BOOL Push(HGLOBAL block, LPCSTR text, bool onlyMove);

// The text of a clipboard block too large to be stored, in a new block of its own, when it
// is short enough to be an item's (lengths are 16 bits); null otherwise. The clipboard is
// open.
static char* CopyOfLargeText(HGLOBAL source, DWORD size, HGLOBAL* block) {
    const char* from = static_cast<const char*>(GlobalLock(source));
    if (!from)
        return nullptr;
    size_t length = strnlen(from, size < 0xFFFF ? size : 0xFFFF);
    char* text =
        length < 0xFFFF ? static_cast<char*>(AllocLocked(DWORD(length) + 3, block)) : nullptr;
    if (text)
        std::memcpy(text, from, length);
    GlobalUnlock(source);
    return text;
}

void CaptureClipboard() {
    if (!OpenClipboard(Popup))
        return;
    HGLOBAL source = GetClipboardData(CF_TEXT);
    if (!source || ClipboardHoldsSecret()) {
        CloseClipboard();
        return;
    }
    DWORD size = GlobalSize(source);
    HGLOBAL block;
    if (!CaptureTakesBlock(size)) {
        // Too large to be stored: ignored whole, never cut. The text of an item already
        // on the stack (the copy back of one near the limit) still moves it to the top.
        char* text = CopyOfLargeText(source, size, &block);
        CloseClipboard();
        if (text) {
            BOOL moved = text[0] != 0 && Push(block, text, true);
            GlobalUnlock(block);
            if (!moved)
                GlobalFree(block);
        }
        return;
    }
    char* text = static_cast<char*>(AllocLocked(size + 3, &block));
    if (!text) {
        CloseClipboard();
        return;
    }
    const char* from = static_cast<const char*>(GlobalLock(source));
    if (!from) {
        CloseClipboard();
        GlobalUnlock(block);
        GlobalFree(block);
        return;
    }
    std::memcpy(text, from, size); // the three zero bytes behind end the text
    GlobalUnlock(source);
    CloseClipboard();

    if (text[0] == 0) {
        GlobalUnlock(block);
        GlobalFree(block);
        return;
    }
    BOOL stored = PushText(block, text);
    GlobalUnlock(block);
    if (!stored)
        GlobalFree(block);
}

static BOOL Push(HGLOBAL block, LPCSTR text, bool onlyMove) {
    uint16_t length = static_cast<uint16_t>(lstrlen(text));
    if (length == 0)
        return FALSE;
    if (!LockTables())
        return FALSE;
    StackEntry* slots = StackTableAddress;
    uint32_t hash = TextHash(text, length);

    uint16_t n = StackCapacity;
    BOOL movedUp = FALSE;
    for (uint16_t j = 0; j < n && slots[j].preview[0]; ++j) {
        if (slots[j].length != length || StackTextHashes[j] != hash || !slots[j].text)
            continue;
        const char* stored = static_cast<const char*>(GlobalLock(slots[j].text));
        if (!stored) {
            // A block that can no longer be locked: the slot keeps its line but not the text.
            GlobalFree(slots[j].text);
            slots[j].text = 0;
            UnlockTables();
            MessageBeep(0);
            return FALSE;
        }
        bool equal = lstrcmp(stored, text) == 0;
        GlobalUnlock(slots[j].text);
        if (equal) {
            if (j == 0) {
                UnlockTables(); // already on top
                return FALSE;
            }
            n = static_cast<uint16_t>(j + 1);
            movedUp = TRUE;
            break;
        }
    }
    if (onlyMove && !movedUp) {
        UnlockTables();
        return FALSE;
    }

    StackEntry& last = slots[n - 1];
    int16_t leftLine = -1;
    if (last.text) {
        leftLine = static_cast<int16_t>(n - 1);
        TotalBytes -= last.length;
        GlobalFree(last.text);
        ClearSlot(last);
        if (StackDialog) {
            LRESULT count = SendStackList(StackDialog, LB_GETCOUNT, CB_GETCOUNT);
            if (count >= 0 && count >= n) {
                if (ViewMode != 0)
                    SendDlgItemMessage(StackDialog, IDC_STACK_LIST, WM_SETREDRAW, FALSE, 0);
                SendStackList(StackDialog, LB_DELETESTRING, CB_DELETESTRING,
                              static_cast<WPARAM>(n - 1), 0);
            }
        }
    }

    for (uint16_t k = static_cast<uint16_t>(n - 1); k >= 1; --k) {
        CopySlot(k, static_cast<uint16_t>(k - 1));
    }

    slots[0].length = length;
    TotalBytes += length;
    slots[0].text = block;
    StackTextHashes[0] = hash;
    MakePreview(slots[0].preview, text, PREVIEW_SIZE, TRUE);

    if (StackDialog) {
        LPSTR line = ListLine(slots[0].preview, slots[0].length);
        SendStackList(StackDialog, LB_INSERTSTRING, CB_INSERTSTRING, 0,
                      reinterpret_cast<LPARAM>(line));
        if (ViewMode == 0)
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, CB_SETCURSEL, 0, 0);
        InvalidateRect(GetDlgItem(StackDialog, IDC_STACK_LIST), nullptr, TRUE);
        if (ViewMode != 0) {
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, WM_SETREDRAW, TRUE, 0);
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, LB_SETTOPINDEX, 0, 0);
            SendDlgItemMessage(StackDialog, IDC_STACK_LIST, LB_SETCURSEL, 0, 0);
        }
        SetDialogCaption(FALSE);
    }
    AppendListFollowsPush(leftLine, movedUp);
    UnlockTables();
    return TRUE;
}

BOOL PushText(HGLOBAL block, LPCSTR text) {
    return Push(block, text, false);
}

void RemoveItem(int16_t index) {
    if (index < 0 || !StackTableAddress || static_cast<uint16_t>(index) >= StackCapacity)
        return;
    StackEntry* slots = StackTableAddress;
    uint16_t i = static_cast<uint16_t>(index);
    if (slots[i].text) {
        GlobalFree(slots[i].text);
        TotalBytes -= slots[i].length;
    }
    ClearSlot(slots[i]);
    for (uint16_t k = i; k + 1 < StackCapacity; ++k) {
        CopySlot(k, static_cast<uint16_t>(k + 1));
        ClearSlot(slots[k + 1]);
    }
}

void CopyItemBack(uint16_t index) {
    if (!LockTables())
        return;
    StackEntry* slot = index < StackCapacity ? &StackTableAddress[index] : nullptr;
    if (!slot || slot->length == 0 || !slot->text) {
        MessageBeep(0);
        UnlockTables();
        return;
    }
    const char* text = static_cast<const char*>(GlobalLock(slot->text));
    if (!text) {
        MessageBeep(0);
        UnlockTables();
        return;
    }
    HGLOBAL copy;
    char* to = static_cast<char*>(AllocLocked(static_cast<DWORD>(slot->length) + 3, &copy));
    if (!to) {
        MessageBeep(0);
        GlobalUnlock(slot->text);
        UnlockTables();
        return;
    }
    MakePreview(to, text, static_cast<uint16_t>(slot->length + 1), FALSE);
    GlobalUnlock(copy);
    GlobalUnlock(slot->text);
    UnlockTables();

    PutOnClipboard(copy); // the notice moves the item to the top
}

void PutOnClipboard(HGLOBAL block) {
    if (OpenClipboard(Popup)) {
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block); // the clipboard owns it now
        CloseClipboard();                 // its notice runs the capture
    } else {
        GlobalFree(block);
    }
}
