// A failing X11 test says what the desktop looked like when it failed: the window that was
// active and the one with the input focus, the current workspace, and every window on the
// screen with its name, class and place, top first. A failure then explains itself.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<unsigned long> RootValues(Display* dpy, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom got = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 4096,
                           False, type, &got, &format, &n, &after, &data) == Success &&
        data && got == type && format == 32) {
        auto* v = reinterpret_cast<unsigned long*>(data);
        values.assign(v, v + n);
    }
    if (data)
        XFree(data);
    return values;
}

std::string Describe(Display* dpy, Window w) {
    char line[512];
    if (!w)
        return "none";
    XWindowAttributes wa{};
    if (!XGetWindowAttributes(dpy, w, &wa)) {
        std::snprintf(line, sizeof line, "0x%lx (gone)", w);
        return line;
    }
    char* name = nullptr;
    XFetchName(dpy, w, &name);
    XClassHint ch{};
    XGetClassHint(dpy, w, &ch);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    std::snprintf(line, sizeof line, "0x%lx \"%s\" class %s %dx%d at %d,%d %s%s", w,
                  name ? name : "", ch.res_class ? ch.res_class : "-", wa.width, wa.height, x, y,
                  wa.map_state == IsViewable ? "shown" : "hidden",
                  wa.override_redirect ? " override-redirect" : "");
    if (name)
        XFree(name);
    if (ch.res_name)
        XFree(ch.res_name);
    if (ch.res_class)
        XFree(ch.res_class);
    return line;
}

std::string DesktopReport() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return "  (no X display to report on)\n";
    std::string out;
    auto active = RootValues(dpy, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    out += "  active: " + Describe(dpy, active.empty() ? 0 : active[0]) + "\n";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    out += "  input focus: " +
           (focus == PointerRoot ? std::string("pointer root") : Describe(dpy, focus)) + "\n";
    auto desktop = RootValues(dpy, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (!desktop.empty())
        out += "  workspace: " + std::to_string(desktop[0]) + "\n";
    // The window manager's clients, top first, then the override-redirect windows (menus,
    // drop-down lists) that it does not manage.
    auto clients = RootValues(dpy, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        out += "  window: " + Describe(dpy, *it) + "\n";
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
        for (unsigned i = n; i-- > 0;) {
            XWindowAttributes wa{};
            if (XGetWindowAttributes(dpy, children[i], &wa) && wa.override_redirect &&
                wa.map_state == IsViewable)
                out += "  window: " + Describe(dpy, children[i]) + "\n";
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(dpy);
    return out;
}

class DesktopOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reported_ = false; }
    // At the first failure of a test, while the desktop is as the assertion saw it.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || reported_ || !std::getenv("DISPLAY"))
            return;
        reported_ = true;
        std::printf("The desktop at the failure (%s:%d):\n%s",
                    result.file_name() ? result.file_name() : "?", result.line_number(),
                    DesktopReport().c_str());
        std::fflush(stdout);
    }
    bool reported_ = false;
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DesktopOnFailure);
    return true;
}();

} // namespace
