// The saved list's operations. Adding goes through a new file that replaces the data file
// by an atomic rename only when every write went through.
#include "store/saved_list.h"

#include "app/popup.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/settings.h"

#include <cstring>

// Adds a stack item to the saved list in the data file, and sends saved texts back by way of the
// clipboard. The add builds the new file in order: header, new record, the saved records the index
// still holds, then the rest of the old file in bulk. It relies on the index's offsets matching
// the data file, and the tables stay locked while they are used. After the rename those offsets
// are stale, so the cleared IndexSourcePath makes the next SaveDataFile read the list afresh.
constexpr DWORD COPY_BUFFER_SIZE = 32032;
constexpr UINT COPY_CHUNK = 32000;

void AddToSavedList(int16_t stackIndex) {
    NormaliseDataDir();
    char temp[REPLACEMENT_PATH_SIZE];
    char target[DATA_PATH_SIZE];
    DataFilePath(target);
    if (!MakeTempBeside(target, temp)) {
        MessageBeep(0);
        return;
    }
    HFILE out = _lcreat(temp, 0);
    if (out == HFILE_ERROR) {
        DosDeleteFile(temp);
        MessageBeep(0);
        return;
    }
    HGLOBAL bufferHandle;
    BYTE* buffer = static_cast<BYTE*>(AllocLocked(COPY_BUFFER_SIZE, &bufferHandle));
    if (!buffer) {
        _lclose(out);
        DosDeleteFile(temp);
        MessageBeep(0);
        return;
    }
    auto fail = [&](bool tablesLocked) {
        GlobalUnlock(bufferHandle);
        GlobalFree(bufferHandle);
        if (tablesLocked)
            UnlockTables();
        _lclose(out);
        DosDeleteFile(temp);
        MessageBeep(0);
    };
    if (!LockTables()) {
        fail(false);
        return;
    }
    uint16_t slots = SavedSlotsInTable;
    uint16_t held = 0;
    for (uint16_t k = 0; k < slots; ++k)
        held = static_cast<uint16_t>(held + HoldsSavedText(SavedIndexAddress[k]));
    if (stackIndex != -1 && held >= MAX_SAVED_ITEMS) {
        fail(true); // the list is full: the next load could not take one more
        return;
    }

    HFILE old = _lopen(target, OF_READWRITE);
    bool ok = true;
    if (old != HFILE_ERROR) {
        _llseek(old, DATA_HEADER_SIZE, FILE_BEGIN);
        PutDataHeader(buffer, Settings.maxItemBytes);
        ok = WriteAll(out, buffer, DATA_HEADER_SIZE);
        uint16_t records = 0;

        if (stackIndex != -1) {
            StackEntry* slot = stackIndex >= 0 && static_cast<uint16_t>(stackIndex) < StackCapacity
                                   ? &StackTableAddress[stackIndex]
                                   : nullptr;
            const char* text =
                slot && slot->text ? static_cast<const char*>(GlobalLock(slot->text)) : nullptr;
            if (text) {
                PutRecordHeader(buffer, RECORD_SAVED, slot->length);
                ok = WriteAll(out, buffer, RECORD_HEADER_SIZE) &&
                     WriteAll(out, text, static_cast<UINT>(slot->length + 1)) && ok;
                GlobalUnlock(slot->text);
                ++records;
            } else {
                MessageBeep(0);
            }
        }

        for (uint16_t k = 0; k < slots; ++k) {
            const SavedEntry& entry = SavedIndexAddress[k];
            if (!HoldsSavedText(entry))
                continue;
            // Written as a whole record of the length the index holds; the old file is
            // then read on from the end of the old record.
            _llseek(old, static_cast<LONG>(entry.offset - RECORD_HEADER_SIZE), FILE_BEGIN);
            BYTE header[RECORD_HEADER_SIZE];
            if (_lread(old, header, RECORD_HEADER_SIZE) != RECORD_HEADER_SIZE) {
                ok = false;
                break;
            }
            uint16_t oldLength = RecordLength(header);
            uint16_t n = entry.length < oldLength ? entry.length : oldLength;
            if (n + RECORD_HEADER_SIZE + 1u > COPY_BUFFER_SIZE)
                n = static_cast<uint16_t>(COPY_BUFFER_SIZE - RECORD_HEADER_SIZE - 1);
            if (_lread(old, buffer + RECORD_HEADER_SIZE, n) != n) {
                ok = false;
                break;
            }
            PutRecordHeader(buffer, RECORD_SAVED, n);
            buffer[RECORD_HEADER_SIZE + n] = 0;
            ok = WriteAll(out, buffer, RECORD_HEADER_SIZE + n + 1u) && ok;
            _llseek(old, static_cast<LONG>(entry.offset) + oldLength + 1, FILE_BEGIN);
            ++records;
        }

        while (ok) {
            UINT got = _lread(old, buffer, COPY_CHUNK);
            if (got == static_cast<UINT>(-1))
                ok = false; // not the end of the file: the old one stays
            if (got == 0 || !ok)
                break;
            ok = WriteAll(out, buffer, got);
        }
        DeletedSavedCount = static_cast<uint16_t>(Settings.savedSlots - records);
        ok = DosFlushFile(out) && ok;
    }

    GlobalUnlock(bufferHandle);
    GlobalFree(bufferHandle);
    UnlockTables();
    _lclose(out);
    if (old == HFILE_ERROR) {
        DosDeleteFile(temp);
        return;
    }
    _lclose(old);
    if (ok && DosRenameFile(temp, target)) {
        IndexSourcePath[0] = 0; // the index's offsets are the old file's
        return;
    }
    DosDeleteFile(temp);
    MessageBeep(0);
}

// Puts each wanted text on the clipboard in turn, -1 meaning all. The index counts the texts in
// the table, which ReadSavedTexts packs without gaps, not the slots of the saved index.
void CopySavedToStack(int16_t savedIndex) {
    if (!Settings.useDataFile)
        return;
    HGLOBAL tableHandle = ReadSavedTexts();
    if (!tableHandle)
        return;
    StackEntry* table = static_cast<StackEntry*>(GlobalLock(tableHandle));
    if (table) {
        uint16_t slots = SavedSlotsInTable;
        // Runs backwards, so of texts 0, 1 and 2 the first is copied last. The signed k lets the
        // loop end below zero.
        for (int k = slots - 1; k >= 0; --k) {
            HGLOBAL text = table[k].text;
            if (!text || (savedIndex != -1 && savedIndex != k))
                continue;
            // Only tests that the block can be locked; it must be unlocked again before the
            // clipboard takes it.
            if (!GlobalLock(text))
                continue;
            GlobalUnlock(text);
            // The table stays locked, but the stack's tables are not: the capture runs
            // inside CloseClipboard and locks them itself.
            if (OpenClipboard(Popup)) {
                EmptyClipboard();
                SetClipboardData(CF_TEXT, text);
                // The clipboard owns the block now; clearing the handle keeps FreeSavedTexts from
                // freeing it.
                table[k].text = 0;
                CloseClipboard();
            }
        }
        GlobalUnlock(tableHandle);
    }
    FreeSavedTexts(tableHandle);
}
