// Global memory: 16-bit handles into a block table, lock counts, movable blocks that
// really move in strict mode, and the faults that tests inject.
#include "kernel/memory.h"
#include "kernel/memory_faults.h"
#include "win16/kernel.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

// Handles look like selectors: never 0, spaced by 8, all below 0x10000.
constexpr HGLOBAL kFirstHandle = 0x1006;
constexpr unsigned kHandleStep = 8;
constexpr size_t kMaxBlocks = (0xFFFFu - kFirstHandle) / kHandleStep + 1;
// The largest block of Windows 3.1 in enhanced mode.
constexpr DWORD kMaxBlockSize = 0xFF0000;
// Bytes that nobody initialised: not zero, so code that relies on zero shows it.
constexpr unsigned char kFreshByte = 0xA5;

struct Block {
    unsigned char* data = nullptr;
    DWORD size = 0;     // exactly what was asked
    DWORD capacity = 0; // what the storage holds; the rest is poisoned
    UINT flags = 0;
    unsigned locks = 0;
    unsigned char* lockedAt = nullptr; // the address the last lock handed out
    bool used = false;
    bool failLocks = false;
};

struct CallFault {
    unsigned calls = 0; // calls counted since the fault was set
    unsigned first = 0; // 0 = none
    unsigned count = 0;

    bool Fails() {
        if (first == 0)
            return false;
        ++calls;
        return calls >= first && calls - first < count;
    }
};

struct Heap {
    std::vector<Block> blocks;
    size_t cursor = 0; // where the search for a free slot starts, so freed handles rest
    DWORD liveBytes = 0;
    size_t liveCount = 0;
    DWORD cap = 0;
    bool strict = false;
    CallFault allocFault, reallocFault, lockFault;
};

Heap& heap() {
    static Heap h;
    return h;
}

Block* Find(HGLOBAL mem) {
    if (mem < kFirstHandle || (mem - kFirstHandle) % kHandleStep != 0)
        return nullptr;
    size_t index = (mem - kFirstHandle) / kHandleStep;
    Heap& h = heap();
    if (index >= h.blocks.size() || !h.blocks[index].used)
        return nullptr;
    return &h.blocks[index];
}

HGLOBAL HandleOf(size_t index) {
    return static_cast<HGLOBAL>(kFirstHandle + index * kHandleStep);
}

bool FitsCap(DWORD oldSize, DWORD newSize) {
    const Heap& h = heap();
    if (h.cap == 0)
        return true;
    return uint64_t(h.liveBytes) - oldSize + newSize <= h.cap;
}

unsigned char* NewStorage(DWORD size) {
    return static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
}

void FreeStorage(Block& b) {
    if (b.data) {
        ASAN_UNPOISON_MEMORY_REGION(b.data, b.capacity);
        std::free(b.data);
    }
    b.data = nullptr;
    b.capacity = 0;
}

void Fill(unsigned char* p, DWORD n, bool zero) {
    std::memset(p, zero ? 0 : kFreshByte, n);
}

// Storage for a block that moves. Never where its last lock put it, even after several
// moves: malloc may hand that address back, and a pointer kept past the unlock would then
// read the block's contents as if it had never moved.
unsigned char* StorageElsewhere(const Block& b, DWORD size) {
    unsigned char* fresh = NewStorage(size);
    if (fresh && fresh == b.lockedAt) {
        unsigned char* other = NewStorage(size);
        std::free(fresh);
        fresh = other;
    }
    return fresh;
}

// Moves the block's first `keep` bytes to new storage of `size` bytes.
bool Move(Block& b, DWORD size, DWORD keep) {
    unsigned char* fresh = StorageElsewhere(b, size);
    if (!fresh)
        return false;
    if (keep)
        std::memcpy(fresh, b.data, keep);
    FreeStorage(b);
    b.data = fresh;
    b.capacity = size;
    return true;
}

bool Movable(const Block& b) {
    return (b.flags & GMEM_MOVEABLE) && b.locks == 0;
}

