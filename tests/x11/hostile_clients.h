// Hostile X clients of our own, run forked beside the driver or the real program: each
// does to the desktop what a careless or malicious program may do.
#pragma once

#include "x11/x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

namespace x11test {

// Owns the single-instance selection of a program named `program`. With `className`, its
// window also names that class as a running copy's does; with `lookAlike`, a second
// window of its own carries that class. Runs until killed.
inline int SquatInstance(Display* dpy, const std::string& program, const char* className,
                         bool lookAlike) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    if (className) {
        XChangeProperty(dpy, w, XInternAtom(dpy, "_ZELBRIM_INSTANCE_CLASS", False),
                        XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(className),
                        static_cast<int>(strlen(className)));
        if (lookAlike) {
            Window popup = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
            std::string name = "zelbrim", cls = className;
            XClassHint ch{name.data(), cls.data()};
            XSetClassHint(dpy, popup, &ch);
        }
    }
    XSetSelectionOwner(dpy, XInternAtom(dpy, ("_ZELBRIM_INSTANCE_" + program).c_str(), False), w,
                       CurrentTime);
    XSync(dpy, False);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }
}

} // namespace x11test
