// The lstr string calls and MulDiv. A null pointer reads as an empty string, as the
// Windows calls guard against it.
#include "kernel/charset.h"
#include "win16/kernel.h"

#include <cstdint>
#include <cstring>

// The terminating NUL is not counted, and null gives 0.
int lstrlen(LPCSTR s) {
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst)
        return nullptr;
    if (!src)
        src = "";
    // The +1 carries the NUL along. memmove allows src to overlap dst, as when a program shifts
    // text within one buffer.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst)
        return nullptr;
    if (!src)
        src = "";
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    // Compared as unsigned bytes, so 0xE9 sorts after 'z' and not before 'A', as a signed char
    // would.
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    return win16::CompareFolded(a ? a : "", b ? b : "");
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // In 64 bits the product of two ints cannot overflow. For -7 * 1 / 2 it is -7, and -((7 + 1) /
    // 2) gives -4.
    int64_t product = int64_t(number) * numerator;
    int64_t d = denominator;
    if (d < 0) {
        product = -product;
        d = -d;
    }
    // Round half away from zero.
    int64_t q = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
    // A quotient that does not fit an int gives -1, the same as a zero denominator.
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}
