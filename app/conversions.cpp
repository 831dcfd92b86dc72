#include "app/conversions.h"
#include "app/popup.h"
#include "app/reports.h"
#include "stack/stack_store.h"

#include <cstring>

DWORD ConversionBufferSize(uint8_t kind) {
    return kind == CONVERT_SORT ? SORT_BUFFER_SIZE : CONVERT_BUFFER_SIZE;
}

DWORD ConversionReserve(uint8_t kind) {
    return kind == CONVERT_SORT ? SORT_RESERVE : 0;
}

namespace {
// Bytes compare as signed 8-bit values, so 0x80 to 0xFF are never letters or digits.
enum ByteClass { LETTER, DIGIT, JOINER, OTHER };

ByteClass ClassOf(char c) {
    int8_t b = int8_t(c);
    if ((b >= 0x41 && b <= 0x5A) || b >= 0x61)
        return LETTER;
    if (b >= 0x30 && b <= 0x39)
        return DIGIT;
    if (b == 0x27 || b == 0x2D)
        return JOINER;
    return OTHER;
}
} // namespace

void ProperCase(LPSTR text) {
    AnsiLower(text);
    BOOL atWordStart = TRUE;
    for (LPSTR p = text; *p; ++p) {
        ByteClass c = ClassOf(*p);
        if (atWordStart) {
            if (c == LETTER) {
                AnsiUpperBuff(p, 1);
                atWordStart = FALSE;
            } else if (c == DIGIT) {
                atWordStart = FALSE;
            }
        } else if (c == OTHER) {
            atWordStart = TRUE;
        }
    }
}

void FormatCountMessage(LPSTR buffer, uint16_t length) {
    uint16_t shown = length < COUNT_SHOWN ? length : COUNT_SHOWN;
    wsprintf(buffer + shown, "%s\n\n=%u characters", length > COUNT_SHOWN ? " ..." : "",
             (UINT)length);
}

BOOL SplitRows(LPSTR buffer, uint16_t length, BOOL (*add)(LPCSTR row, void* context),
               void* context) {
    // The text starts at offset 2; its last byte is at 2 + length - 1. The LF at offset 1
    // ends the scan, so the first row is cut like the others.
    for (int32_t i = int32_t(length) + 1; i >= 1; --i) {
        if (buffer[i] != '\r' && buffer[i] != '\n')
            continue;
        buffer[i] = '\0';
        LPCSTR row = buffer + i + 1;
        if (*row && !add(row, context))
            return FALSE;
    }
    return TRUE;
}

BOOL SortResultFits(uint16_t length, int32_t rows, DWORD bufferSize) {
    return int64_t(length) + 2 * int64_t(rows) + 32 <= int64_t(bufferSize);
}

namespace {

#define CLIPBOARD_TITLE "Clipboard"
#define WRONG_FORMAT_TEXT "Wrong format or empty"
#define TOO_LARGE_TEXT "Intermediate result too large"

void Inform(LPCSTR text) {
    MessageBox(GetLastActivePopup(Popup), text, CLIPBOARD_TITLE, MB_ICONINFORMATION);
}

void FreeWork(HGLOBAL work) {
    GlobalUnlock(work);
    GlobalFree(work);
}

BOOL AddRow(LPCSTR row, void* listBox) {
    return SendMessage(*static_cast<HWND*>(listBox), LB_ADDSTRING, 0, LPARAM(row)) >= 0;
}

// The rows in the hidden sorted list box's order, each ending with CR LF, from the start
// of the buffer; FALSE (after "Low Memory ???") when the list box fails.
BOOL SortRows(LPSTR buffer, uint16_t length, DWORD bufferSize, uint16_t* resultLength) {
    HWND listBox = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 0, 0, Popup, HMENU(5),
                                AppInstance, nullptr);
    if (!listBox) {
        ReportLowMemory(0);
        return FALSE;
    }
    BOOL ok = SplitRows(buffer, length, AddRow, &listBox);
    LONG rows = ok ? SendMessage(listBox, LB_GETCOUNT, 0, 0) : -1;
    ok = rows >= 0 && SortResultFits(length, rows, bufferSize);
    DWORD end = 0;
    buffer[0] = '\0';
    for (LONG i = 0; ok && i < rows; ++i) {
        LONG got = SendMessage(listBox, LB_GETTEXT, WPARAM(i), LPARAM(buffer + end));
        if (got < 0) {
            ok = FALSE;
            break;
        }
        end += DWORD(got);
        buffer[end++] = '\r';
        buffer[end++] = '\n';
        buffer[end] = '\0';
    }
    DestroyWindow(listBox);
    if (!ok) {
        ReportLowMemory(0);
        return FALSE;
    }
    *resultLength = uint16_t(end);
    return TRUE;
}

} // namespace

void ConvertClipboard(uint8_t kind) {
    if (!OpenClipboard(Popup)) {
        Inform(WRONG_FORMAT_TEXT);
        return;
    }
    HANDLE clip = GetClipboardData(CF_TEXT);
    if (!clip) {
        CloseClipboard();
        Inform(WRONG_FORMAT_TEXT);
        return;
    }
    DWORD clipSize = GlobalSize(clip);
    DWORD limit = ConversionBufferSize(kind);
    HGLOBAL work = 0;
    LPSTR buffer = nullptr;
    if (clipSize <= limit)
        buffer = static_cast<LPSTR>(AllocLocked(limit, &work));
    if (!buffer) {
        CloseClipboard();
        Inform(TOO_LARGE_TEXT);
        return;
    }
    LPCSTR source = static_cast<LPCSTR>(GlobalLock(clip));
    DWORD workSize = GlobalSize(work);
    DWORD reserve = ConversionReserve(kind);
    if (!source || workSize < reserve || workSize - reserve < clipSize) {
        if (source)
            GlobalUnlock(clip);
        CloseClipboard();
        FreeWork(work);
        Inform(TOO_LARGE_TEXT);
        return;
    }
    DWORD offset = 0;
    if (kind == CONVERT_SORT) {
        buffer[0] = '\r';
        buffer[1] = '\n';
        offset = 2;
    }
    memcpy(buffer + offset, source, clipSize);
    GlobalUnlock(clip);
    CloseClipboard();

    // A block without a NUL ends at the buffer's last byte.
    LPSTR text = buffer + offset;
    uint16_t length = uint16_t(strnlen(text, workSize - offset - 1));
    text[length] = '\0';

    uint16_t resultLength = length;
    switch (kind) {
    case CONVERT_LOWER:
        AnsiLower(text);
        break;
    case CONVERT_UPPER:
        AnsiUpper(text);
        break;
    case CONVERT_PROPER:
        ProperCase(text);
        break;
    case CONVERT_COUNT:
        if (length > 0) {
            FormatCountMessage(buffer, length);
            MessageBox(GetLastActivePopup(Popup), buffer, PROGRAM_TITLE, MB_OK);
        }
        FreeWork(work);
        return;
    case CONVERT_SORT:
        if (!SortRows(buffer, length, workSize, &resultLength)) {
            FreeWork(work);
            return;
        }
        break;
    default:
        break;
    }

    GlobalUnlock(work);
    OpenClipboard(Popup);
    EmptyClipboard();
    HGLOBAL smaller = GlobalReAlloc(work, DWORD(resultLength) + 2, GMEM_MOVEABLE | GMEM_DDESHARE);
    SetClipboardData(CF_TEXT, smaller ? smaller : work);
    CloseClipboard();
}
