// wsprintf's formatting with the Win16 rules: at most 1024 bytes with the NUL; %d %i
// %u %x %X %c read 16 bits of their value, with 'l' 32 bits; %s a string; flags '-',
// '0' and '#', a width and a precision. A missing argument reads as 0 or "".
#include "win16/kernel.h"

#include <cstdint>
#include <cstring>

namespace {

// Expands a format string and a counted argument array into a caller's buffer. FormatArgs walks
// the format once, parsing each specification in the order flags, width, precision, size and type,
// with ReadNumber consuming the digits. Each conversion leaves a body, a length and perhaps a sign
// or hex prefix, which one shared tail pads and sends through Out, where the output limit is
// enforced.
constexpr size_t kLimit = 1024;

// Characters past the limit are dropped silently, so n stops at 1023 and the terminator still has
// a slot. Output is cut short rather than treated as an error.
struct Out {
    char* p;
    size_t n = 0;
    void Put(char c) {
        if (n < kLimit - 1)
            p[n++] = c;
    }
    void Put(char c, size_t times) {
        for (size_t i = 0; i < times; ++i)
            Put(c);
    }
    void Put(const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i)
            Put(s[i]);
    }
};

// Leaves `f` on the first non-digit and gives 0 when there are no digits. The value stops growing
// once it reaches kLimit, but the remaining digits are still consumed: 99999 yields 9999, so a
// long number cannot overflow.
size_t ReadNumber(const char*& f) {
    size_t v = 0;
    while (*f >= '0' && *f <= '9') {
        if (v < kLimit)
            v = v * 10 + static_cast<size_t>(*f - '0');
        ++f;
    }
    return v;
}

} // namespace

namespace win16 {

int FormatArgs(LPSTR out, LPCSTR format, const FormatArg* args, size_t count) {
    if (!out)
        return 0;
    Out o{out};
    size_t next = 0;
    // An argument is used up even if its kind does not match the conversion, which keeps later
    // ones aligned.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };

    for (const char* f = format ? format : ""; *f;) {
        if (*f != '%') {
            o.Put(*f++);
            continue;
        }
        ++f;
        bool left = false, zero = false, alt = false;
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else if (*f == '#')
                alt = true;
            else
                break;
        }
        size_t width = ReadNumber(f);
        bool hasPrecision = false;
        size_t precision = 0;
        if (*f == '.') {
            ++f;
            hasPrecision = true;
            precision = ReadNumber(f);
        }
        bool wide = false;
        if (*f == 'l' || *f == 'L') {
            wide = true;
            ++f;
        } else if (*f == 'h') {
            ++f;
        }
        const char type = *f;
        // A format ending inside a specification, such as "abc%5", stops here and prints nothing
        // for it.
        if (type == '\0')
            break;
        ++f;

        char digits[16];
        const char* body = digits;
        size_t len = 0;
        const char* prefix = "";
        bool numeric = false;
        switch (type) {
        case 's': {
            const FormatArg* a = take();
            body = a && a->kind == FormatArg::String && a->text ? a->text : "";
            len = std::strlen(body);
            if (hasPrecision && precision < len)
                len = precision;
            break;
        }
        case 'c': {
            const FormatArg* a = take();
            digits[0] = static_cast<char>(a && a->kind == FormatArg::Integer ? a->value : 0);
            len = 1;
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            const FormatArg* a = take();
            int64_t raw = a && a->kind == FormatArg::Integer ? a->value : 0;
            bool isSigned = type == 'd' || type == 'i';
            uint64_t magnitude;
            bool negative = false;
            if (isSigned) {
                // Narrowing comes before the sign test: 40000 prints as -25536 with %d but as
                // 40000 with %ld. Negating in 64 bits keeps the most negative 32-bit value
                // representable.
                int64_t v =
                    wide ? int64_t(int32_t(uint32_t(raw))) : int64_t(int16_t(uint16_t(raw)));
                negative = v < 0;
                magnitude = negative ? uint64_t(-v) : uint64_t(v);
            } else {
                magnitude = wide ? uint64_t(uint32_t(raw)) : uint64_t(uint16_t(raw));
            }
            unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
            const char* set = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char reversed[16];
            size_t k = 0;
            do {
                reversed[k++] = set[magnitude % base];
                magnitude /= base;
            } while (magnitude);
            // An explicit precision of 0 prints the value zero as no digits at all, though the
            // width still pads.
            if (hasPrecision && precision == 0 && k == 1 && reversed[0] == '0')
                k = 0;
            for (size_t i = 0; i < k; ++i)
                digits[i] = reversed[k - 1 - i];
            len = k;
            if (negative)
                prefix = "-";
            else if (alt && base == 16 && raw != 0)
                prefix = type == 'X' ? "0X" : "0x";
            numeric = true;
            break;
        }
        // "%%" also lands here, consuming no argument and ignoring any width.
        default:
            // An unknown type prints itself.
            o.Put(type);
            continue;
        }

        size_t prefixLen = std::strlen(prefix);
        size_t zeros = numeric && hasPrecision && precision > len ? precision - len : 0;
        size_t total = prefixLen + zeros + len;
        size_t pad = width > total ? width - total : 0;
        // Zero padding goes between prefix and digits, so "%05d" of -42 gives "-0042". A precision
        // or '-' turns this off: "%6.3d" of 7 gives three spaces and "007".
        if (numeric && zero && !left && !hasPrecision) {
            zeros += pad;
            pad = 0;
        }
        if (!left)
            o.Put(zero && !numeric ? '0' : ' ', pad);
        o.Put(prefix, prefixLen);
        o.Put('0', zeros);
        o.Put(body, len);
        if (left)
            o.Put(' ', pad);
    }
    out[o.n] = '\0';
    return static_cast<int>(o.n);
}

} // namespace win16
