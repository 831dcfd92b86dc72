// What the kernel tells of failures: the system's words for a failed file call, and the
// program's lines on its standard error.
#include "win16/kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

UINT GetFileErrorText(LPSTR buffer, UINT size) {
    if (!buffer || size == 0)
        return 0;
    const char* reason = errno ? std::strerror(errno) : "Unknown error";
    size_t n = std::strlen(reason);
    if (n > size_t(size) - 1)
        n = size_t(size) - 1;
    std::memcpy(buffer, reason, n);
    buffer[n] = 0;
    return UINT(n);
}

void OutputDebugString(LPCSTR text) {
    if (!text)
        return;
    size_t n = std::strlen(text);
    std::fprintf(stderr, "%s: %s%s", program_invocation_short_name, text,
                 n && text[n - 1] == '\n' ? "" : "\n");
    std::fflush(stderr);
}
