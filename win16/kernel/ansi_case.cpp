// The Win16 case and class calls over the ANSI set. Under UTF-8 a character is mapped
// whole and only to one of the same byte length, so a text never changes its size;
// invalid bytes stay as they are.
#include "kernel/charset.h"
#include "win16/kernel.h"

#include <cstdint>
#include <cstring>

namespace {

using win16::AnsiChar;

// Maps every complete character of s[0..n); one cut by the end is left alone.
void MapBuffer(char* s, size_t n, uint32_t (*map)(uint32_t)) {
    for (size_t i = 0; i < n;) {
        AnsiChar c = win16::DecodeAnsi(s + i, n - i);
        if (c.valid) {
            uint32_t to = map(c.codePoint);
            if (to != c.codePoint) {
                char buf[4];
                if (win16::EncodeAnsi(to, buf) == c.length)
                    std::memcpy(s + i, buf, c.length);
            }
        }
        i += c.length;
    }
}

// A "string" whose high bits are zero is one character, as in Win16.
bool IsSingleChar(LPSTR s) {
    return reinterpret_cast<uintptr_t>(s) <= 0xFFFF;
}

LPSTR MapString(LPSTR s, uint32_t (*map)(uint32_t)) {
    if (IsSingleChar(s)) {
        char c = static_cast<char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        MapBuffer(&c, 1, map);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c)));
    }
    MapBuffer(s, std::strlen(s), map);
    return s;
}

// The class of one byte: a character by itself in Windows-1252, ASCII only in UTF-8,
// where a byte above 0x7F is part of a character.
bool ByteIs(char c, bool (*test)(uint32_t)) {
    AnsiChar d = win16::DecodeAnsi(&c, 1);
    return d.valid && test(d.codePoint);
}

} // namespace

LPSTR AnsiLower(LPSTR s) {
    return MapString(s, win16::ToLowerChar);
}

LPSTR AnsiUpper(LPSTR s) {
    return MapString(s, win16::ToUpperChar);
}

// A length of 0 converts nothing (Win16 read it as 64K, past any buffer of ours).
UINT AnsiLowerBuff(LPSTR s, UINT length) {
    if (!s)
        return 0;
    MapBuffer(s, length, win16::ToLowerChar);
    return length;
}

UINT AnsiUpperBuff(LPSTR s, UINT length) {
    if (!s)
        return 0;
    MapBuffer(s, length, win16::ToUpperChar);
    return length;
}

// The OEM set is the ANSI set here.
void OemToAnsi(LPCSTR oem, LPSTR ansi) {
    if (oem && ansi)
        std::memmove(ansi, oem, std::strlen(oem) + 1);
}

void AnsiToOem(LPCSTR ansi, LPSTR oem) {
    OemToAnsi(ansi, oem);
}

BOOL IsCharAlpha(char c) {
    return ByteIs(c, win16::IsAlphaChar);
}

BOOL IsCharAlphaNumeric(char c) {
    return (c >= '0' && c <= '9') || ByteIs(c, win16::IsAlphaChar);
}

BOOL IsCharUpper(char c) {
    return ByteIs(c, win16::IsUpperChar);
}

BOOL IsCharLower(char c) {
    return ByteIs(c, win16::IsLowerChar);
}

LPSTR AnsiNext(LPCSTR current) {
    if (!current || !*current)
        return const_cast<LPSTR>(current);
    // A character takes at most 4 bytes: no need to measure the whole string.
    return const_cast<LPSTR>(current + win16::DecodeAnsi(current, strnlen(current, 4)).length);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    // The longest run back that decodes as one character ending exactly here.
    for (size_t back = 4; back > 1; --back) {
        if (static_cast<size_t>(current - start) < back)
            continue;
        win16::AnsiChar c = win16::DecodeAnsi(current - back, back);
        if (c.valid && c.length == back)
            return const_cast<LPSTR>(current - back);
    }
    return const_cast<LPSTR>(current - 1);
}
