/*
 * Converts between screen and logical pixels in integer 120ths; the conversions clamp their scale
 * to 1 through 5 first, so none divides by zero.
 */
#include "display/wayland/scale.h"

#include <algorithm>
#include <cmath>

namespace win16::display::wayland {

namespace {

// Beyond what any output offers: a scale of 5.
constexpr int kLargestScale = 5 * kScaleUnit;

int FloorDiv(long long a, long long b) {
    long long q = a / b;
    // Division truncates toward zero, so an inexact negative quotient drops by one: -5 / 4 gives
    // -2.
    return static_cast<int>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

int CeilDiv(long long a, long long b) {
    return -FloorDiv(-a, b);
}

int Valid(int scale) {
    return std::clamp(scale, kScaleUnit, kLargestScale);
}

} // namespace

int ScaleOf(int deviceWidth, int logicalWidth, int whole) {
    if (deviceWidth <= 0 || logicalWidth <= 0) {
        return Valid(whole * kScaleUnit);
    }
    // Both terms are doubled so that half an odd width stays exact: 2880 over 1920 is 693120 /
    // 3840, giving 180.
    return Valid(FloorDiv(2LL * deviceWidth * kScaleUnit + logicalWidth, 2LL * logicalWidth));
}

int DpiAt(int scale) {
    return (96 * Valid(scale) + kScaleUnit / 2) / kScaleUnit;
}

LogicalPlace ToLogical(ScreenRect r, int scale) {
    scale = Valid(scale);
    LogicalPlace p;
    p.left = FloorDiv(1LL * r.left * kScaleUnit, scale);
    p.top = FloorDiv(1LL * r.top * kScaleUnit, scale);
    // A width of 101 at scale 180 becomes 68 logical, then 102 buffer pixels; an empty one becomes
    // 1.
    p.width = std::max(1, CeilDiv(1LL * r.Width() * kScaleUnit, scale));
    p.height = std::max(1, CeilDiv(1LL * r.Height() * kScaleUnit, scale));
    // Rounded half up, as the compositor sizes a surface's device pixels.
    p.bufferWidth = FloorDiv(1LL * p.width * scale + kScaleUnit / 2, kScaleUnit);
    p.bufferHeight = FloorDiv(1LL * p.height * scale + kScaleUnit / 2, kScaleUnit);
    return p;
}

int ToScreen(int origin, double local, int scale) {
    // The cast alone would pull a point just left of the surface onto pixel 0.
    return origin + static_cast<int>(std::floor(local * Valid(scale) / kScaleUnit));
}

} // namespace win16::display::wayland
