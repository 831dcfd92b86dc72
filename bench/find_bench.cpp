// The find's search across a full stack of 399 items of 31998 bytes behind the find text
// on top. Worst case: items of "a" only and a find text of 15999 "a" and a "b", which
// agrees with every place of every item up to its last byte. Plain case: the same stack
// in ordinary words and a word that is nowhere in it, what a user usually looks for.
#include <windows.h>

#include "dialogs/find.h"
#include "stack/stack_store.h"
#include "store/settings.h"
#include "tests/program/program_state.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int kItems = 400;
constexpr uint16_t kItemBytes = 31998;
constexpr size_t kFindBytes = 16000;

// Words repeated up to `size` bytes.
std::string Prose(size_t size) {
    static const std::string words = "the quick brown fox jumps over the lazy dog; pack my box "
                                     "with five dozen liquor jugs. ";
    std::string text;
    while (text.size() < size)
        text += words;
    return text.substr(0, size);
}

// Puts a text in a slot directly: equal items are what the worst case needs, and the
// capture would keep only one of them.
void FillSlot(uint16_t index, const std::string& text) {
    HGLOBAL h;
    char* p = static_cast<char*>(AllocLocked(static_cast<DWORD>(text.size()) + 3, &h));
    std::memcpy(p, text.data(), text.size());
    GlobalUnlock(h);
    StackEntry& slot = StackTableAddress[index];
    slot.text = h;
    slot.length = static_cast<uint16_t>(text.size());
    MakePreview(slot.preview, text.c_str(), PREVIEW_SIZE, TRUE);
}

void Search(benchmark::State& state, const std::string& item, const std::string& findText) {
    ResetProgramState();
    Settings.maxItemBytes = 32000;
    Settings.maxStackItems = kItems;
    AllocateTables();
    LockTables();
    FillSlot(0, findText);
    for (uint16_t i = 1; i < kItems; ++i)
        FillSlot(i, item);
    UnlockTables();
    if (!TakeFindTextFromTop())
        state.SkipWithError("no find text");
    for (auto _ : state) {
        LockTables();
        LPCSTR found = nullptr;
        long offset = -1;
        int16_t slot = SearchStack(1, &found, &offset);
        UnlockTables();
        if (slot >= 0)
            state.SkipWithError("the find text was found");
    }
    ReleaseFindText();
    FreeTables();
    state.SetBytesProcessed(state.iterations() * (kItems - 1) * int64_t{kItemBytes});
}

void BM_FindWorstCase(benchmark::State& state) {
    Search(state, std::string(kItemBytes, 'a'), std::string(kFindBytes - 1, 'a') + "b");
}
BENCHMARK(BM_FindWorstCase)->Unit(benchmark::kMillisecond);

void BM_FindPlainCase(benchmark::State& state) {
    Search(state, Prose(kItemBytes), "zebra crossing");
}
BENCHMARK(BM_FindPlainCase)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
