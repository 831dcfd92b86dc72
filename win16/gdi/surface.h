// The pixels of one top-level window or pop-up, as the display driver shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win16 {

// 0xAARRGGBB, rows top to bottom, stride = width.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    }
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

} // namespace win16
