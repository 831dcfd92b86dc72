// The X11 driver under a real X server (scripts/test starts Xvfb and openbox): a sink
// that records what the driver delivers, helpers that run X clients (xclip, xdotool and
// small clients of our own, forked) while the driver's loop keeps running.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "common/program_process.h"
#include "display/x11/x11_driver.h"
#include "gdi/surface.h"
#include "kernel/charset.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace x11test {

using namespace win16::display;
using win16::display::x11::X11Driver;

struct Recorder : EventSink {
    struct Button {
        SurfaceId s;
        int x, y;
        win16::display::MouseButton b;
        bool down;
    };
    struct KeyEv {
        SurfaceId s;
        UINT vk;
        bool down;
        std::string chars;
        InputState st;
    };
    struct Drop {
        SurfaceId s;
        int x, y;
        std::vector<std::string> paths;
    };
    struct Message {
        SurfaceId s;
        UINT msg;
        WPARAM w;
        DWORD l;
    };
    std::vector<Button> buttons;
    std::vector<KeyEv> keys;
    std::vector<std::pair<SurfaceId, ScreenRect>> moved, exposed;
    std::vector<std::pair<SurfaceId, bool>> visibility;
    std::vector<SurfaceId> closes;
    std::vector<std::pair<SurfaceId, ForeignId>> focus;
    std::vector<ClipboardText> clips;
    std::vector<std::chrono::steady_clock::time_point> clipTimes;
    std::vector<Drop> drops;
    std::vector<Message> messages;
    int moves = 0, wheels = 0, endSessions = 0;

    void MouseButton(SurfaceId s, int x, int y, win16::display::MouseButton b, bool down,
                     InputState) override {
        buttons.push_back({s, x, y, b, down});
    }
    void MouseMove(SurfaceId, int, int, InputState) override { ++moves; }
    void MouseWheel(SurfaceId, int, int, int, InputState) override { ++wheels; }
    void Key(SurfaceId s, UINT vk, bool down, const std::string& chars, InputState st) override {
        keys.push_back({s, vk, down, chars, st});
    }
    void SurfaceMoved(SurfaceId s, ScreenRect r) override { moved.push_back({s, r}); }
    void SurfaceVisibility(SurfaceId s, bool v) override { visibility.push_back({s, v}); }
    void SurfaceExposed(SurfaceId s, ScreenRect r) override { exposed.push_back({s, r}); }
    void CloseRequested(SurfaceId s) override { closes.push_back(s); }
    void FocusChanged(SurfaceId s, ForeignId f) override { focus.push_back({s, f}); }
    void ClipboardChanged(const ClipboardText& c) override {
        clips.push_back(c);
        clipTimes.push_back(std::chrono::steady_clock::now());
    }
    void FilesDropped(SurfaceId s, int x, int y, const std::vector<std::string>& p) override {
        drops.push_back({s, x, y, p});
    }
    void ForeignMessage(SurfaceId s, UINT m, WPARAM w, DWORD l) override {
        messages.push_back({s, m, w, l});
    }
    void EndSession() override { ++endSessions; }
};

// Skips the test when no X server is there (the suite runs under scripts/test).
#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        if (!std::getenv("DISPLAY")) {                                                             \
            GTEST_SKIP() << "no DISPLAY";                                                          \
        }                                                                                          \
    } while (0)

// Ends whatever an earlier test left on the clipboard: the driver reads what it finds
// there at its start, and each test counts only what it copies itself. Returns the
// connection used, for the caller to close.
inline Display* ClearClipboardOpen() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy) {
        XSetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False), None, CurrentTime);
        XSync(dpy, False);
    }
    return dpy;
}

inline void ClearClipboard() {
    if (Display* dpy = ClearClipboardOpen()) {
        XCloseDisplay(dpy);
    }
}

inline std::unique_ptr<X11Driver> OpenDriver(Recorder& rec) {
    // Closed only once the driver is connected: a server that loses its last client
    // resets, and would refuse the driver meanwhile.
    Display* clearing = ClearClipboardOpen();
    std::string why;
    auto d = win16::display::x11::Open(&why);
    if (clearing) {
        XCloseDisplay(clearing);
    }
    if (!d) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    auto* x = static_cast<X11Driver*>(d.release());
    x->SetSink(&rec);
    return std::unique_ptr<X11Driver>(x);
}

// Runs the loop until `done` holds or `ms` pass; returns whether it holds. The deadline
// is generous: a loaded machine can take seconds for what an idle one does at once.
inline bool PumpUntil(X11Driver& d, const std::function<bool()>& done, int ms = 20000) {
    DWORD until = d.Now() + static_cast<DWORD>(ms);
    while (!done()) {
        if (static_cast<int32_t>(until - d.Now()) <= 0) {
            return done();
        }
        d.Wait(d.Now() + 20);
    }
    return true;
}

// The same for what lies in other processes alone (a real program under test).
using programtest::WaitUntil;

