// The ANSI character set and its conversions. Case and class come from the C library's
// Unicode tables (a private C.UTF-8 locale object, so the program's own locale is left
// alone); a mapping is used only when the result fits the active set at the same length.
#include "kernel/charset.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <strings.h>
#include <wctype.h>

namespace win16 {
namespace {

// Bytes 0x80..0x9F of Windows-1252; the five unassigned ones stand for themselves.
constexpr uint16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The two caches are independent: chosen guards set and can be cleared again, while triedUnicode
// guards unicode and stays true, so a failed search for a locale object is remembered rather than
// repeated.
struct State {
    bool chosen = false;
    Charset set = Charset::Windows1252;
    locale_t unicode = nullptr;
    bool triedUnicode = false;
};

State& state() {
    static State s;
    return s;
}

Charset FromLocale() {
    // Look at the user's locale without leaving it set: other layers own that choice.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // The pointer setlocale returns may be invalid after the next setlocale call, so the name is
    // copied before the user's locale is switched in.
    std::string saved = current ? current : "C";
    Charset set = Charset::Windows1252;
    // A null result means the environment names a locale the system lacks; the answer is then
    // Windows-1252, and the saved name is restored either way.
    if (std::setlocale(LC_CTYPE, "")) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0))
            set = Charset::Utf8;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return set;
}

// Returns null when none of the names can be loaded, and the callers below then use the Fallback
// functions. The object is kept for the life of the process, since it does not depend on the
// chosen charset.
locale_t Unicode() {
    State& s = state();
    if (!s.triedUnicode) {
        s.triedUnicode = true;
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            s.unicode = newlocale(LC_CTYPE_MASK, name, nullptr);
            if (s.unicode)
                break;
        }
    }
    return s.unicode;
}

size_t Utf8Length(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

size_t EncodeUtf8(uint32_t cp, char* out) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// Reads s[0] unchecked, so n must be at least 1. Every failure returns length 1, which lets a
// caller step past one bad byte and try again at the next.
AnsiChar DecodeUtf8(const unsigned char* s, size_t n) {
    const AnsiChar bad{0xFFFD, 1, false};
    unsigned char c = s[0];
    if (c < 0x80)
        return {c, 1, true};
    size_t len;
    uint32_t cp, min;
    // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so none of
    // them may lead a character.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return bad;
    }
    if (n < len)
        return bad;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return bad;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // min catches the overlong forms that the lead byte lets through: E0 80 80 gathers cp = 0,
    // below 0x800. The other tests reject values past U+10FFFF, such as F4 90 80 80, and encoded
    // surrogates, such as ED A0 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return bad;
    return {cp, len, true};
}

int Encode1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh1252[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

// The result of a case mapping, when the active set holds it at the same length.
uint32_t KeepLength(uint32_t from, uint32_t to) {
    if (to == from)
        return from;
    if (ActiveCharset() == Charset::Utf8)
        return Utf8Length(to) == Utf8Length(from) ? to : from;
    // The micro sign U+00B5 has the Unicode capital U+039C, which Windows-1252 lacks, so it is
    // kept.
    return Encode1252(to) >= 0 ? to : from;
}

// Without a Unicode locale object: ASCII and the Latin letters of Windows-1252.
uint32_t FallbackUpper(uint32_t c) {
    // Capital and small letters lie 0x20 apart here: 0xE9 becomes 0xC9. The division sign 0xF7
    // sits inside the range but is no letter.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0x0161 || c == 0x0153 || c == 0x017E)
        return c - 1;
    return c == 0xFF ? 0x0178 : c;
}

uint32_t FallbackLower(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c == 0x0160 || c == 0x0152 || c == 0x017D)
        return c + 1;
    return c == 0x0178 ? 0xFF : c;
}

} // namespace

// The locale is asked once and the answer kept until ResetCharset, so a later change of the
// environment's locale is not noticed before then.
Charset ActiveCharset() {
    State& s = state();
    if (!s.chosen) {
        s.set = FromLocale();
        s.chosen = true;
    }
    return s.set;
}

