#include "app/conversions.h"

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

void ConvertClipboard(uint8_t) {}
