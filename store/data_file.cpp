// Loading and saving the data file. A save writes a new file beside the data file, checks
// every write, flushes it and only then renames it over the old one, so a full disk or a
// crash leaves the old file whole.
#include "store/data_file.h"

#include "app/reports.h"
#include "stack/stack_ops.h"
#include "store/settings.h"

#include <cstring>

char IndexSourcePath[DATA_PATH_SIZE];
BOOL DataFileDamaged = FALSE;

// Saved records that the index could not take (beyond 100 items, or no memory to grow
// it): they stay in the file, copied behind the indexed ones at each save. They are always
// the tail of the saved records: SavedRecordsTaken, the records the index took, come
// first, then SavedRecordsLeft of them.
static uint16_t SavedRecordsTaken = 0;
static uint16_t SavedRecordsLeft = 0;

// ---- Paths and files --------------------------------------------------------------------

void DataFilePath(LPSTR out) {
    wsprintf(out, "%s%s.dat", DataDir, PROGRAM_NAME);
}

bool WriteAll(HFILE file, const void* data, UINT count) {
    return count == 0 || _lwrite(file, data, count) == count;
}

bool MakeTempBeside(LPCSTR target, LPSTR name) {
    return GetReplacementFileName(target, PROGRAM_NAME, name, REPLACEMENT_PATH_SIZE) != FALSE;
}

void RemoveSaveLeftovers() {
    NormaliseDataDir();
    char path[DATA_PATH_SIZE];
    DataFilePath(path);
    RemoveReplacementLeftovers(path, PROGRAM_NAME);
}

enum FileState { FILE_MISSING, FILE_READABLE, FILE_UNREADABLE };

// Whether a file is there to be read; one that is there but cannot be opened must not be
// replaced as if it were missing.
static FileState StateOf(LPCSTR path) {
    HFILE f = _lopen(path, OF_READ);
    if (f != HFILE_ERROR) {
        _lclose(f);
        return FILE_READABLE;
    }
    OFSTRUCT info{};
    OpenFile(path, &info, OF_EXIST);
    return info.nErrCode == 2 || info.nErrCode == 3 ? FILE_MISSING : FILE_UNREADABLE;
}

static bool SamePath(LPCSTR a, LPCSTR b) {
    return a[0] && lstrcmpi(a, b) == 0;
}

// ---- Load -------------------------------------------------------------------------------

static BOOL RecordCutShort = FALSE;

// The read buffer holds one record: the header's maximum + 40 bytes, a 16-bit size. A
// maximum the program never writes (above 65495) would wrap it below a record header; such
// a file is damaged, and its buffer takes the largest size instead so its records still load.
static uint16_t ReadBufferSize(const BYTE* header) {
    uint32_t size = static_cast<uint32_t>(DataHeaderMax(header)) + 40;
    if (size <= 0xFFFF)
        return static_cast<uint16_t>(size);
    DataFileDamaged = TRUE;
    return 0xFFFF;
}

BOOL ReadRecord(HFILE file, BYTE* buffer, SavedEntry* saved, StackEntry* slot) {
    uint16_t L = RecordLength(buffer);
    uint16_t length = L < Settings.maxItemBytes ? L : Settings.maxItemBytes;
    char* preview = saved ? saved->preview : slot->preview;
    preview[0] = 0;

    UINT want = static_cast<UINT>(L + 1);
    UINT got = _lread(file, buffer, want);
    if (got == 0 || got == static_cast<UINT>(-1) || got < want) {
        RecordCutShort = TRUE; // the file ends inside the record
        return FALSE;
    }
    buffer[L] = 0; // the text ends here whatever the file held
    if (saved) {
        saved->length = length;
        saved->offset = static_cast<uint32_t>(_llseek(file, 0, FILE_CURRENT)) - (L + 1u);
    } else {
        HGLOBAL h;
        char* text = static_cast<char*>(AllocLocked(static_cast<DWORD>(length) + 3, &h));
        if (!text)
            return FALSE;
        MakePreview(text, reinterpret_cast<const char*>(buffer), static_cast<uint16_t>(length + 1),
                    FALSE);
        StackTextHashes[slot - StackTableAddress] =
            TextHash(text, static_cast<uint16_t>(lstrlen(text)));
        GlobalUnlock(h);
        slot->length = length;
        slot->text = h;
        TotalBytes += length;
    }
    MakePreview(preview, reinterpret_cast<const char*>(buffer), PREVIEW_SIZE, TRUE);
    return TRUE;
}

