// Previews, exact copies and list lines.
#include "stack/stack_store.h"

#include <cstring>
#include <string.h>

char ScratchText[140];

void MakePreview(LPSTR destination, LPCSTR source, uint16_t size, BOOL skipLeading) {
    if (!skipLeading) {
        // The exact copy of an item's text: the same bytes as the loop below, at the speed
        // of a block copy (items run to 32000 bytes).
        size_t n = size > 1 ? strnlen(source, size - 1u) : 0;
        std::memcpy(destination, source, n);
        destination[n] = 0;
        destination[size - 1] = 0;
        return;
    }
    destination[0] = 0;
    uint16_t read = 0;
    uint16_t skipped = 0;
    bool copied = false;
    while (static_cast<uint16_t>(read - skipped) < static_cast<uint16_t>(size - 1)) {
        char c = source[read];
        // A leading blank: any byte but NUL below 33 as a signed byte, so 1..32 and 128..255.
        if (skipLeading && !copied && c != 0 && static_cast<int8_t>(c) < 33) {
            ++skipped;
            ++read;
            continue;
        }
        uint16_t at = static_cast<uint16_t>(read - skipped);
        destination[at] = c;
        destination[at + 1] = 0;
        copied = true;
        if (c == 0)
            break;
        ++read;
    }
    if (destination[0] == 0 && size > 1) {
        destination[0] = ' ';
        destination[1] = 0;
    }
    destination[size - 1] = 0;
    if (skipped > 0) {
        uint16_t length = 0;
        while (destination[length])
            ++length;
        if (length > 0)
            destination[length - 1] = '^';
    }
}

LPSTR ListLine(LPCSTR preview, uint16_t length) {
    wsprintf(ScratchText, "%s%s  +%u", preview, length >= 26 ? "..." : "", length);
    return ScratchText;
}
