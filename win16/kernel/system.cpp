// System calls: the version, the clock, Yield and the error mode.
#include "kernel/system.h"
#include "win16/kernel.h"

#include <chrono>

namespace {

struct System {
    DWORD (*tick)() = nullptr;
    void (*yield)() = nullptr;
    BYTE major = 3, minor = 10;
    UINT errorMode = 0;
};

System& sys() {
    static System s;
    return s;
}

DWORD SteadyMilliseconds() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

// The low word holds Windows' version (minor in the high byte), the high word DOS's.
DWORD GetVersion() {
    const System& s = sys();
    WORD windows = static_cast<WORD>(s.major | (s.minor << 8));
    WORD dos = 0x0500; // DOS 5.00
    return static_cast<DWORD>(windows) | (static_cast<DWORD>(dos) << 16);
}

DWORD GetTickCount() {
    return sys().tick ? sys().tick() : SteadyMilliseconds();
}

void Yield() {
    if (sys().yield)
        sys().yield();
}

UINT SetErrorMode(UINT mode) {
    UINT old = sys().errorMode;
    sys().errorMode = mode;
    return old;
}

namespace win16 {

void SetTickSource(DWORD (*source)()) {
    sys().tick = source;
}

void SetYieldHook(void (*hook)()) {
    sys().yield = hook;
}

void SelectWindowsVersion(BYTE major, BYTE minor) {
    sys().major = major;
    sys().minor = minor;
}

UINT CurrentErrorMode() {
    return sys().errorMode;
}

} // namespace win16
