#include "display/wayland/scale.h"

#include <algorithm>
#include <cmath>

namespace win16::display::wayland {

namespace {

int FloorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int CeilDiv(int a, int b) {
    return -FloorDiv(-a, b);
}

} // namespace

LogicalPlace ToLogical(ScreenRect r, int scale) {
    scale = std::max(1, scale);
    LogicalPlace p;
    p.left = FloorDiv(r.left, scale);
    p.top = FloorDiv(r.top, scale);
    p.width = std::max(1, CeilDiv(r.Width(), scale));
    p.height = std::max(1, CeilDiv(r.Height(), scale));
    p.bufferWidth = p.width * scale;
    p.bufferHeight = p.height * scale;
    return p;
}

int ToScreen(int origin, double local, int scale) {
    return origin + static_cast<int>(std::floor(local * std::max(1, scale)));
}

} // namespace win16::display::wayland
