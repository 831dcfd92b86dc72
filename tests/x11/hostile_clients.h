// Hostile X clients of our own, run forked beside the driver or the real program: each
// does to the desktop what a careless or malicious program may do.
#pragma once

#include "x11/x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <random>
#include <string>
#include <vector>

namespace x11test {

// How a client that holds the single-instance selection looks like a running copy.
enum class Squat {
    Bare,          // it only owns the selection
    NamesClass,    // its window names a class, as a running copy's does
    WindowOfClass, // and a second window of its own carries that class
    PosesAsCopy,   // and that window names the first one back: all that a running copy shows
};

// Owns the single-instance selection of a program named `program`, looking like a running
// copy of the class `className` as far as `how` says; writes the id of its window of the
// class (or 0) to `tell` when that is not -1. Runs until killed.
inline int SquatInstance(Display* dpy, const std::string& program, const char* className, Squat how,
                         int tell = -1) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Window popup = 0;
    if (how != Squat::Bare) {
        XChangeProperty(dpy, w, XInternAtom(dpy, "_ZELBRIM_INSTANCE_CLASS", False),
                        XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(className),
                        static_cast<int>(strlen(className)));
    }
    if (how == Squat::WindowOfClass || how == Squat::PosesAsCopy) {
        popup = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        std::string name = "zelbrim", cls = className;
        XClassHint ch{name.data(), cls.data()};
        XSetClassHint(dpy, popup, &ch);
    }
    if (how == Squat::PosesAsCopy) {
        long id = static_cast<long>(w);
        XChangeProperty(dpy, popup, XInternAtom(dpy, "_ZELBRIM_INSTANCE", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    }
    XSetSelectionOwner(dpy, XInternAtom(dpy, ("_ZELBRIM_INSTANCE_" + program).c_str(), False), w,
                       CurrentTime);
    XSync(dpy, False);
    if (tell >= 0) {
        std::string id = std::to_string(popup) + "\n";
        [[maybe_unused]] ssize_t n = write(tell, id.data(), id.size());
    }
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }
}

// Asks for our large text from `windows` windows, `perWindow` times each, and once as a
// MULTIPLE of `pairs` pairs, and never takes a piece: writes to `tell` the most transfers
// in pieces (INCR) that one window was given, how many were given in all, and how many
// pairs of the MULTIPLE were served; then waits to be killed.
inline int HoardIncr(Display* dpy, int windows, int perWindow, int pairs, int tell) {
    alarm(60);
    auto atom = [&](const std::string& n) { return XInternAtom(dpy, n.c_str(), False); };
    Atom clip = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING"), incr = atom("INCR");
    Window root = DefaultRootWindow(dpy);
    std::vector<Window> ws;
    for (int i = 0; i < windows; ++i) {
        ws.push_back(XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0));
        for (int k = 0; k < perWindow; ++k) {
            XConvertSelection(dpy, clip, utf8, atom("_HOARD_" + std::to_string(k)), ws.back(),
                              CurrentTime);
        }
    }
    Window multi = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    std::vector<long> list;
    for (int i = 0; i < pairs; ++i) {
        list.push_back(static_cast<long>(utf8));
        list.push_back(static_cast<long>(atom("_HOARD_PAIR_" + std::to_string(i))));
    }
    Atom pairsProp = atom("_HOARD_PAIRS");
    XChangeProperty(dpy, multi, pairsProp, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    XConvertSelection(dpy, clip, atom("MULTIPLE"), pairsProp, multi, CurrentTime);
    XFlush(dpy);
    auto typeOf = [&](Window w, Atom prop) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, w, prop, 0, 0, False, AnyPropertyType, &type, &format, &n, &after,
                           &data);
        if (data) {
            XFree(data);
        }
        return type;
    };
    std::map<Window, int> given;
    int inAll = 0, served = 0;
    for (int left = windows * perWindow + 1; left > 0;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != SelectionNotify) {
            continue;
        }
        --left;
        XSelectionEvent& se = ev.xselection;
        if (se.property == None) {
            continue;
        }
        if (se.requestor == multi) {
            for (int i = 0; i < pairs; ++i) {
                Atom p = atom("_HOARD_PAIR_" + std::to_string(i));
                served += typeOf(multi, p) != None;
            }
        } else if (typeOf(se.requestor, se.property) == incr) {
            ++given[se.requestor];
            ++inAll;
        }
    }
    int most = 0;
    for (auto& [w, n] : given) {
        most = std::max(most, n);
    }
    std::string report =
        std::to_string(most) + " " + std::to_string(inAll) + " " + std::to_string(served) + "\n";
    [[maybe_unused]] ssize_t n = write(tell, report.data(), report.size());
    for (;;) {
        pause();
    }
}

