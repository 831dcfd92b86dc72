// Previews, exact copies and list lines.
#include "stack/stack_store.h"

#include <cstring>
#include <string.h>

char ScratchText[140];

void MakePreview(LPSTR destination, LPCSTR source, uint16_t size, BOOL skipLeading) {
    if (!skipLeading) {
        // The exact copy of an item's text, byte for byte in either character set (it is
        // what the clipboard and the data file get), at the speed of a block copy.
        size_t n = size > 1 ? strnlen(source, size - 1u) : 0;
        std::memcpy(destination, source, n);
        destination[n] = 0;
        destination[size - 1] = 0;
        return;
    }
    // Whole characters of the ANSI set: under Windows-1252 each byte is one, so these are
    // the byte rules; under UTF-8 the cut and the mark never split a sequence, which would
    // be drawn as a replacement mark.
    destination[0] = 0;
    size_t read = 0;
    uint16_t written = 0;
    uint16_t lastCharacter = 0; // where the last character copied starts
    bool skipped = false;
    while (written < static_cast<uint16_t>(size - 1)) {
        const char* at = source + read;
        if (*at == 0)
            break;
        uint16_t length =
            static_cast<uint8_t>(*at) < 0x80 ? 1 : static_cast<uint16_t>(AnsiNext(at) - at);
        // A leading blank: a one-byte character, not NUL, below 33 as a signed byte, so
        // 1..32 and 128..255; that is also a byte that starts no UTF-8 character.
        if (written == 0 && length == 1 && static_cast<int8_t>(*at) < 33) {
            skipped = true;
            ++read;
            continue;
        }
        if (written + length > size - 1)
            break;
        std::memcpy(destination + written, at, length);
        lastCharacter = written;
        written = static_cast<uint16_t>(written + length);
        destination[written] = 0;
        read += length;
    }
    if (written == 0 && size > 1) {
        destination[0] = ' ';
        destination[1] = 0;
        written = 1;
    }
    destination[size - 1] = 0;
    // The mark takes the place of the last character, all of its bytes.
    if (skipped && written > 0 && size > 1) {
        destination[lastCharacter] = '^';
        destination[lastCharacter + 1] = 0;
    }
}

LPSTR ListLine(LPCSTR preview, uint16_t length) {
    wsprintf(ScratchText, "%s%s  +%u", preview, length >= 26 ? "..." : "", length);
    return ScratchText;
}
