// The text tools that act on the clipboard: case conversions, the character count and the
// row sort. The result goes back on the clipboard, so the capture takes it like any other.
#pragma once

#include "app/commands.h"

#include <windows.h>

// In the order of the commands CMD_TO_LOWER ... CMD_SORT_ROWS.
enum ConversionKind : uint8_t {
    CONVERT_LOWER = 0,
    CONVERT_UPPER = 1,
    CONVERT_PROPER = 2,
    CONVERT_NONE = 3,
    CONVERT_COUNT = 4,
    CONVERT_SORT = 5,
};

// The conversion that one of those commands asks for.
inline uint8_t ConversionOfCommand(WPARAM id) {
    return uint8_t(id - CMD_TO_LOWER);
}

void ConvertClipboard(uint8_t kind);

// ---- The parts without platform calls ------------------------------------------------

#define CONVERT_BUFFER_SIZE 62000u // and the largest clipboard block taken
#define SORT_BUFFER_SIZE 46000u
#define SORT_RESERVE 8000u // room the sort needs beyond the clipboard block
#define COUNT_SHOWN 32     // characters the count shows

// The largest clipboard block the kind takes; also the work buffer's size.
DWORD ConversionBufferSize(uint8_t kind);
// The room that must stay free in the work buffer beyond the clipboard block.
DWORD ConversionReserve(uint8_t kind);
// Lower case with the first letter of each word raised.
void ProperCase(LPSTR text);
// The count's message, written into the work buffer behind the first min(L, 32) bytes of
// the text, which it keeps; the buffer holds at least min(L, 32) + 40 bytes.
void FormatCountMessage(LPSTR buffer, uint16_t length);
// Cuts the text behind the leading CR LF (buffer[0..1]) into rows, from the last row to
// the first, and hands each non-empty one to add; stops with FALSE when add fails.
BOOL SplitRows(LPSTR buffer, uint16_t length, BOOL (*add)(LPCSTR row, void* context),
               void* context);
// Whether the sorted rows fit: L + 2 N + 32 bytes within the work buffer.
BOOL SortResultFits(uint16_t length, int32_t rows, DWORD bufferSize);