// Makes room in the saved index for entry `index`, keeping two spare entries behind the
// slot count. The tables are locked; the index block may move, so the addresses follow.
static bool RoomForSavedEntry(uint16_t index) {
    if (index < SavedSlotsInTable)
        return true;
    if (index >= MAX_SAVED_ITEMS)
        return false;
    uint16_t slots =
        static_cast<uint16_t>(index + 2 > MAX_SAVED_ITEMS ? MAX_SAVED_ITEMS : index + 2);
    DWORD size = (static_cast<DWORD>(slots) + 2) * sizeof(SavedEntry);
    GlobalUnlock(SavedIndexHandle);
    SavedIndexAddress = nullptr;
    SavedCursor = nullptr;
    HGLOBAL grown = GlobalReAlloc(SavedIndexHandle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown)
        SavedIndexHandle = grown;
    SavedIndexAddress = static_cast<SavedEntry*>(GlobalLock(SavedIndexHandle));
    if (!SavedIndexAddress)
        return false;
    SavedCursor = SavedIndexAddress + index;
    if (!grown)
        return false;
    std::memset(SavedIndexAddress + SavedSlotsInTable + 2, 0,
                (static_cast<size_t>(slots) - SavedSlotsInTable) * sizeof(SavedEntry));
    SavedSlotsInTable = slots;
    Settings.savedSlots = slots;
    return true;
}

// Reads the records behind the header. The saved records go into the index (which grows
// to hold them, up to 100 items); the stack records, when wanted, fill the stack from
// its cursor. Anything that is not a whole record of a known kind within the read buffer
// ends the walk and marks the file damaged.
static void ReadRecords(HFILE file, BYTE* buffer, uint16_t bufferSize, bool takeStack) {
    RecordCutShort = FALSE;
    SavedRecordsTaken = 0;
    SavedRecordsLeft = 0;
    for (;;) {
        UINT got = _lread(file, buffer, RECORD_HEADER_SIZE);
        if (got == 0)
            break;
        if (got != RECORD_HEADER_SIZE || got == static_cast<UINT>(-1)) {
            DataFileDamaged = TRUE;
            break;
        }
        RecordKind kind = RecordTag(buffer);
        uint16_t L = RecordLength(buffer);
        if (kind == RECORD_UNKNOWN || static_cast<uint32_t>(L) + 1 > bufferSize) {
            DataFileDamaged = TRUE;
            break;
        }
        uint16_t savedAt = static_cast<uint16_t>(SavedCursor - SavedIndexAddress);
        // Once one saved record is passed over, so are the rest: the surplus stays a tail.
        if (kind == RECORD_SAVED && SavedIndexAddress && SavedRecordsLeft == 0 &&
            RoomForSavedEntry(savedAt)) {
            if (ReadRecord(file, buffer, SavedCursor, nullptr)) {
                ++SavedCursor;
                ++SavedRecordsTaken;
            }
        } else if (kind == RECORD_SAVED || !takeStack) {
            // Passed over by its length; a saved one is kept in the file by the next save.
            UINT want = static_cast<UINT>(L + 1);
            if (_lread(file, buffer, want) != want)
                RecordCutShort = TRUE;
            else if (kind == RECORD_SAVED)
                ++SavedRecordsLeft;
        } else if (L == 0) {
            // Never written by the program: an empty text is no item.
            if (_lread(file, buffer, 1) != 1)
                RecordCutShort = TRUE;
        } else if (ReadRecord(file, buffer, nullptr, StackCursor)) {
            ++StackCursor;
        }
        if (RecordCutShort) {
            DataFileDamaged = TRUE;
            break;
        }
        if (takeStack && StackCursor - StackTableAddress >= StackCapacity)
            break;
    }
}