inline void PumpFor(X11Driver& d, int ms) {
    PumpUntil(
        d, [] { return false; }, ms);
}

struct Proc {
    pid_t pid = -1;
    int out = -1; // its standard output, non-blocking
    int in = -1;  // its standard input
};

// Starts /bin/sh -c `cmd` with pipes to its standard input and output.
inline Proc Spawn(const std::string& cmd) {
    int o[2], i[2];
    if (pipe(o) != 0 || pipe(i) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
            signal(sig, SIG_DFL);
        }
        dup2(i[0], 0);
        dup2(o[1], 1);
        // xclip stays behind as the owner: it must not hold the test runner's output open.
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(devnull);
        close(i[0]);
        close(i[1]);
        close(o[0]);
        close(o[1]);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(i[0]);
    close(o[1]);
    fcntl(o[0], F_SETFL, O_NONBLOCK);
    return {pid, o[0], i[1]};
}

// Runs `cmd` to its end while the driver keeps serving; returns its standard output.
inline std::string RunPumping(X11Driver& d, const std::string& cmd, const std::string& input = {},
                              int* status = nullptr, int ms = 20000) {
    Proc p = Spawn(cmd);
    if (!input.empty()) {
        size_t off = 0;
        while (off < input.size()) {
            ssize_t n = write(p.in, input.data() + off, input.size() - off);
            if (n <= 0) {
                break;
            }
            off += static_cast<size_t>(n);
        }
    }
    close(p.in);
    std::string out;
    int st = -1;
    DWORD until = d.Now() + static_cast<DWORD>(ms);
    for (;;) {
        char buf[65536];
        ssize_t n;
        while ((n = read(p.out, buf, sizeof buf)) > 0) {
            out.append(buf, static_cast<size_t>(n));
        }
        pid_t r = waitpid(p.pid, &st, WNOHANG);
        if (r == p.pid) {
            while ((n = read(p.out, buf, sizeof buf)) > 0) {
                out.append(buf, static_cast<size_t>(n));
            }
            break;
        }
        if (static_cast<int32_t>(until - d.Now()) <= 0) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &st, 0);
            ADD_FAILURE() << "timed out: " << cmd;
            break;
        }
        d.Wait(d.Now() + 2);
    }
    close(p.out);
    if (status) {
        *status = st;
    }
    return out;
}

// WM_COMMAND `id` to `window` in our own protocol, as another program of the family sends it.
inline XEvent ZelbrimCommand(Display* dpy, Window window, long id) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "_ZELBRIM_MESSAGE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = win16::display::x11::kWmCommand;
    ev.xclient.data.l[1] = id;
    ev.xclient.data.l[3] = win16::display::x11::kProtocolMagic;
    return ev;
}

// A test client's answer to a selection request: the property it filled, or None.
inline void AnswerSelection(Display* dpy, const XSelectionRequestEvent& rq, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = rq.requestor;
    reply.xselection.selection = rq.selection;
    reply.xselection.target = rq.target;
    reply.xselection.time = rq.time;
    reply.xselection.property = property;
    XSendEvent(dpy, rq.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

// The atoms an owner of a text answers with, interned once per client.
struct OwnerAtoms {
    Atom targets, utf8, string, hint, atom;
    explicit OwnerAtoms(Display* dpy)
        : targets(XInternAtom(dpy, "TARGETS", False)), utf8(XInternAtom(dpy, "UTF8_STRING", False)),
          string(XInternAtom(dpy, "STRING", False)),
          hint(XInternAtom(dpy, "x-kde-passwordManagerHint", False)),
          atom(XInternAtom(dpy, "ATOM", False)) {}
};

// Answers one request for the clipboard as an owner holding `text` does: TARGETS,
// UTF8_STRING, STRING and, when given, the password manager's hint. Returns whether the
// text itself was handed over.
inline bool AnswerTextRequest(Display* dpy, const OwnerAtoms& a, const XSelectionRequestEvent& rq,
                              const std::string& text, const char* hint = nullptr) {
    Atom targets = a.targets, utf8 = a.utf8, string = a.string, hintAtom = a.hint;
    Atom atomType = a.atom;
    Atom given = rq.property == None ? rq.target : rq.property;
    bool isText = rq.target == utf8 || rq.target == string;
    if (rq.target == targets) {
        Atom list[4] = {targets, utf8, string, hintAtom};
        XChangeProperty(dpy, rq.requestor, given, atomType, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list), hint ? 4 : 3);
    } else if (isText || (rq.target == hintAtom && hint)) {
        std::string bytes = isText ? text : std::string(hint);
        XChangeProperty(dpy, rq.requestor, given, isText ? rq.target : utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    } else {
        given = None;
    }
    AnswerSelection(dpy, rq, given);
    return isText;
}

// Another program's copy: owns CLIPBOARD with `text` until another owner takes it,
// answering as AnswerTextRequest does; or, with `answer` false, answering nothing at all.
// When `tell` is a descriptor it writes 'o' there once it owns the clipboard and 'r' each
// time it has handed its text over.
inline int ServeClipboard(Display* dpy, const std::string& text, int tell,
                          const char* hint = nullptr, bool answer = true) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    OwnerAtoms atoms(dpy);
    XSetSelectionOwner(dpy, clip, w, CurrentTime);
    XSync(dpy, False);
    if (XGetSelectionOwner(dpy, clip) != w) {
        return 1;
    }
    signal(SIGPIPE, SIG_IGN); // the test may stop listening before this copy ends
    auto say = [tell](char c) { return tell < 0 || write(tell, &c, 1) == 1; };
    say('o');
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == SelectionClear) {
            return 0;
        }
        if (ev.type != SelectionRequest || !answer) {
            continue;
        }
        if (AnswerTextRequest(dpy, atoms, ev.xselectionrequest, text, hint)) {
            // The server has the text before the test hears of it: a copy ended right after
            // its answer (its connection closed with a large request half read) would
            // otherwise take the answer with it.
            XSync(dpy, False);
            say('r');
        }
    }
}