void RelocateAll() {
    for (Block& b : heap().blocks) {
        if (b.used && Movable(b))
            Move(b, b.size, b.size);
    }
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    Heap& h = heap();
    if (h.allocFault.Fails())
        return 0;
    // Zero-byte blocks would be discarded ones; none of ours is discardable.
    if (size == 0 || size > kMaxBlockSize || !FitsCap(0, size))
        return 0;
    // Slots are taken in turn, so a freed handle rests as long as the table has room.
    size_t n = h.blocks.size();
    size_t index = n;
    for (size_t k = h.cursor; k < n && index == n; ++k) {
        if (!h.blocks[k].used)
            index = k;
    }
    if (index == n && n < kMaxBlocks) {
        h.blocks.emplace_back();
    } else {
        for (size_t k = 0; k < n && index == n; ++k) {
            if (!h.blocks[k].used)
                index = k;
        }
        if (index == n)
            return 0;
    }
    Block& b = h.blocks[index];
    b = Block{};
    b.data = NewStorage(size);
    if (!b.data)
        return 0;
    b.size = b.capacity = size;
    b.flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE);
    b.used = true;
    Fill(b.data, size, flags & GMEM_ZEROINIT);
    h.liveBytes += size;
    ++h.liveCount;
    h.cursor = index + 1;
    return HandleOf(index);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) {
    Block* b = Find(mem);
    if (!b)
        return 0;
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_MOVEABLE)
            b->flags |= GMEM_MOVEABLE;
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    Heap& h = heap();
    if (h.reallocFault.Fails())
        return 0;
    if (size == 0 || size > kMaxBlockSize || !FitsCap(b->size, size))
        return 0;
    // A locked or fixed block keeps its address unless the caller allows a move.
    const bool mayMove = Movable(*b) || (flags & GMEM_MOVEABLE);
    const DWORD old = b->size;
    const DWORD keep = old < size ? old : size;
    if ((h.strict && Movable(*b)) || (size > b->capacity && mayMove)) {
        if (!Move(*b, size, keep))
            return 0;
    } else if (size > b->capacity) {
        return 0;
    } else {
        ASAN_UNPOISON_MEMORY_REGION(b->data, b->capacity);
        if (size < b->capacity)
            ASAN_POISON_MEMORY_REGION(b->data + size, b->capacity - size);
    }
    if (size > old)
        Fill(b->data + old, size - old, flags & GMEM_ZEROINIT);
    b->size = size;
    h.liveBytes = h.liveBytes - old + size;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Block* b = Find(mem);
    if (!b || b->locks > 0)
        return mem;
    Heap& h = heap();
    FreeStorage(*b);
    h.liveBytes -= b->size;
    --h.liveCount;
    *b = Block{};
    return 0;
}

void FAR* GlobalLock(HGLOBAL mem) {
    Block* b = Find(mem);
    if (!b)
        return nullptr;
    if (heap().lockFault.Fails() || b->failLocks)
        return nullptr;
    ++b->locks;
    b->lockedAt = b->data;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Block* b = Find(mem);
    if (!b || b->locks == 0)
        return FALSE;
    --b->locks;
    return b->locks > 0;
}

DWORD GlobalSize(HGLOBAL mem) {
    Block* b = Find(mem);
    return b ? b->size : 0;
}

DWORD GlobalCompact(DWORD) {
    Heap& h = heap();
    if (h.strict)
        RelocateAll();
    DWORD room = kMaxBlockSize;
    if (h.cap != 0) {
        DWORD left = h.cap > h.liveBytes ? h.cap - h.liveBytes : 0;
        if (left < room)
            room = left;
    }
    return room;
}

UINT GlobalFlags(HGLOBAL mem) {
    Block* b = Find(mem);
    if (!b)
        return 0;
    UINT locks = b->locks > 0xFF ? 0xFF : static_cast<UINT>(b->locks);
    return static_cast<UINT>((b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) | locks);
}

namespace win16 {

void SetStrictMemory(bool on) {
    heap().strict = on;
}

bool StrictMemory() {
    return heap().strict;
}

void RelocateUnlockedBlocks() {
    if (heap().strict)
        RelocateAll();
}

void FailAllocations(unsigned first, unsigned count) {
    heap().allocFault = CallFault{0, first, count};
}

void FailReAllocations(unsigned first, unsigned count) {
    heap().reallocFault = CallFault{0, first, count};
}

void FailLocks(unsigned first, unsigned count) {
    heap().lockFault = CallFault{0, first, count};
}

void FailLocksOf(HGLOBAL mem) {
    if (Block* b = Find(mem))
        b->failLocks = true;
}

void SetMemoryCap(DWORD totalBytes) {
    heap().cap = totalBytes;
}

void ResetMemoryFaults() {
    Heap& h = heap();
    h.allocFault = h.reallocFault = h.lockFault = CallFault{};
    h.cap = 0;
    for (Block& b : h.blocks)
        b.failLocks = false;
}

size_t LiveBlockCount() {
    return heap().liveCount;
}

DWORD LiveBlockBytes() {
    return heap().liveBytes;
}

std::vector<HGLOBAL> LiveBlocks() {
    std::vector<HGLOBAL> out;
    const auto& blocks = heap().blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].used)
            out.push_back(HandleOf(i));
    }
    return out;
}

} // namespace win16
