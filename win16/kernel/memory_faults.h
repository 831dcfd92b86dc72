// Fault injection and accounting of global memory, for tests.
#pragma once

#include "win16/types.h"

#include <vector>

namespace win16 {

// The next GlobalAlloc calls are counted from 1; calls number first .. first+count-1
// fail. FailReAllocations does the same for GlobalReAlloc.
void FailAllocations(unsigned first, unsigned count = 1);
void FailReAllocations(unsigned first, unsigned count = 1);
// Every GlobalLock of this handle fails until reset (or until the block is freed).
void FailLocksOf(HGLOBAL mem);
// GlobalLock calls counted from 1 (from now); calls number first .. first+count-1 fail.
void FailLocks(unsigned first, unsigned count = 1);
// No allocation or growth may take the live total above this many bytes; 0 = no cap.
void SetMemoryCap(DWORD totalBytes);
// Clears every fault above (the cap included); blocks are left as they are.
void ResetMemoryFaults();

// Accounting: blocks that are allocated and not freed, and their total size.
size_t LiveBlockCount();
DWORD LiveBlockBytes();
std::vector<HGLOBAL> LiveBlocks();

} // namespace win16