// Sends `target` key and button events of its own (XSendEvent), as `xdotool key --window`
// does: each chord of `keys` ("Down", "alt+d") pressed and released with its modifiers,
// then a click (`clicks` presses and releases of the left button) at each point of
// `points`, in the window's coordinates.
inline void SendInput(Display* dpy, Window target, const std::vector<std::string>& keys,
                      const std::vector<std::pair<int, int>>& points = {}, int clicks = 1) {
    Window root = DefaultRootWindow(dpy), child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(dpy, target, root, 0, 0, &rootX, &rootY, &child);
    auto send = [&](XEvent& ev) { XSendEvent(dpy, target, False, NoEventMask, &ev); };
    auto key = [&](KeySym sym, bool down, unsigned int state) {
        XEvent ev{};
        XKeyEvent& k = ev.xkey;
        k.type = down ? KeyPress : KeyRelease;
        k.window = target;
        k.root = root;
        k.time = CurrentTime;
        k.x = k.y = 1;
        k.x_root = rootX + 1;
        k.y_root = rootY + 1;
        k.state = state;
        k.keycode = XKeysymToKeycode(dpy, sym);
        k.same_screen = True;
        send(ev);
    };
    for (const std::string& chord : keys) {
        std::vector<std::pair<KeySym, unsigned int>> held; // each key, with the state it adds
        size_t from = 0;
        for (size_t plus; (plus = chord.find('+', from)) != std::string::npos; from = plus + 1) {
            std::string mod = chord.substr(from, plus - from);
            held.push_back(mod == "alt"    ? std::make_pair(KeySym(XK_Alt_L), Mod1Mask)
                           : mod == "ctrl" ? std::make_pair(KeySym(XK_Control_L), ControlMask)
                                           : std::make_pair(KeySym(XK_Shift_L), ShiftMask));
        }
        held.push_back({XStringToKeysym(chord.substr(from).c_str()), 0});
        unsigned int state = 0;
        for (auto& [sym, mask] : held) {
            key(sym, true, state);
            state |= mask;
        }
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            state &= ~it->second;
            key(it->first, false, state);
        }
    }
    for (auto [x, y] : points) {
        for (int i = 0; i < clicks; ++i) {
            for (bool down : {true, false}) {
                XEvent ev{};
                XButtonEvent& b = ev.xbutton;
                b.type = down ? ButtonPress : ButtonRelease;
                b.window = target;
                b.root = root;
                b.time = CurrentTime;
                b.x = x;
                b.y = y;
                b.x_root = rootX + x;
                b.y_root = rootY + y;
                b.state = down ? 0 : Button1Mask;
                b.button = Button1;
                b.same_screen = True;
                send(ev);
            }
        }
    }
    XSync(dpy, False);
}

// Sends `target` `count` drag-and-drop messages of random kinds and contents.
inline void XdndStorm(Display* dpy, Window target, long count) {
    const char* kinds[] = {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
    Atom types[4];
    for (int i = 0; i < 4; ++i) {
        types[i] = XInternAtom(dpy, kinds[i], False);
    }
    std::mt19937 random(20270101);
    for (long i = 0; i < count; ++i) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = types[random() % 4];
        ev.xclient.format = 32;
        for (long& l : ev.xclient.data.l) {
            l = static_cast<long>(random());
        }
        XSendEvent(dpy, target, False, NoEventMask, &ev);
    }
    XSync(dpy, False);
}

