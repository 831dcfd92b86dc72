// What other clients may put into our event queue. Xlib reads all that the server holds
// for us each time we flush, wait for a reply or look for events, and keeps every node its
// queue ever had on a free list of its own: what a flood leaves queued at its peak stays in
// our memory for good. So events are sorted as Xlib reads them, before they are queued:
// key and button events that a client sent (XSendEvent) are never the user's and are
// dropped, as xterm drops them; of drag-and-drop messages, which a drag source sends a
// few at a time, only a bounded number wait in the queue.
#include "display/x11/x11_driver.h"

#include <algorithm>
#include <vector>

// Xlib's hook into its reading of events, as Xlibint.h declares it (that header cannot share
// a file with the Win16 types: both define BOOL); the event as read, 32 bytes that begin with
// its type, stays opaque.
struct _xEvent;
extern "C" Bool (*XESetWireToEvent(Display*, int, Bool (*)(Display*, XEvent*, _xEvent*)))(Display*,
                                                                                          XEvent*,
                                                                                          _xEvent*);

namespace win16::display::x11 {

namespace {

// Far above what a drag source has in flight: it waits for our answer to each position.
constexpr size_t kXdndQueued = 64;

using WireToEvent = Bool (*)(Display*, XEvent*, _xEvent*);

constexpr int kFiltered[] = {KeyPress,      KeyRelease,   ButtonPress,
                             ButtonRelease, MotionNotify, ClientMessage};

struct Filtered {
    Display* dpy;
    X11Driver* driver;
    WireToEvent convert[LASTEvent];
};

std::vector<Filtered>& FilteredDisplays() {
    static std::vector<Filtered> displays;
    return displays;
}

// Xlib's conversion of an event read from the server; false leaves it out of the queue.
Bool ReadEvent(Display* dpy, XEvent* re, _xEvent* event) {
    auto& all = FilteredDisplays();
    auto it = std::find_if(all.begin(), all.end(), [&](const Filtered& f) { return f.dpy == dpy; });
    if (it == all.end()) {
        return False;
    }
    int type = *reinterpret_cast<const unsigned char*>(event) & 0x7f; // less the sent flag
    if (!it->convert[type](dpy, re, event)) {
        return False;
    }
    return it->driver->AdmitEvent(*re) ? True : False;
}

} // namespace

void X11Driver::FilterEvents() {
    Filtered f{dpy_, this, {}};
    for (int type : kFiltered) {
        f.convert[type] = XESetWireToEvent(dpy_, type, ReadEvent);
    }
    FilteredDisplays().push_back(f);
}

void X11Driver::UnfilterEvents() {
    auto& all = FilteredDisplays();
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const Filtered& f) { return f.dpy == dpy_; }),
        all.end());
}

bool X11Driver::IsXdnd(const XEvent& ev) const {
    if (ev.type != ClientMessage) {
        return false;
    }
    Atom t = ev.xclient.message_type;
    return t == a_.xdndEnter || t == a_.xdndPosition || t == a_.xdndLeave || t == a_.xdndDrop;
}

bool X11Driver::AdmitEvent(const XEvent& ev) {
    if (ev.type != ClientMessage) {
        return !ev.xany.send_event; // input from the server: the user's devices, XTEST
    }
    if (!IsXdnd(ev)) {
        return true;
    }
    if (xdndQueued_ >= kXdndQueued) {
        return false;
    }
    ++xdndQueued_;
    return true;
}

void X11Driver::EventTaken(const XEvent& ev) {
    if (IsXdnd(ev) && xdndQueued_ > 0) {
        --xdndQueued_;
    }
}

} // namespace win16::display::x11
