// The ANSI character set: UTF-8 under a UTF-8 locale, Windows-1252 otherwise. Text is
// bytes everywhere; drawing and the X11 bridge decode it with these calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win16 {

enum class Charset { Utf8, Windows1252 };

// The set in use: chosen from the locale the first time it is asked for.
Charset ActiveCharset();
// Tests select a set; ResetCharset goes back to the locale's.
void SelectCharset(Charset set);
void ResetCharset();

struct AnsiChar {
    uint32_t codePoint; // U+FFFD when invalid
    size_t length;      // bytes taken, at least 1 when any byte was available
    bool valid;         // an invalid byte is reported with length 1
};

// Decodes the character at the start of `s` (at most `n` bytes are read). With n == 0
// the result has length 0.
AnsiChar DecodeAnsi(const char* s, size_t n);
inline AnsiChar DecodeAnsi(std::string_view s) {
    return DecodeAnsi(s.data(), s.size());
}

// Writes the code point in the ANSI set into `out` (room for 4 bytes) and returns the
// number of bytes written. Characters the set cannot hold become '?'.
size_t EncodeAnsi(uint32_t codePoint, char* out);

// Whole strings. Invalid input bytes become U+FFFD in UTF-8 and '?' in ANSI.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// Case and class of one code point, as the case functions see them. The mappings keep
// the character's encoded length in the active set; others leave it as it is.
uint32_t ToUpperChar(uint32_t codePoint);
uint32_t ToLowerChar(uint32_t codePoint);
bool IsAlphaChar(uint32_t codePoint);
bool IsUpperChar(uint32_t codePoint);
bool IsLowerChar(uint32_t codePoint);

// lstrcmpi's comparison: character by character after lowering; -1, 0 or 1.
int CompareFolded(const char* a, const char* b);

} // namespace win16