void SelectCharset(Charset set) {
    state().set = set;
    state().chosen = true;
}

void ResetCharset() {
    state().chosen = false;
}

AnsiChar DecodeAnsi(const char* s, size_t n) {
    if (n == 0 || !s)
        return {0, 0, false};
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    if (ActiveCharset() == Charset::Utf8)
        return DecodeUtf8(u, n);
    unsigned char c = u[0];
    uint32_t cp = c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c;
    return {cp, 1, true};
}

size_t EncodeAnsi(uint32_t codePoint, char* out) {
    if (ActiveCharset() == Charset::Utf8)
        return EncodeUtf8(codePoint, out);
    int b = Encode1252(codePoint);
    out[0] = b < 0 ? '?' : static_cast<char>(b);
    return 1;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    char buf[4];
    for (size_t i = 0; i < ansi.size();) {
        AnsiChar c = DecodeAnsi(ansi.data() + i, ansi.size() - i);
        // An invalid byte arrives here with code point U+FFFD, so it needs no case of its own; it
        // becomes the three bytes EF BF BD.
        out.append(buf, EncodeUtf8(c.codePoint, buf));
        i += c.length;
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char buf[4];
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        AnsiChar c = DecodeUtf8(u + i, utf8.size() - i);
        if (c.valid)
            out.append(buf, EncodeAnsi(c.codePoint, buf));
        else
            out.push_back('?');
        i += c.length;
    }
    return out;
}

uint32_t ToUpperChar(uint32_t c) {
    locale_t l = Unicode();
    uint32_t to =
        l ? static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), l)) : FallbackUpper(c);
    return KeepLength(c, to);
}

uint32_t ToLowerChar(uint32_t c) {
    locale_t l = Unicode();
    uint32_t to =
        l ? static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), l)) : FallbackLower(c);
    return KeepLength(c, to);
}

bool IsAlphaChar(uint32_t c) {
    if (locale_t l = Unicode())
        return iswalpha_l(static_cast<wint_t>(c), l);
    // c | 0x20 folds ASCII capitals onto small letters. Other letters are known by having a case
    // partner; 0xDF has none in these tables and is therefore named.
    return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || FallbackUpper(c) != c ||
           FallbackLower(c) != c || c == 0xDF;
}

bool IsUpperChar(uint32_t c) {
    if (locale_t l = Unicode())
        return iswupper_l(static_cast<wint_t>(c), l);
    return FallbackLower(c) != c;
}

bool IsLowerChar(uint32_t c) {
    if (locale_t l = Unicode())
        return iswlower_l(static_cast<wint_t>(c), l);
    return FallbackUpper(c) != c || c == 0xDF;
}

int CompareFolded(const char* a, const char* b) {
    size_t na = std::strlen(a), nb = std::strlen(b);
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        AnsiChar x = DecodeAnsi(a + i, na - i), y = DecodeAnsi(b + j, nb - j);
        // An invalid byte sorts by its value above every character.
        uint32_t kx = x.valid ? ToLowerChar(x.codePoint) : 0x110000u + uint8_t(a[i]);
        uint32_t ky = y.valid ? ToLowerChar(y.codePoint) : 0x110000u + uint8_t(b[j]);
        // In Windows-1252 the order is that of the bytes, not of the code points: the euro sign is
        // U+20AC but byte 0x80, so it sorts before 0xE9.
        if (ActiveCharset() == Charset::Windows1252) {
            char bx, by;
            EncodeAnsi(kx, &bx);
            EncodeAnsi(ky, &by);
            kx = uint8_t(bx), ky = uint8_t(by);
        }
        if (kx != ky)
            return kx < ky ? -1 : 1;
        i += x.length;
        j += y.length;
    }
    // All compared characters were equal, so the string with text left over is the greater: "ab"
    // against "abc" gives -1.
    if (i < na)
        return 1;
    return j < nb ? -1 : 0;
}

} // namespace win16