// Runs `fn` in a forked child with its own display connection; returns the child.
inline pid_t ForkClient(const std::function<int(Display*)>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
            signal(sig, SIG_DFL); // the driver's handlers came with the fork
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that crashed
        Display* dpy = XOpenDisplay(nullptr);
        int rc = dpy ? fn(dpy) : 99;
        _exit(rc);
    }
    return pid;
}

inline int WaitChild(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Compares the texts that arrived with those copied. Returns what is wrong, empty when
// they are the same; `onlyLost` tells that nothing arrived wrong, twice or out of order
// and only some were lost.
inline std::string CompareArrivals(const std::vector<std::string>& got,
                                   const std::vector<std::string>& want, bool& onlyLost) {
    onlyLost = true;
    if (got == want) {
        return {};
    }
    std::string report = "got " + std::to_string(got.size()) + " of " + std::to_string(want.size());
    size_t w = 0;
    for (const std::string& g : got) {
        while (w < want.size() && want[w] != g) {
            report += "; lost " + want[w];
            ++w;
        }
        if (w == want.size()) {
            report += "; WRONG " + g;
            onlyLost = false;
        } else {
            ++w;
        }
    }
    return report;
}

inline std::string TempFile(const std::string& content) {
    char name[] = "/tmp/zelbrim-x11-XXXXXX";
    int fd = mkstemp(name);
    size_t off = 0;
    while (off < content.size()) {
        ssize_t n = write(fd, content.data() + off, content.size() - off);
        if (n <= 0) {
            break;
        }
        off += static_cast<size_t>(n);
    }
    close(fd);
    return name;
}

// Runs a shell command to its end (the driver does not run meanwhile); its standard output.
using programtest::Shell;

inline std::string Hex(Window w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(w));
    return buf;
}

// The source side of XDND v5, dropping `uris` at (x, y) on `target`; with `typeList`, it
// offers more types than the first message holds, so it names them all in its XdndTypeList.
// Exit status: 0 dropped and accepted, 2 refused, 3 finished without success, 4 timeout.
inline int DragUris(Display* dpy, Window target, int x, int y, const std::string& uris,
                    bool typeList = false) {
    alarm(5);
    Window src = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [&](const char* n) { return XInternAtom(dpy, n, False); };
    Atom sel = atom("XdndSelection"), uriList = atom("text/uri-list");
    XSetSelectionOwner(dpy, sel, src, CurrentTime);
    if (typeList) {
        Atom types[] = {atom("text/plain"), atom("UTF8_STRING"), atom("text/x-moz-url"), uriList};
        XChangeProperty(dpy, src, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(types), 4);
    }
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = atom(type);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(src);
        ev.xclient.data.l[1] = l1;
        ev.xclient.data.l[2] = l2;
        ev.xclient.data.l[3] = l3;
        ev.xclient.data.l[4] = l4;
        XSendEvent(dpy, target, False, NoEventMask, &ev);
        XFlush(dpy);
    };
    if (typeList) {
        send("XdndEnter", (5L << 24) | 1, 0, 0, 0);
    } else {
        send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
    }
    send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(atom("XdndActionCopy")));
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndStatus")) {
            if (!(ev.xclient.data.l[1] & 1)) {
                send("XdndLeave", 0, 0, 0, 0);
                return 2;
            }
            send("XdndDrop", 0, CurrentTime, 0, 0);
        } else if (ev.type == SelectionRequest) {
            XSelectionRequestEvent& rq = ev.xselectionrequest;
            Atom given = None;
            if (rq.target == uriList) {
                XChangeProperty(dpy, rq.requestor, rq.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris.data()),
                                static_cast<int>(uris.size()));
                given = rq.property;
            }
            AnswerSelection(dpy, rq, given);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == atom("XdndFinished")) {
            return (ev.xclient.data.l[1] & 1) ? 0 : 3;
        }
    }
}

} // namespace x11test
