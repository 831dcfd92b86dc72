// A list box of 400 lines: filled with LB_ADDSTRING and painted in full.
#include "testing/desktop.h"

#include <benchmark/benchmark.h>
#include <windows.h>

namespace {

void FillAndPaint(benchmark::State& state, DWORD style) {
    win16::testing::Desktop desk;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "BenchParent";
    RegisterClass(&wc);
    HWND parent = CreateWindow("BenchParent", "bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 460,
                               0, 0, desk.Instance(), nullptr);
    char lines[400][48];
    for (int i = 0; i < 400; i++)
        wsprintf(lines[i], "Item %d of the stack\t+%d", (i * 7919) % 400, i * 13);
    for (auto _ : state) {
        HWND list =
            CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | style, 4,
                         4, 380, 440, parent, static_cast<HMENU>(150), desk.Instance(), nullptr);
        for (int i = 0; i < 400; i++)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i]));
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
        SendMessage(list, LB_SETTOPINDEX, 200, 0);
        UpdateWindow(list);
        benchmark::DoNotOptimize(SendMessage(list, LB_GETCOUNT, 0, 0));
        DestroyWindow(list);
    }
}

void BM_ListBox400AddAndPaint(benchmark::State& state) {
    FillAndPaint(state, LBS_NOTIFY | LBS_USETABSTOPS);
}
void BM_SortedListBox400AddAndPaint(benchmark::State& state) {
    FillAndPaint(state, LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS);
}

} // namespace

BENCHMARK(BM_ListBox400AddAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedListBox400AddAndPaint)->Unit(benchmark::kMillisecond);
