// Build step: turns an icon resource into the PNGs a Linux desktop looks for, one per size,
// scaled without blending so that the icon's pixels stay crisp.
//   icon_png <image.icon> <theme-dir> <name> <size>...
// writes <theme-dir>/<size>x<size>/apps/<name>.png for each size.
#include "gdi/image.h"
#include "gdi/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Enlarging, each target pixel takes the source pixel under its centre. Shrinking, the
// source rows and columns are shared out among the target's, and a target pixel takes, of
// the source pixels it covers, the one whose colour is rarest in the whole icon, so that thin
// details (the page's lines) survive instead of falling between samples; either way every pixel is
// one of the icon's own, never a blend.
win16::Surface Scale(const win16::Image& image, int size) {
    std::map<uint32_t, size_t> count;
    for (uint32_t p : image.pixels)
        ++count[p];
    auto span = [size](int i, int side, int& from, int& to) {
        if (size >= side) {
            from = (2 * i + 1) * side / (2 * size);
            to = from + 1;
        } else {
            from = i * side / size;
            to = std::max(from + 1, (i + 1) * side / size);
        }
    };
    win16::Surface out;
    out.Resize(size, size);
    for (int y = 0; y < size; ++y) {
        int y0, y1;
        span(y, image.height, y0, y1);
        for (int x = 0; x < size; ++x) {
            int x0, x1;
            span(x, image.width, x0, x1);
            uint32_t pick = image.pixels[static_cast<size_t>(y0) * image.width + x0];
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    uint32_t p = image.pixels[static_cast<size_t>(sy) * image.width + sx];
                    if (count[p] < count[pick])
                        pick = p;
                }
            out.Row(y)[x] = pick;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: icon_png image.icon theme-dir name size...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::optional<win16::Image> image = win16::DecodeImage(bytes.str());
    if (!in || !image) {
        std::fprintf(stderr, "%s: not a readable icon\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "icon_png: bad size '%s'\n", argv[i]);
            return 2;
        }
        std::string side = std::to_string(size);
        std::filesystem::path dir = std::filesystem::path(argv[2]) / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string path = (dir / (std::string(argv[3]) + ".png")).string();
        if (ec || !win16::SavePngWithAlpha(Scale(*image, static_cast<int>(size)), path)) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