// Asks for the clipboard's text from `requests` windows at once and takes every transfer
// in pieces to its end; then asks again from `retries` of the windows that were refused.
// Writes to `tell`, for each round: how many got all of the text, the bytes of the
// shortest of those, how many were refused, the milliseconds of the slowest refusal, how
// many got neither within `idleMs` of the last sign of progress, and the milliseconds the
// round took. Then waits to be killed.
inline int ReadInParallel(Display* dpy, int requests, int retries, int idleMs, int tell) {
    auto atom = [&](const char* n) { return XInternAtom(dpy, n, False); };
    Atom clip = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING"), incr = atom("INCR");
    Atom prop = atom("_PARALLEL");
    using Clock = std::chrono::steady_clock;
    struct Reader {
        Window w = 0;
        Clock::time_point asked;
        bool incr = false, done = false, refused = false;
        size_t bytes = 0;
    };
    std::vector<Reader> readers(static_cast<size_t>(requests));
    for (Reader& r : readers) {
        r.w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy, r.w, PropertyChangeMask);
    }
    auto read = [&](Window w, bool remove, Atom& type) {
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, w, prop, 0, 1L << 24, remove, AnyPropertyType, &type, &format, &n,
                           &after, &data);
        if (data) {
            XFree(data);
        }
        return static_cast<size_t>(n);
    };
    auto round = [&](std::vector<Reader*> asking) {
        Clock::time_point start = Clock::now();
        for (Reader* r : asking) {
            *r = Reader{r->w, Clock::now()};
            XConvertSelection(dpy, clip, utf8, prop, r->w, CurrentTime);
        }
        XFlush(dpy);
        auto find = [&](Window w) -> Reader* {
            for (Reader* r : asking) {
                if (r->w == w) {
                    return r;
                }
            }
            return nullptr;
        };
        size_t open = asking.size();
        double slowestRefusal = 0;
        Clock::time_point lastProgress = Clock::now();
        while (open > 0 && Clock::now() - lastProgress < std::chrono::milliseconds(idleMs)) {
            if (!XPending(dpy)) {
                pollfd p{ConnectionNumber(dpy), POLLIN, 0};
                poll(&p, 1, 100);
                continue;
            }
            XEvent ev;
            XNextEvent(dpy, &ev);
            Reader* r = find(ev.xany.window);
            if (ev.type == SelectionNotify) {
                r = find(ev.xselection.requestor);
            }
            if (!r || r->done || r->refused) {
                continue;
            }
            Atom type = None;
            if (ev.type == SelectionNotify && ev.xselection.property == None) {
                r->refused = true;
                --open;
                slowestRefusal = std::max(
                    slowestRefusal,
                    std::chrono::duration<double, std::milli>(Clock::now() - r->asked).count());
            } else if (ev.type == SelectionNotify) {
                size_t n = read(r->w, true, type);
                r->incr = type == incr;
                r->bytes = r->incr ? 0 : n;
                r->done = !r->incr;
                open -= r->done;
            } else if (ev.type == PropertyNotify && r->incr && ev.xproperty.atom == prop &&
                       ev.xproperty.state == PropertyNewValue) {
                size_t n = read(r->w, true, type);
                r->bytes += n;
                r->done = n == 0;
                open -= r->done;
            } else {
                continue;
            }
            lastProgress = Clock::now();
        }
        size_t whole = 0, shortest = SIZE_MAX, refused = 0;
        for (Reader* r : asking) {
            whole += r->done;
            refused += r->refused;
            if (r->done) {
                shortest = std::min(shortest, r->bytes);
            }
        }
        char line[160];
        std::snprintf(line, sizeof line, "%zu %zu %zu %.0f %zu %.0f\n", whole, whole ? shortest : 0,
                      refused, slowestRefusal, open,
                      std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        [[maybe_unused]] ssize_t n = write(tell, line, strlen(line));
    };
    std::vector<Reader*> all;
    for (Reader& r : readers) {
        all.push_back(&r);
    }
    round(all);
    std::vector<Reader*> again;
    for (Reader& r : readers) {
        if (r.refused && static_cast<int>(again.size()) < retries) {
            again.push_back(&r);
        }
    }
    round(again);
    for (;;) {
        pause();
    }
}

} // namespace x11test