void LoadDataFile() {
    NormaliseDataDir();
    char path[DATA_PATH_SIZE];
    DataFilePath(path);
    IndexSourcePath[0] = 0;
    DataFileDamaged = FALSE;
    SavedRecordsTaken = 0;
    SavedRecordsLeft = 0;

    HFILE file = Settings.useDataFile ? _lopen(path, OF_READ) : HFILE_ERROR;
    if (file != HFILE_ERROR) {
        TotalBytes = 0;
        BYTE header[DATA_HEADER_SIZE];
        UINT got = _lread(file, header, DATA_HEADER_SIZE);
        if (got != DATA_HEADER_SIZE || !IsDataHeader(header)) {
            MessageBeep(0);
            _lclose(file);
            // Not ours or cut to pieces: the next save keeps it aside before replacing it
            // (an empty file holds nothing to keep).
            std::strcpy(IndexSourcePath, path);
            DataFileDamaged = got != 0;
            return;
        }
        uint16_t bufferSize = ReadBufferSize(header);
        HGLOBAL bufferHandle;
        BYTE* buffer = static_cast<BYTE*>(AllocLocked(bufferSize, &bufferHandle));
        if (!buffer || !LockTables()) {
            _lclose(file);
            if (buffer) {
                GlobalUnlock(bufferHandle);
                GlobalFree(bufferHandle);
            }
            UnlockTables();
            return;
        }
        std::strcpy(IndexSourcePath, path);
        ReadRecords(file, buffer, bufferSize, true);
        GlobalUnlock(bufferHandle);
        GlobalFree(bufferHandle);
        UnlockTables();
        _lclose(file);
    }
    CaptureClipboard();
}

// Makes the saved index describe the file at path: its saved records replace the index.
// Used when the index came from no file or from another one. False when the file cannot
// be read.
static bool AdoptSavedList(LPCSTR path) {
    DataFileDamaged = FALSE;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return false;
    BYTE header[DATA_HEADER_SIZE];
    bool ok = true;
    if (_lread(file, header, DATA_HEADER_SIZE) != DATA_HEADER_SIZE || !IsDataHeader(header)) {
        // Nothing in it can be read back: it is kept aside, and holds no saved list for us.
        DataFileDamaged = TRUE;
        if (LockTables()) {
            std::memset(SavedIndexAddress, 0, (SavedSlotsInTable + 2u) * sizeof(SavedEntry));
            UnlockTables();
        } else {
            ok = false;
        }
        _lclose(file);
        if (ok)
            std::strcpy(IndexSourcePath, path);
        return ok;
    }
    uint16_t bufferSize = ReadBufferSize(header);
    HGLOBAL bufferHandle;
    BYTE* buffer = static_cast<BYTE*>(AllocLocked(bufferSize, &bufferHandle));
    if (!buffer) {
        _lclose(file);
        ReportLowMemory(0);
        return false;
    }
    if (LockTables()) {
        std::memset(SavedIndexAddress, 0, (SavedSlotsInTable + 2u) * sizeof(SavedEntry));
        ReadRecords(file, buffer, bufferSize, false);
        UnlockTables();
        std::strcpy(IndexSourcePath, path);
    } else {
        ok = false;
    }
    GlobalUnlock(bufferHandle);
    GlobalFree(bufferHandle);
    _lclose(file);
    return ok;
}

// ---- Saved texts ------------------------------------------------------------------------

static uint16_t SavedTextTableSize() {
    return static_cast<uint16_t>(SavedSlotsInTable * 30 + 32);
}

enum SavedTextsFailure { TEXTS_READ, TEXTS_NO_MEMORY, TEXTS_NO_FILE, TEXTS_UNREADABLE };

