// The monitor that holds a window, for desktops of several monitors (Windows 3.x knew
// only one screen).
#include "user/state.h"

#include <algorithm>

namespace win16::user {
namespace {
using display::ScreenRect;

long long OverlapArea(const ScreenRect& m, const RECT& r) {
    long long w = std::min<long long>(m.right, r.right) - std::max<long long>(m.left, r.left);
    long long h = std::min<long long>(m.bottom, r.bottom) - std::max<long long>(m.top, r.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The squared gap between the rectangle and the monitor, 0 when they touch.
long long GapSquared(const ScreenRect& m, const RECT& r) {
    long long dx = std::max<long long>({0, m.left - r.right, r.left - m.right});
    long long dy = std::max<long long>({0, m.top - r.bottom, r.top - m.bottom});
    return dx * dx + dy * dy;
}

size_t MonitorHolding(const std::vector<ScreenRect>& monitors, const RECT& r) {
    size_t best = 0;
    long long most = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        long long area = OverlapArea(monitors[i], r);
        if (area > most) {
            most = area;
            best = i;
        }
    }
    if (most > 0)
        return best;
    long long nearest = GapSquared(monitors[0], r);
    for (size_t i = 1; i < monitors.size(); ++i) {
        long long gap = GapSquared(monitors[i], r);
        if (gap < nearest) {
            nearest = gap;
            best = i;
        }
    }
    return best;
}
} // namespace
} // namespace win16::user

void GetMonitorRect(HWND hwnd, LPRECT rect) {
    using namespace win16;
    std::vector<display::ScreenRect> monitors = display::Current().Monitors();
    size_t i = 0;
    if (hwnd && IsWindow(hwnd) && !monitors.empty()) {
        RECT r;
        GetWindowRect(hwnd, &r);
        i = user::MonitorHolding(monitors, r);
    }
    display::ScreenRect m = monitors.empty()
                                ? display::ScreenRect{0, 0, display::Current().ScreenWidth(),
                                                      display::Current().ScreenHeight()}
                                : monitors[i];
    *rect = {int16_t(m.left), int16_t(m.top), int16_t(m.right), int16_t(m.bottom)};
}
