// The stack dialog on a full stack of 400 items: opening it (the list filled, the dialog
// placed and painted for the first time), and a push arriving while its list is open.
#include "testing/desktop.h"

#include "app/popup.h"
#include "dialogs/dialog_state.h"
#include "dialogs/stack_dialog.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/settings.h"
#include "tests/program/program_state.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

namespace {

constexpr int kItems = 400;

std::string Item(int n) {
    return "Item " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog";
}

// The program's tables with a full stack; the dialog is made from its template as the
// popup makes it, modeless so that the benchmark keeps the loop.
struct DialogBench {
    win16::testing::Desktop desk;
    int next = kItems;

    explicit DialogBench(int8_t view) {
        ResetProgramState();
        Settings.maxStackItems = kItems;
        Settings.useDataFile = 0;
        ScreenWidth = 640;
        ScreenHeight = 480;
        AllocateTables();
        for (int i = kItems - 1; i >= 0; --i)
            PushAsCapture(Item(i));
        ViewMode = view;
    }
    ~DialogBench() {
        StackDialog = 0;
        FreeTables();
    }
    HWND Open() {
        HWND dialog = CreateDialog(desk.Instance(), ViewMode ? "D" : "T", 0, BDLGPROC);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            UpdateWindow(c);
        return dialog;
    }
};

void BM_OpenOnAFullStack(benchmark::State& state) {
    DialogBench bench(int8_t(state.range(0)));
    for (auto _ : state) {
        HWND dialog = bench.Open();
        benchmark::DoNotOptimize(
            SendDlgItemMessage(dialog, IDC_STACK_LIST, ViewMode ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
        DestroyWindow(dialog);
        StackDialog = 0;
    }
}

void BM_PushIntoAnOpen400LineList(benchmark::State& state) {
    DialogBench bench(int8_t(state.range(0)));
    HWND dialog = bench.Open();
    HWND list = GetDlgItem(dialog, IDC_STACK_LIST);
    for (auto _ : state) {
        // A new text: the oldest line goes, the new one comes in at the top, shown.
        PushAsCapture(Item(bench.next++));
        UpdateWindow(list);
        UpdateWindow(dialog);
    }
    DestroyWindow(dialog);
}

} // namespace

// The compact view (a combo box), the small view and the configuration view.
BENCHMARK(BM_OpenOnAFullStack)->Arg(0)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushIntoAnOpen400LineList)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