// The texts of the index's live entries, read at their offsets from `path`. A file that is
// not there is no failure unless the index has texts to take from it.
static HGLOBAL ReadSavedTextsFrom(LPCSTR path, SavedTextsFailure* failed) {
    *failed = TEXTS_READ;
    HGLOBAL tableHandle;
    if (!AllocLocked(SavedTextTableSize(), &tableHandle)) {
        ReportLowMemory(0);
        *failed = TEXTS_NO_MEMORY;
        return 0;
    }
    GlobalUnlock(tableHandle);
    if (!LockTables()) {
        GlobalFree(tableHandle);
        *failed = TEXTS_NO_MEMORY;
        return 0;
    }
    uint16_t slots = SavedSlotsInTable;
    bool any = false;
    for (uint16_t k = 0; k < slots; ++k)
        any = any || HoldsSavedText(SavedIndexAddress[k]);
    HFILE file = path[0] ? _lopen(path, OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        GlobalFree(tableHandle);
        UnlockTables();
        if (any)
            *failed = TEXTS_NO_FILE; // texts to keep that cannot be read
        return 0;
    }
    StackEntry* table = static_cast<StackEntry*>(GlobalLock(tableHandle));
    uint16_t next = 0;
    if (!table)
        *failed = TEXTS_NO_MEMORY;
    for (uint16_t k = 0; *failed == TEXTS_READ && k < slots; ++k) {
        const SavedEntry& entry = SavedIndexAddress[k];
        if (!HoldsSavedText(entry))
            continue;
        uint16_t n = entry.length < Settings.maxItemBytes ? entry.length : Settings.maxItemBytes;
        HGLOBAL h;
        char* text = static_cast<char*>(AllocLocked(static_cast<DWORD>(n) + 2, &h));
        if (!text) {
            *failed = TEXTS_NO_MEMORY;
            break;
        }
        // The load read the whole record: less now is a read error, never a shorter text.
        bool read = _llseek(file, static_cast<LONG>(entry.offset), FILE_BEGIN) ==
                        static_cast<LONG>(entry.offset) &&
                    _lread(file, text, n) == n;
        GlobalUnlock(h);
        table[next].length = n;
        table[next].text = h;
        ++next;
        if (!read)
            *failed = TEXTS_UNREADABLE;
    }
    _lclose(file);
    if (*failed != TEXTS_READ) {
        if (table) {
            for (uint16_t k = 0; k < next; ++k)
                GlobalFree(table[k].text);
            GlobalUnlock(tableHandle);
        }
        GlobalFree(tableHandle);
        UnlockTables();
        if (*failed == TEXTS_NO_MEMORY)
            ReportLowMemory(0);
        return 0;
    }
    GlobalUnlock(tableHandle);
    UnlockTables();
    return tableHandle;
}

HGLOBAL ReadSavedTexts() {
    NormaliseDataDir();
    char path[DATA_PATH_SIZE];
    DataFilePath(path);
    SavedTextsFailure failed;
    // The offsets belong to the file the index came from.
    return ReadSavedTextsFrom(IndexSourcePath[0] ? IndexSourcePath : path, &failed);
}

void FreeSavedTexts(HGLOBAL tableHandle) {
    if (!tableHandle)
        return;
    StackEntry* table = static_cast<StackEntry*>(GlobalLock(tableHandle));
    if (table) {
        uint16_t slots = SavedSlotsInTable;
        for (uint16_t k = 0; k < slots; ++k) {
            if (table[k].text) {
                GlobalFree(table[k].text);
                table[k].text = 0;
            }
        }
        GlobalUnlock(tableHandle);
    }
    GlobalFree(tableHandle);
}

// ---- Save -------------------------------------------------------------------------------

