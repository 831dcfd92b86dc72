// The monitors, from RandR 1.5 (a monitor is what xrandr --listmonitors shows, also one
// set up by hand with --setmonitor), followed as they change.
#include "display/x11/x11_driver.h"

#include <X11/extensions/Xrandr.h>

namespace win16::display::x11 {

void X11Driver::WatchMonitors() {
    int error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy_, &randrEvent_, &error) || !XRRQueryVersion(dpy_, &major, &minor) ||
        major < 1 || (major == 1 && minor < 5)) {
        randrEvent_ = -1;
        return;
    }
    XRRSelectInput(dpy_, root_, RRScreenChangeNotifyMask);
    ReadMonitors();
}

void X11Driver::ReadMonitors() {
    monitors_.clear();
    int n = 0;
    XRRMonitorInfo* info = XRRGetMonitors(dpy_, root_, True, &n);
    for (int i = 0; info && i < n; ++i) {
        const XRRMonitorInfo& m = info[i];
        if (m.width <= 0 || m.height <= 0) {
            continue;
        }
        ScreenRect r{m.x, m.y, m.x + m.width, m.y + m.height};
        if (m.primary) {
            monitors_.insert(monitors_.begin(), r);
        } else {
            monitors_.push_back(r);
        }
    }
    if (info) {
        XRRFreeMonitors(info);
    }
}

bool X11Driver::MonitorsChanged(XEvent& ev) {
    bool rootConfigured = ev.type == ConfigureNotify && ev.xconfigure.window == root_;
    if (randrEvent_ < 0 || (ev.type != randrEvent_ + RRScreenChangeNotify && !rootConfigured)) {
        return false;
    }
    XRRUpdateConfiguration(&ev);
    screenW_ = DisplayWidth(dpy_, screen_);
    screenH_ = DisplayHeight(dpy_, screen_);
    ReadMonitors();
    return true;
}

std::vector<ScreenRect> X11Driver::Monitors() {
    return monitors_.empty() ? Driver::Monitors() : monitors_;
}

} // namespace win16::display::x11
