// The editor: opening it on a 32000-byte item (dialog, edit box, first paint), typing
// into that text, and calculating a 15000-character column of numbers.
#include "testing/desktop.h"

#include "dialogs/calculator.h"
#include "dialogs/dialog_state.h"
#include "dialogs/editor.h"
#include "dialogs/sub_dialogs.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"
#include "store/settings.h"
#include "tests/program/program_state.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Words in rows, as a long captured text looks.
std::string LargeItem() {
    std::string text;
    for (int row = 0; text.size() < 32000; ++row)
        text += "Row " + std::to_string(row) + ": the quick brown fox jumps over the lazy dog\r\n";
    text.resize(32000);
    return text;
}

// "12.34", "5", ... one number a row, 15000 characters.
std::string Column() {
    std::string text;
    for (int i = 0; text.size() < 15000; ++i)
        text += std::to_string(i % 997) + "." + std::to_string(10 + i % 90) + "\r\n";
    text.resize(15000);
    return text;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The program's tables with one item, and a stand-in stack dialog whose line 0 is selected.
struct EditorBench {
    win16::testing::Desktop desk;
    HWND owner = 0;

    explicit EditorBench(const std::string& item) {
        Settings = SettingsRecord{};
        Settings.maxItemBytes = 32000;
        AllocateTables();
        PushAsCapture(item);
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "EditorBenchOwner";
        RegisterClass(&wc);
        owner = CreateWindow("EditorBenchOwner", "", WS_POPUP, 0, 0, 100, 100, 0, 0,
                             desk.Instance(), nullptr);
        CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 90, 90, owner,
                     static_cast<HMENU>(IDC_STACK_LIST), desk.Instance(), nullptr);
        SendDlgItemMessage(owner, IDC_STACK_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>("item"));
        SendDlgItemMessage(owner, IDC_STACK_LIST, LB_SETCURSEL, 0, 0);
        ViewMode = 1;
        StackDialog = owner;
        PendingIndex = SUB_DIALOG_EDITOR;
    }
    ~EditorBench() {
        StackDialog = 0;
        FreeTables();
    }
    HWND Open() {
        HWND editor = CreateDialog(desk.Instance(), "E", owner, BDLGPROC2);
        ShowWindow(editor, SW_SHOW);
        UpdateWindow(editor);
        UpdateWindow(GetDlgItem(editor, IDC_EDITOR_TEXT));
        return editor;
    }
};

void BM_OpenEditorOn32000ByteItem(benchmark::State& state) {
    EditorBench bench(LargeItem());
    for (auto _ : state) {
        HWND editor = bench.Open();
        benchmark::DoNotOptimize(GetWindowTextLength(GetDlgItem(editor, IDC_EDITOR_TEXT)));
        DestroyWindow(editor);
    }
}

void BM_TypeIntoA32000ByteText(benchmark::State& state) {
    EditorBench bench(LargeItem());
    HWND editor = bench.Open();
    HWND edit = GetDlgItem(editor, IDC_EDITOR_TEXT);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(16000, 16000));
    for (auto _ : state) {
        // One key typed and one taken back, each shown, as a user's keystroke is.
        SendMessage(edit, WM_CHAR, 'x', 0);
        UpdateWindow(edit);
        SendMessage(edit, WM_CHAR, '\b', 0);
        UpdateWindow(edit);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    DestroyWindow(editor);
}

void BM_CalculateA15000CharacterColumn(benchmark::State& state) {
    const std::string column = Column();
    std::vector<char> work(column.size() + 1 + CALC_BUFFER_SPARE);
    for (auto _ : state) {
        std::memcpy(work.data(), column.c_str(), column.size() + 1);
        CalculationOutcome outcome = Calculate(work.data(), CalculationHooks{});
        benchmark::DoNotOptimize(outcome.accumulator);
    }
}

void BM_CalculateA15000CharacterColumnInTheEditor(benchmark::State& state) {
    const std::string column = Column();
    EditorBench bench("x");
    HWND editor = bench.Open();
    for (auto _ : state) {
        SetDlgItemText(editor, IDC_EDITOR_TEXT, column.c_str());
        SendMessage(editor, WM_COMMAND, CMD_CALCULATE, 0);
        UpdateWindow(GetDlgItem(editor, IDC_EDITOR_TEXT));
    }
    DestroyWindow(editor);
}

} // namespace

BENCHMARK(BM_OpenEditorOn32000ByteItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeIntoA32000ByteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateA15000CharacterColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateA15000CharacterColumnInTheEditor)->Unit(benchmark::kMillisecond);