// Copies a file to a new name through a temporary file; the target is replaced only when
// every byte has been written and flushed.
static bool CopyFileOver(LPCSTR from, LPCSTR to) {
    HFILE in = _lopen(from, OF_READ);
    if (in == HFILE_ERROR)
        return false;
    char temp[REPLACEMENT_PATH_SIZE];
    if (!MakeTempBeside(to, temp)) {
        _lclose(in);
        return false;
    }
    HFILE out = _lcreat(temp, 0);
    bool ok = out != HFILE_ERROR;
    HGLOBAL bufferHandle = 0;
    char* buffer = ok ? static_cast<char*>(AllocLocked(32000, &bufferHandle)) : nullptr;
    ok = ok && buffer;
    while (ok) {
        UINT got = _lread(in, buffer, 32000);
        if (got == static_cast<UINT>(-1)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        ok = WriteAll(out, buffer, got);
    }
    if (buffer) {
        GlobalUnlock(bufferHandle);
        GlobalFree(bufferHandle);
    }
    _lclose(in);
    if (out != HFILE_ERROR) {
        ok = ok && DosFlushFile(out);
        _lclose(out);
    }
    ok = ok && DosRenameFile(temp, to);
    if (!ok)
        DosDeleteFile(temp);
    return ok;
}

// The first of <dir>Zelbrim.<extension>, <dir>Zelbrim1.<extension>, <dir>Zelbrim2...
// that names no file, so that nothing kept before is ever replaced.
static bool FreeNameIn(LPCSTR dir, LPCSTR extension, LPSTR out) {
    constexpr int16_t MAX_KEPT_FILES = 1000;
    wsprintf(out, "%s%s.%s", dir, PROGRAM_NAME, extension);
    for (int16_t n = 1; StateOf(out) != FILE_MISSING; ++n) {
        if (n == MAX_KEPT_FILES)
            return false;
        wsprintf(out, "%s%s%d.%s", dir, PROGRAM_NAME, n, extension);
    }
    return true;
}

// Where a damaged file is kept aside: Zelbrim.bad, Zelbrim1.bad ... beside it.
static bool FreeBadFileName(LPSTR out) {
    return FreeNameIn(DataDir, "bad", out);
}

// One record from a text of `available` bytes, cut to the item size less one; a text
// that comes to no bytes writes nothing.
static bool WriteTextRecord(HFILE file, BYTE* buffer, RecordKind kind, const char* text) {
    uint16_t limit = static_cast<uint16_t>(Settings.maxItemBytes - 1);
    uint16_t L = static_cast<uint16_t>(lstrlen(text));
    if (L > limit)
        L = limit;
    if (L == 0)
        return true;
    PutRecordHeader(buffer, kind, L);
    MakePreview(reinterpret_cast<char*>(buffer) + RECORD_HEADER_SIZE, text,
                static_cast<uint16_t>(L + 1), FALSE);
    return WriteAll(file, buffer, static_cast<UINT>(RECORD_HEADER_SIZE + L + 1));
}

// The saved records that the index could not take, copied from the old file behind the
// ones it took. The load read each of them whole, so anything less now (a read error, a
// file changed meanwhile) fails the save rather than dropping one.
static bool CopySurplusSaved(LPCSTR oldPath, HFILE out, BYTE* buffer) {
    HFILE in = _lopen(oldPath, OF_READ);
    if (in == HFILE_ERROR)
        return false;
    BYTE header[DATA_HEADER_SIZE];
    bool ok = _lread(in, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE && IsDataHeader(header);
    uint16_t limit = static_cast<uint16_t>(Settings.maxItemBytes - 1);
    uint16_t seen = 0;
    uint16_t copied = 0;
    while (ok && copied < SavedRecordsLeft) {
        BYTE record[RECORD_HEADER_SIZE];
        if (_lread(in, record, RECORD_HEADER_SIZE) != RECORD_HEADER_SIZE) {
            ok = false;
            break;
        }
        RecordKind kind = RecordTag(record);
        uint16_t L = RecordLength(record);
        if (kind == RECORD_UNKNOWN) {
            ok = false;
            break;
        }
        if (kind != RECORD_SAVED || seen++ < SavedRecordsTaken) {
            _llseek(in, static_cast<LONG>(L) + 1, FILE_CURRENT);
            continue;
        }
        uint16_t n = L < limit ? L : limit;
        if (_lread(in, buffer + RECORD_HEADER_SIZE, n) != n) {
            ok = false;
            break;
        }
        _llseek(in, static_cast<LONG>(L - n) + 1, FILE_CURRENT);
        ++copied;
        buffer[RECORD_HEADER_SIZE + n] = 0;
        uint16_t length = static_cast<uint16_t>(
            std::strlen(reinterpret_cast<const char*>(buffer) + RECORD_HEADER_SIZE));
        if (length == 0)
            continue;
        PutRecordHeader(buffer, RECORD_SAVED, length);
        ok = WriteAll(out, buffer, static_cast<UINT>(RECORD_HEADER_SIZE + length + 1));
    }
    _lclose(in);
    return ok;
}

// The data file's content from memory (the saved texts read back from `source`, "" for
// none) written to a new file beside `path` and renamed over it. The stack's texts stay
// in the table, so that a failed write costs none of them. False, the failure noted and
// reported, when the file could not be written; `path` is then as it was.
static bool WriteDataFileTo(LPCSTR path, LPCSTR source) {
    SavedTextsFailure failed = TEXTS_READ;
    HGLOBAL savedTexts = source[0] ? ReadSavedTextsFrom(source, &failed) : 0;
    if (failed != TEXTS_READ) {
        if (failed != TEXTS_NO_MEMORY) {
            NoteWriteFailure(source);
            ReportWriteError(); // the saved list cannot be read back: keep the old file
        }
        return false;
    }
    if (!LockTables()) {
        FreeSavedTexts(savedTexts);
        return false;
    }
    HGLOBAL bufferHandle;
    BYTE* buffer = static_cast<BYTE*>(
        AllocLocked(static_cast<DWORD>(Settings.maxItemBytes) + 40, &bufferHandle));
    if (!buffer) {
        UnlockTables();
        FreeSavedTexts(savedTexts);
        ReportLowMemory(0);
        return false;
    }
    char temp[REPLACEMENT_PATH_SIZE];
    bool haveTemp = MakeTempBeside(path, temp);
    HFILE out = haveTemp ? _lcreat(temp, 0) : HFILE_ERROR;
    if (out == HFILE_ERROR) {
        NoteWriteFailure(path);
        if (haveTemp)
            DosDeleteFile(temp);
        GlobalUnlock(bufferHandle);
        GlobalFree(bufferHandle);
        FreeSavedTexts(savedTexts);
        UnlockTables();
        ReportWriteError();
        return false;
    }

    PutDataHeader(buffer, Settings.maxItemBytes);
    bool ok = WriteAll(out, buffer, DATA_HEADER_SIZE);

    if (savedTexts) {
        StackEntry* table = static_cast<StackEntry*>(GlobalLock(savedTexts));
        uint16_t slots = SavedSlotsInTable;
        for (uint16_t k = 0; table && k < slots; ++k) {
            if (!table[k].text)
                continue;
            const char* text = static_cast<const char*>(GlobalLock(table[k].text));
            if (text) {
                ok = WriteTextRecord(out, buffer, RECORD_SAVED, text) && ok;
                GlobalUnlock(table[k].text);
            }
            GlobalFree(table[k].text);
            table[k].text = 0;
        }
        if (table)
            GlobalUnlock(savedTexts);
    }
    FreeSavedTexts(savedTexts);
    if (SavedRecordsLeft && source[0])
        ok = CopySurplusSaved(source, out, buffer) && ok;

    for (uint16_t i = 0; i < StackCapacity; ++i) {
        StackEntry& slot = StackTableAddress[i];
        if (!slot.text || !slot.preview[0])
            continue;
        const char* text = static_cast<const char*>(GlobalLock(slot.text));
        if (!text)
            continue;
        ok = WriteTextRecord(out, buffer, RECORD_STACK, text) && ok;
        GlobalUnlock(slot.text);
    }
    GlobalUnlock(bufferHandle);
    GlobalFree(bufferHandle);
    UnlockTables();

    if (!ok)
        NoteWriteFailure(path);
    if (!DosFlushFile(out) && ok) {
        NoteWriteFailure(path);
        ok = false;
    }
    _lclose(out);
    if (ok && !DosRenameFile(temp, path)) {
        NoteWriteFailure(path);
        ok = false;
    }
    if (!ok) {
        DosDeleteFile(temp);
        ReportWriteError();
    }
    return ok;
}

BOOL SaveDataFile() {
    NormaliseDataDir();
    if (!Settings.useDataFile)
        return TRUE;
    char path[DATA_PATH_SIZE];
    DataFilePath(path);

    // The index must describe the file it is written from: when it came from no file or
    // from another one, the saved list of an existing file here is kept; with no file here
    // the saved list moves along from the file it came from.
    char source[DATA_PATH_SIZE];
    FileState here = StateOf(path);
    if (here == FILE_UNREADABLE) {
        NoteWriteFailure(path);
        ReportWriteError();
        return FALSE;
    }
    if (!SamePath(IndexSourcePath, path) && here == FILE_READABLE) {
        if (!AdoptSavedList(path)) {
            NoteWriteFailure(path);
            ReportWriteError();
            return FALSE;
        }
    }
    FileState from = IndexSourcePath[0] ? StateOf(IndexSourcePath) : FILE_MISSING;
    if (from == FILE_UNREADABLE) {
        NoteWriteFailure(IndexSourcePath);
        ReportWriteError();
        return FALSE;
    }
    std::strcpy(source, from == FILE_READABLE ? IndexSourcePath : "");

    // A damaged file is kept aside before anything replaces it.
    if (DataFileDamaged && SamePath(IndexSourcePath, path)) {
        char bad[DATA_PATH_SIZE];
        bool named = FreeBadFileName(bad);
        if (!named || !CopyFileOver(path, bad)) {
            NoteWriteFailure(named ? bad : path);
            ReportWriteError();
            return FALSE;
        }
        DataFileDamaged = FALSE;
    }

    if (!WriteDataFileTo(path, source))
        return FALSE;
    // The new file's offsets differ from the index's; a later save reads its saved list
    // from the file itself.
    IndexSourcePath[0] = 0;
    SavedRecordsLeft = 0;
    return TRUE;
}

BOOL DataDirWritable() {
    NormaliseDataDir();
    char path[DATA_PATH_SIZE];
    DataFilePath(path);
    char temp[REPLACEMENT_PATH_SIZE];
    if (!MakeTempBeside(path, temp))
        return FALSE;
    DosDeleteFile(temp);
    return TRUE;
}

// Whether any stack slot holds a text that a save would write.
static bool StackHoldsItems() {
    if (!LockTables())
        return false;
    bool any = false;
    for (uint16_t i = 0; i < StackCapacity && !any; ++i)
        any = StackTableAddress[i].text && StackTableAddress[i].preview[0];
    UnlockTables();
    return any;
}

BOOL WriteRescueFile(LPSTR written) {
    if (!StackHoldsItems())
        return FALSE; // nothing is lost: no file is made
    char dir[DATA_PATH_SIZE];
    if (!GetStateDirectory(RESCUE_DIRECTORY, dir, DATA_PATH_SIZE - 16)) {
        NoteWriteFailure(RESCUE_DIRECTORY);
        ReportWriteError();
        return FALSE;
    }
    if (!FreeNameIn(dir, "dat", written)) {
        NoteWriteFailure(dir);
        ReportWriteError();
        return FALSE;
    }
    // The saved list goes along when its file can still be read, so the rescue can take
    // the data file's place whole.
    bool source = IndexSourcePath[0] && StateOf(IndexSourcePath) == FILE_READABLE;
    return WriteDataFileTo(written, source ? IndexSourcePath : "");
}
