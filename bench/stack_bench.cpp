// The stack's heavy paths: a 32000-byte capture into a full 400-item stack, and the save
// and load of a full stack (400 items of 32000 bytes, 12.8 MB) against a plain copy of the
// same file on the same disk.
#include <windows.h>

#include "kernel/files.h"
#include "kernel/paths.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/settings.h"
#include "tests/program/program_state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kItems = 400;
constexpr int kBytes = 32000;

struct Scratch {
    std::string root;
    Scratch() {
        char pattern[] = "/tmp/zelbrim-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/home/.local/share");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        win16::ResetFiles();
        ResetProgramState();
        Settings.maxItemBytes = 32000;
        Settings.maxStackItems = kItems;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string DataFile() const { return root + "/home/.local/share/zelvanes/Zelbrim.dat"; }
};

// A text of kBytes - 3 bytes, as large as a 32000-byte limit lets the capture take (its
// block holds the NUL and is at most 31998 bytes). The texts differ only at their end, so
// the duplicate search compares every stored item whole, or only at their start.
std::string Text(int n, bool differAtEnd = true) {
    std::string t(kBytes - 3, 'x');
    std::string tag = std::to_string(n) + "|";
    t.replace(differAtEnd ? t.size() - tag.size() : 0, tag.size(), tag);
    return t;
}

void FillStack(bool differAtEnd = true) {
    for (int i = 0; i < kItems; ++i)
        PushAsCapture(Text(i, differAtEnd));
}

void PutOnClipboard(const std::string& text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    OpenClipboard(0);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

// Every stored item is as long as the new text. Argument 1: they differ from it only in
// their last bytes, so each is compared whole (the worst case); 0: in their first bytes.
void BM_CapturePushIntoFullStack(benchmark::State& state) {
    Scratch scratch;
    AllocateTables();
    FillStack(state.range(0) == 1);
    int n = kItems;
    for (auto _ : state) {
        state.PauseTiming();
        PutOnClipboard(Text(n++, state.range(0) == 1));
        state.ResumeTiming();
        CaptureClipboard();
    }
    LockTables();
    bool top = StackTableAddress[0].length == kBytes - 3;
    UnlockTables();
    if (!top)
        state.SkipWithError("the capture did not push");
    FreeTables();
    state.SetBytesProcessed(state.iterations() * (kBytes - 3));
}
BENCHMARK(BM_CapturePushIntoFullStack)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same capture into an empty stack: what a push costs with nothing to compare.
void BM_CapturePushIntoEmptyStack(benchmark::State& state) {
    Scratch scratch;
    AllocateTables();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreeTables();
        AllocateTables();
        PutOnClipboard(Text(n++));
        state.ResumeTiming();
        CaptureClipboard();
    }
    if (TotalBytes != kBytes - 3)
        state.SkipWithError("the capture did not push");
    FreeTables();
    state.SetBytesProcessed(state.iterations() * (kBytes - 3));
}
BENCHMARK(BM_CapturePushIntoEmptyStack)->Unit(benchmark::kMicrosecond);

void BM_SaveFullStack(benchmark::State& state) {
    Scratch scratch;
    for (auto _ : state) {
        state.PauseTiming();
        AllocateTables();
        FillStack(false);
        state.ResumeTiming();
        SaveDataFile();
        state.PauseTiming();
        FreeTables();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = std::filesystem::file_size(scratch.DataFile()) / 1e6;
}
BENCHMARK(BM_SaveFullStack)->Unit(benchmark::kMillisecond);

void BM_LoadFullStack(benchmark::State& state) {
    Scratch scratch;
    AllocateTables();
    FillStack(false);
    SaveDataFile();
    FreeTables();
    for (auto _ : state) {
        state.PauseTiming();
        AllocateTables();
        state.ResumeTiming();
        LoadDataFile();
        state.PauseTiming();
        if (TotalBytes != static_cast<uint32_t>(kItems) * (kBytes - 3))
            state.SkipWithError("the load did not take the whole stack");
        FreeTables();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFullStack)->Unit(benchmark::kMillisecond);

// What any program pays to copy the same file on the same disk: read, write, flush.
void BM_PlainCopyOfTheFile(benchmark::State& state) {
    Scratch scratch;
    AllocateTables();
    FillStack(false);
    SaveDataFile();
    FreeTables();
    std::string from = scratch.DataFile(), to = from + ".copy";
    static char buffer[65536];
    for (auto _ : state) {
        int in = open(from.c_str(), O_RDONLY);
        int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ssize_t n;
        while ((n = read(in, buffer, sizeof buffer)) > 0)
            if (write(out, buffer, static_cast<size_t>(n)) != n)
                state.SkipWithError("write failed");
        fsync(out);
        close(out);
        close(in);
    }
}
BENCHMARK(BM_PlainCopyOfTheFile)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
