// Other programs' windows (found by WM_CLASS, asked of the X server), our ClientMessage
// protocol for WM_COMMAND between programs (a second copy's launch goes with it), and the
// selection that tells a second copy that the first one runs.
#include "display/x11/x11_driver.h"

#include <X11/Xatom.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace win16::display::x11 {

namespace {

std::string ClassOf(Display* dpy, Window w) {
    XClassHint ch{};
    std::string cls;
    if (XGetClassHint(dpy, w, &ch)) {
        if (ch.res_class) {
            cls = ch.res_class;
        }
        if (ch.res_name) {
            XFree(ch.res_name);
        }
        if (ch.res_class) {
            XFree(ch.res_class);
        }
    }
    return cls;
}

// Copies of the same program share one token; a different program (a test client) has
// its own.
std::string InstanceSelection() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    return "_ZELBRIM_INSTANCE_" + name;
}

} // namespace

Window X11Driver::FindByClass(Window w, const std::string& cls, int depth,
                              const std::function<bool(Window)>& accept) {
    Window rootRet = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &n)) {
        return 0;
    }
    Window found = 0;
    // Top of the stacking order first.
    for (unsigned int i = n; i-- > 0 && !found;) {
        Window c = children[i];
        if (Ours(c)) {
            continue;
        }
        std::string have = ClassOf(dpy_, c);
        if (!have.empty() && strcasecmp(have.c_str(), cls.c_str()) == 0) {
            found = !accept || accept(c) ? c : 0;
        } else if (depth > 0 && have.empty()) {
            // A window manager's frame: the client is inside.
            found = FindByClass(c, cls, depth - 1, accept);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

ForeignId X11Driver::FindForeign(const std::string& className) {
    if (dead_ || className.empty()) {
        return 0;
    }
    return FindByClass(root_, className, 2);
}

ForeignInfo X11Driver::QueryForeign(ForeignId id) {
    ForeignInfo info;
    Window w = static_cast<Window>(id);
    if (dead_ || !w) {
        return info;
    }
    XWindowAttributes wa{};
    if (!XGetWindowAttributes(dpy_, w, &wa)) {
        return info;
    }
    info.exists = true;
    info.visible = wa.map_state == IsViewable;
    info.enabled = true; // X has no disabled windows
    info.className = ClassOf(dpy_, w);
    return info;
}

bool X11Driver::ActivateForeign(ForeignId id) {
    Window w = static_cast<Window>(id);
    if (dead_ || !QueryForeign(id).exists) {
        return false;
    }
    if (haveWm_) {
        SendNetActive(w, 2);
    } else {
        XRaiseWindow(dpy_, w);
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    }
    XFlush(dpy_);
    return true;
}

bool X11Driver::PostForeign(ForeignId id, UINT msg, WPARAM wParam, DWORD lParam) {
    Window w = static_cast<Window>(id);
    if (dead_ || !QueryForeign(id).exists) {
        return false;
    }
    Window launchFrom = msg == kWmCommand ? HandOnLaunch(w) : 0;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy_;
    ev.xclient.window = w;
    ev.xclient.message_type = a_.message;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = msg;
    ev.xclient.data.l[1] = wParam;
    ev.xclient.data.l[2] = static_cast<long>(lParam);
    ev.xclient.data.l[3] = kProtocolMagic;
    ev.xclient.data.l[4] = static_cast<long>(launchFrom);
    Status ok = XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XFlush(dpy_);
    return ok != 0;
}

// Any client can own the selection. Only a running copy counts: its selection window
// names the class of its popup, and a window of that class names the selection window
// back as the one it takes our messages for.
bool X11Driver::AnotherInstance() {
    if (dead_) {
        return false;
    }
    Atom sel = XInternAtom(dpy_, InstanceSelection().c_str(), False);
    Window owner = XGetSelectionOwner(dpy_, sel);
    if (owner == None || owner == clipOwner_) {
        return false;
    }
    std::string cls;
    Atom type = None;
    int format = 0;
    bool named = ReadProperty(owner, a_.instanceClass, cls, type, format, 256, false) &&
                 type == a_.utf8 && format == 8 && !cls.empty() &&
                 cls.find('\0') == std::string::npos;
    auto namesOwner = [&](Window w) {
        std::string value;
        Atom t = None;
        int f = 0;
        if (!ReadProperty(w, a_.instance, value, t, f, sizeof(long), false) || t != XA_WINDOW ||
            f != 32 || value.size() != sizeof(long)) {
            return false;
        }
        long id = 0;
        std::memcpy(&id, value.data(), sizeof id);
        return static_cast<Window>(id) == owner;
    };
    if (Window copy = named ? FindByClass(root_, cls, 2, namesOwner) : 0) {
        // This copy ends without a window: standard error tells why, and which window it
        // took for the running copy.
        std::string process;
        if (auto pid = ReadValue32(copy, a_.netWmPid, XA_CARDINAL)) {
            process = ", process " + std::to_string(*pid);
        }
        std::fprintf(stderr, "%s: another copy is running (window 0x%lx%s); handing over to it\n",
                     program_invocation_short_name, static_cast<unsigned long>(copy),
                     process.c_str());
        handOn_ = true;
        return true;
    }
    std::fprintf(stderr,
                 "%s: the single-instance selection is held by window 0x%lx, which is not a "
                 "running copy of this program; starting all the same\n",
                 program_invocation_short_name, static_cast<unsigned long>(owner));
    return false;
}

void X11Driver::ClaimInstance(const std::string& className) {
    if (dead_) {
        return;
    }
    instanceClass_ = className;
    for (auto& [id, sf] : surfs_) {
        MarkInstanceWindow(sf);
    }
    Atom sel = XInternAtom(dpy_, InstanceSelection().c_str(), False);
    XChangeProperty(dpy_, clipOwner_, a_.instanceClass, a_.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(className.data()),
                    static_cast<int>(className.size()));
    Time t = ServerTime(clipOwner_, a_.ownMark);
    XSetSelectionOwner(dpy_, sel, clipOwner_, t);
    XFlush(dpy_);
}

// A window of the claimed class points at our selection window: a second copy takes that
// for the sign of a running copy.
void X11Driver::MarkInstanceWindow(Surf& sf) {
    if (instanceClass_.empty() || strcasecmp(sf.params.className.c_str(), instanceClass_.c_str())) {
        return;
    }
    long id = static_cast<long>(clipOwner_);
    XChangeProperty(dpy_, sf.win, a_.instance, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&id), 1);
}

} // namespace win16::display::x11
