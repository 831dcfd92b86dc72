// Text drawing speed: a 400-line list's worth of 40-character lines.
#include <windows.h>

#include "gdi/device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        std::string s = "Item " + std::to_string(i) + ": the quick brown fox jumps over";
        s.resize(40, '.');
        lines.push_back(s);
    }
    return lines;
}

void DrawLines(benchmark::State& state, bool drawText) {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Helv");
    HFONT font = CreateFontIndirect(&lf);
    const auto lines = Lines();
    win16::Surface surface;
    surface.Resize(320, 400 * 13);
    HDC dc = win16::gdi::CreateSurfaceDC(&surface, win16::gdi::DCKind::Memory, 0, 0, 0,
                                         {{0, 0, 320, 400 * 13}});
    SelectObject(dc, font);
    for (auto _ : state) {
        int y = 0;
        for (const auto& line : lines) {
            if (drawText) {
                RECT r{2, static_cast<int16_t>(y), 318, static_cast<int16_t>(y + 13)};
                DrawText(dc, line.c_str(), static_cast<int>(line.size()), &r,
                         DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            } else {
                TextOut(dc, 2, y, line.c_str(), static_cast<int>(line.size()));
            }
            y += 13;
        }
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 400);
    DeleteDC(dc);
    DeleteObject(font);
}

void BM_TextOut400Lines(benchmark::State& state) {
    DrawLines(state, false);
}
void BM_DrawText400Lines(benchmark::State& state) {
    DrawLines(state, true);
}
BENCHMARK(BM_TextOut400Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawText400Lines)->Unit(benchmark::kMillisecond);

} // namespace
