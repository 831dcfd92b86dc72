// Internal calls of the global memory manager for the other layers and the tests.
#pragma once

#include "win16/types.h"

namespace win16 {

// Strict mode moves every unlocked movable block at each GlobalCompact and at each
// RelocateUnlockedBlocks, freeing the old storage, so a pointer kept past its unlock
// is caught by AddressSanitizer. The test main turns it on.
void SetStrictMemory(bool on);
bool StrictMemory();

// Called by the message loop once per dispatched message; moves blocks in strict mode
// only.
void RelocateUnlockedBlocks();

} // namespace win16
