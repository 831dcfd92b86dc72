// Internal hooks of the system calls: the clock, Yield, the version, the error mode.
#pragma once

#include "win16/types.h"

namespace win16 {

// GetTickCount reads this clock; nullptr goes back to the steady millisecond clock.
// The display driver sets it (the headless one to its virtual clock).
void SetTickSource(DWORD (*source)());
// Yield calls this; nullptr makes it do nothing.
void SetYieldHook(void (*hook)());
// Tests: the version GetVersion reports (3.10 by default).
void SelectWindowsVersion(BYTE major, BYTE minor);
// The mode last set by SetErrorMode.
UINT CurrentErrorMode();

} // namespace win16
