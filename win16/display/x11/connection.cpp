// The connection to the X server, the event loop, the clock, the screen and the signals
// that end the session.
#include "display/x11/x11_driver.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xfixes.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace win16::display::x11 {

namespace {

// The self-pipe: the signal handlers only write a byte, the loop reads it.
int gSignalPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;

// Runs between any two instructions of the program, so it keeps to a flag and write(), which are
// allowed in a signal handler. The flag is set before the byte is written: whoever the byte wakes
// finds the flag already up. errno is put back because write() may change it under code that is
// about to read it, such as the check after poll() in Wait.
void OnSignal(int) {
    int saved = errno;
    gSignalled = 1;
    if (gSignalPipe[1] >= 0) {
        char c = 1;
        // The result may be ignored: if the pipe is full, the bytes in it already wake the loop,
        // and the flag carries the request.
        [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &c, 1);
    }
    errno = saved;
}

// The pipe belongs to the process and is made once; a later driver uses it again. If it cannot be
// made, no handler is installed and the signals keep the effect they had.
void InstallSignals() {
    if (gSignalPipe[0] < 0) {
        // Both ends must not block: CheckSignals reads until the pipe is empty, and the handler
        // must not hang on a full one. O_CLOEXEC keeps the pipe out of programs started with exec.
        if (pipe2(gSignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
            gSignalPipe[0] = gSignalPipe[1] = -1;
            return;
        }
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Restarts interrupted reads and writes. poll() is not restarted on Linux, so Wait has to
    // accept EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(sig, &sa, nullptr);
    }
    // A write to a display that went away must fail, so that Xlib reports the loss and the
    // session ends with the stack saved; SIGPIPE would end the program on the spot.
    signal(SIGPIPE, SIG_IGN);
}

// Errors on windows of other programs (gone meanwhile) are expected; Xlib's default
// handler would end the process.
int OnXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. A failed request therefore shows itself only in the result of the
    // call that needed a reply.
    return 0;
}

// When this returns, Xlib goes on to the exit handler set for the display, which is OnIoExit here.
int OnIoError(Display*) {
    return 0;
}

// Returning, where the default would end the process, lets the Xlib call that failed come back to
// its caller. Code that goes on after an Xlib call must therefore look at dead_.
void OnIoExit(Display*, void* self) {
    static_cast<X11Driver*>(self)->ConnectionLost();
}

// Gives 0 for an event whose time is not read here, and DrainEvents then keeps the last known
// time. 0 is also CurrentTime, which must not overwrite a real timestamp.
Time EventTime(const XEvent& ev) {
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
        return ev.xkey.time;
    case ButtonPress:
    case ButtonRelease:
        return ev.xbutton.time;
    case MotionNotify:
        return ev.xmotion.time;
    case EnterNotify:
    case LeaveNotify:
        return ev.xcrossing.time;
    case PropertyNotify:
        return ev.xproperty.time;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<Driver> Open(std::string* error, const std::string& launchId) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        if (error) {
            const char* name = std::getenv("DISPLAY");
            *error = std::string("cannot open the X display ") +
                     (name && *name ? std::string("\"") + name + "\"" : "(DISPLAY is not set)");
        }
        return nullptr;
    }
    int ev = 0, err = 0;
    if (!XFixesQueryExtension(dpy, &ev, &err)) {
        if (error) {
            *error = "the X server lacks the XFIXES extension";
        }
        XCloseDisplay(dpy);
        return nullptr;
    }
    return std::make_unique<X11Driver>(dpy, launchId);
}

X11Driver::X11Driver(Display* dpy, const std::string& launchId) : dpy_(dpy) {
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(dpy_, OnIoExit, this);
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    InternAtoms();
    FilterEvents();
    ReadScreen();
    WatchMonitors();

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        hostname_ = host;
    }

    int err = 0;
    XFixesQueryExtension(dpy_, &xfixesEvent_, &err);
    int major = 0, minor = 0;
    XFixesQueryVersion(dpy_, &major, &minor);

    clipOwner_ = NewHiddenWindow();
    markWin_ = NewHiddenWindow();
    for (int s = 0; s < kFetchSlots; ++s) {
        NewSlotWindows(s);
    }
    XFixesSelectSelectionInput(dpy_, markWin_, a_.clipboard,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // XFixes tells only of changes: what is on the clipboard already is read now, as if
    // its owner had just taken it, so the program finds it at its start.
    if (Window owner = XGetSelectionOwner(dpy_, a_.clipboard); owner != None) {
        currentOwner_ = owner;
        StartFetch(owner, CurrentTime);
    }
    // StructureNotify: a monitor set up by hand changes only the root's configuration.
    XSelectInput(dpy_, root_, PropertyChangeMask | StructureNotifyMask);

    long maxReq = XExtendedMaxRequestSize(dpy_);
    if (maxReq == 0) {
        maxReq = XMaxRequestSize(dpy_);
    }
    chunk_ = static_cast<size_t>(maxReq) * 4 - 1024;
    if (chunk_ > 256 * 1024) {
        chunk_ = 256 * 1024;
    }

    hasShm_ = XShmQueryExtension(dpy_) && visual_->c_class == TrueColor && depth_ >= 24;

    haveWm_ = WindowManagerPresent();
    lastForeignActive_ = ActiveForeign();

    OpenInputMethod();
    InstallSignals();
    BeginLaunch(launchId, false);
    XFlush(dpy_);
}

// A window never mapped, off the screen, that hears of changes to its properties.
Window X11Driver::NewHiddenWindow() {
    XSetWindowAttributes wa{};
    // ServerTime waits for a PropertyNotify on the window it is given, so that window must select
    // this mask. An InputOnly window must have depth 0 and no border, hence the 0 and
    // CopyFromParent in the call.
    wa.event_mask = PropertyChangeMask;
    return XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                         CWEventMask, &wa);
}

X11Driver::~X11Driver() {
    EndLaunch();
    if (!dead_) {
        while (!surfs_.empty()) {
            DestroySurface(surfs_.begin()->first);
        }
        if (xim_) {
            XCloseIM(xim_);
        }
        XCloseDisplay(dpy_);
    }
    UnfilterEvents();
}

// Runs inside the Xlib call that failed, so it only notes the loss. Poll tells the program later,
// outside Xlib. Nothing here sets dead_ back.
void X11Driver::ConnectionLost() {
    dead_ = true;
}

// A slot has two windows and either one identifies it; -1 means the window belongs to no slot.
// Dispatch uses this to tell clipboard reads from drag and drop.
int X11Driver::SlotOf(Window w) const {
    for (int i = 0; i < kFetchSlots; ++i) {
        if (slotWin_[i] == w || slotMarkWin_[i] == w) {
            return i;
        }
    }
    return -1;
}

// Call it only to deliver something: each call raises delivered_, and Wait returns when that count
// has changed, even if the event went to the null sink.
EventSink& X11Driver::Sink() {
    static NullSink none;
    ++delivered_;
    return sink_ ? *sink_ : none;
}

void X11Driver::InternAtoms() {
    std::vector<std::string> names = {"CLIPBOARD",
                                      "TARGETS",
                                      "TIMESTAMP",
                                      "MULTIPLE",
                                      "ATOM_PAIR",
                                      "INTEGER",
                                      "ATOM",
                                      "UTF8_STRING",
                                      "STRING",
                                      "TEXT",
                                      "text/plain",
                                      "text/plain;charset=utf-8",
                                      "INCR",
                                      "x-kde-passwordManagerHint",
                                      "WM_PROTOCOLS",
                                      "WM_DELETE_WINDOW",
                                      "WM_TAKE_FOCUS",
                                      "WM_STATE",
                                      "_NET_WM_NAME",
                                      "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_DIALOG",
                                      "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_ABOVE",
                                      "_NET_WM_STATE_BELOW",
                                      "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER",
                                      "_NET_WM_DESKTOP",
                                      "_NET_CURRENT_DESKTOP",
                                      "_NET_ACTIVE_WINDOW",
                                      "_NET_SUPPORTING_WM_CHECK",
                                      "_NET_WM_PID",
                                      "_MOTIF_WM_HINTS",
                                      "XdndAware",
                                      "XdndEnter",
                                      "XdndPosition",
                                      "XdndStatus",
                                      "XdndLeave",
                                      "XdndDrop",
                                      "XdndFinished",
                                      "XdndSelection",
                                      "XdndTypeList",
                                      "XdndActionCopy",
                                      "text/uri-list",
                                      "_ZELBRIM_DROP",
                                      "_ZELBRIM_MESSAGE",
                                      "_ZELBRIM_INSTANCE",
                                      "_ZELBRIM_INSTANCE_CLASS",
                                      "_ZELBRIM_OWN_MARK",
                                      "_ZELBRIM_GRAB_MARK",
                                      "_NET_STARTUP_INFO_BEGIN",
                                      "_NET_STARTUP_INFO",
                                      "_NET_STARTUP_ID",
                                      "_ZELBRIM_LAUNCH_BEGIN",
                                      "_ZELBRIM_LAUNCH"};
    size_t fixed = names.size();
    for (int i = 0; i < kFetchSlots; ++i) {
        for (const char* k : {"T", "D", "H", "M0", "M1"}) {
            names.push_back("_ZELBRIM_CLIP" + std::to_string(i) + "_" + k);
        }
    }
    std::vector<char*> ptrs;
    for (auto& n : names) {
        ptrs.push_back(n.data());
    }
    std::vector<Atom> got(names.size());
    XInternAtoms(dpy_, ptrs.data(), static_cast<int>(ptrs.size()), False, got.data());
    Atom* fixedOut[] = {&a_.clipboard,
                        &a_.targets,
                        &a_.timestamp,
                        &a_.multiple,
                        &a_.atomPair,
                        &a_.integer,
                        &a_.atom,
                        &a_.utf8,
                        &a_.string,
                        &a_.text,
                        &a_.textPlain,
                        &a_.textPlainUtf8,
                        &a_.incr,
                        &a_.passwordHint,
                        &a_.wmProtocols,
                        &a_.wmDelete,
                        &a_.wmTakeFocus,
                        &a_.wmState,
                        &a_.netWmName,
                        &a_.netWmWindowType,
                        &a_.typeNormal,
                        &a_.typeDialog,
                        &a_.typePopupMenu,
                        &a_.netWmState,
                        &a_.stateAbove,
                        &a_.stateBelow,
                        &a_.stateHidden,
                        &a_.stateSkipTaskbar,
                        &a_.stateSkipPager,
                        &a_.netWmDesktop,
                        &a_.netCurrentDesktop,
                        &a_.netActiveWindow,
                        &a_.netSupportingWmCheck,
                        &a_.netWmPid,
                        &a_.motifHints,
                        &a_.xdndAware,
                        &a_.xdndEnter,
                        &a_.xdndPosition,
                        &a_.xdndStatus,
                        &a_.xdndLeave,
                        &a_.xdndDrop,
                        &a_.xdndFinished,
                        &a_.xdndSelection,
                        &a_.xdndTypeList,
                        &a_.xdndActionCopy,
                        &a_.uriList,
                        &a_.dropProperty,
                        &a_.message,
                        &a_.instance,
                        &a_.instanceClass,
                        &a_.ownMark,
                        &a_.grabMark,
                        &a_.startupInfoBegin,
                        &a_.startupInfo,
                        &a_.startupId,
                        &a_.launchBegin,
                        &a_.launch};
    static_assert(sizeof fixedOut / sizeof fixedOut[0] == 57);
    for (size_t i = 0; i < fixed; ++i) {
        *fixedOut[i] = got[i];
    }
    size_t k = fixed;
    for (int i = 0; i < kFetchSlots; ++i) {
        a_.slotTargets[i] = got[k++];
        a_.slotData[i] = got[k++];
        a_.slotHint[i] = got[k++];
        a_.slotMark0[i] = got[k++];
        a_.slotMark1[i] = got[k++];
    }
}

// The resolution is 96 unless the resources hold a usable Xft.dpi. Xlib keeps the resource string
// from when the display was opened, so a later change is not seen.
void X11Driver::ReadScreen() {
    screenW_ = DisplayWidth(dpy_, screen_);
    screenH_ = DisplayHeight(dpy_, screen_);
    dpi_ = 96;
    XrmInitialize();
    if (const char* res = XResourceManagerString(dpy_)) {
        if (XrmDatabase db = XrmGetStringDatabase(res)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                char* end = nullptr;
                double d = std::strtod(value.addr, &end);
                // Refuses text without a number, NaN, infinity and values out of range: "143.6"
                // gives 144, while "20" or "600" leaves 96.
                if (end != value.addr && std::isfinite(d) && d >= 48 && d <= 480) {
                    dpi_ = static_cast<int>(std::lround(d));
                }
            }
            // value.addr points into the database, so the number must be converted before this.
            XrmDestroyDatabase(db);
        }
    }
}

// Milliseconds of a clock that does not jump when the time of day is set. The count wraps after
// about 49.7 days, so times are compared by signed difference: 0xFFFFFFF0 + 1000 wraps to 0x3D8,
// yet the difference is still 1000.
DWORD X11Driver::Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

// A server timestamp, taken by touching a property of our own window (ICCCM's way to
// get one without an input event).
Time X11Driver::ServerTime(Window w, Atom marker) {
    if (dead_) {
        return CurrentTime;
    }
    // Appending nothing leaves the property's contents alone, but the server still sends a
    // PropertyNotify with its time.
    XChangeProperty(dpy_, w, marker, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(dpy_);
    DWORD until = Now() + 1000;
    struct Match {
        Window w;
        Atom a;
    } match{w, marker};
    // Picks out just the awaited event; the others stay queued in their order for DrainEvents.
    // Xlib calls this while it searches its queue, so it must not call Xlib itself.
    auto pred = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        auto* m = reinterpret_cast<Match*>(arg);
        return ev->type == PropertyNotify && ev->xproperty.window == m->w &&
               ev->xproperty.atom == m->a;
    };
    for (;;) {
        XEvent ev;
        if (XCheckIfEvent(dpy_, &ev, pred, reinterpret_cast<XPointer>(&match))) {
            lastTime_ = ev.xproperty.time;
            return ev.xproperty.time;
        }
        int left = static_cast<int32_t>(until - Now());
        if (left <= 0 || dead_) {
            // After a second without an answer, or after a loss, the latest time seen in an event
            // has to do, or CurrentTime if there was none.
            return lastTime_ ? lastTime_ : CurrentTime;
        }
        pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&pfd, 1, left);
        if (pfd.revents & (POLLHUP | POLLERR)) {
            XPending(dpy_); // lets Xlib notice the loss
        }
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

void X11Driver::CheckSignals() {
    if (gSignalPipe[0] >= 0) {
        char buf[64];
        while (read(gSignalPipe[0], buf, sizeof buf) > 0) {
        }
    }
    if (!gSignalled) {
        return;
    }
    // A clipboard change still being read gets a moment to finish, so that a text copied
    // just before the request to end is saved with the rest; never longer, whatever other
    // programs do meanwhile.
    DWORD now = Now();
    if (!endAskedAt_) {
        endAskedAt_ = now;
    }
    if (!fetches_.empty() && now - *endAskedAt_ < kEndGraceMs) {
        return;
    }
    endAskedAt_.reset();
    // Each request to end asks again: the program may have refused the last one.
    gSignalled = 0;
    Sink().EndSession();
}

// The display is gone: the session ends, once.
void X11Driver::DeliverEndSession() {
    // Marked before the call, because the program may run a nested loop inside it, and that loop's
    // Poll comes here again.
    if (!endDelivered_) {
        endDelivered_ = true;
        Sink().EndSession();
    }
}

void X11Driver::DrainEvents() {
    // What is queued is taken in batches, each in one pass, so a flood costs time in
    // proportion to its length; between batches a request to end is honoured. The batch
    // is the driver's: a nested loop (a modal dialog that one of its events opened) goes
    // on with the events after that one, in their order.
    constexpr size_t kBatch = 4096;
    int ownerChange = xfixesEvent_ + XFixesSelectionNotify;
    while (!dead_) {
        if (taken_.empty()) {
            if (gSignalled) {
                CheckSignals();
            }
            if (dead_ || XPending(dpy_) <= 0) {
                return;
            }
            std::vector<Taken> owners;
            for (int n = XEventsQueued(dpy_, QueuedAlready); n > 0 && taken_.size() < kBatch; --n) {
                Taken t{{}, ++eventsTaken_};
                XNextEvent(dpy_, &t.ev);
                EventTaken(t.ev);
                if (t.ev.type == ownerChange) {
                    owners.push_back(t);
                } else {
                    taken_.push_back(t);
                }
            }
            // A new clipboard owner goes first: its text must be asked for before the
            // next owner can replace it. (Their order among themselves is kept.)
            for (Taken& t : owners) {
                dispatching_ = t.order;
                ClipboardOwnerChanged(t.ev);
            }
            continue;
        }
        XEvent ev = taken_.front().ev;
        dispatching_ = taken_.front().order;
        taken_.pop_front();
        if (XFilterEvent(&ev, None)) {
            continue;
        }
        if (Time t = EventTime(ev)) {
            lastTime_ = t;
        }
        Dispatch(ev);
    }
}

void X11Driver::Dispatch(XEvent& ev) {
    if (MonitorsChanged(ev)) {
        return;
    }
    switch (ev.type) {
    case SelectionRequest:
        ServeRequest(ev.xselectionrequest);
        return;
    case ClientMessage:
        if (LaunchPiece(ev.xclient)) {
            return;
        }
        break;
    case MappingNotify:
        // The keyboard layout changed: keys must be read with the new one.
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    case SelectionClear:
        if (ev.xselectionclear.window == clipOwner_ &&
            ev.xselectionclear.selection == a_.clipboard) {
            owning_ = false;
            ownUtf8_.reset();
            ownLatin1_.reset();
        }
        return;
    case SelectionNotify:
        if (SlotOf(ev.xselection.requestor) >= 0) {
            FetchSelectionNotify(ev.xselection);
        } else {
            XdndSelectionNotify(ev.xselection);
        }
        return;
    case PropertyNotify:
        if (SlotOf(ev.xproperty.window) >= 0) {
            FetchProperty(ev.xproperty);
            return;
        }
        if (ev.xproperty.window == root_) {
            if (ev.xproperty.atom == a_.netSupportingWmCheck) {
                WindowManagerChanged();
            } else if (ev.xproperty.atom == a_.netActiveWindow) {
                Window w = ActiveForeign();
                if (w && !Ours(w)) {
                    lastForeignActive_ = w;
                    if (focused_ && !focusLost_) {
                        // Another program is active: our loss of focus, even when the
                        // FocusOut came in a form we pass over.
                        focusLost_ = true;
                        focusLostAt_ = Now();
                    }
                }
                activeChangedInLoss_ = focusLost_;
            }
            return;
        }
        if (ev.xproperty.state == PropertyDelete) {
            IncrOutProgress(ev.xproperty);
        }
        break;
    default:
        break;
    }
    Window w = ev.xany.window;
    if (ev.type == ConfigureNotify) {
        w = ev.xconfigure.window;
    } else if (ev.type == MapNotify) {
        w = ev.xmap.window;
    } else if (ev.type == UnmapNotify) {
        w = ev.xunmap.window;
    }
    if (Surf* sf = Find(w)) {
        SurfaceEvent(ev, *sf);
    }
}

void X11Driver::RunTimers() {
    FlushFocus();
    ClipboardTimers();
    XdndTimers();
    MapTimers();
    LaunchTimers();
}

std::optional<DWORD> X11Driver::NextTimer() {
    Earliest next(Now());
    if (focusLost_) {
        next.Consider(focusLostAt_ + 40);
    }
    next.Consider(ClipboardDeadline());
    if (drag_.active && drag_.dropping) {
        next.Consider(drag_.deadline);
    }
    next.Consider(MapDeadline());
    next.Consider(LaunchDeadline());
    return next.Get();
}

// One round without waiting for input. The connection can be lost in any step, so dead_ is looked
// at again at the end.
void X11Driver::Poll() {
    if (dead_) {
        CheckSignals();
        DeliverEndSession();
        return;
    }
    DrainEvents();
    RunTimers();
    DeliverFetches();
    CheckSignals(); // after what has arrived

    if (dead_) {
        DeliverEndSession();
    } else {
        // Wait sleeps on the bare socket next; a request still in Xlib's buffer would never be
        // answered.
        XFlush(dpy_);
    }
}

// Returns once something was delivered, the deadline has passed or poll() fails. It polls before
// looking at the deadline, so one already past still gets a full round.
void X11Driver::Wait(std::optional<DWORD> deadline) {
    for (;;) {
        uint64_t before = delivered_;
        Poll();
        if (delivered_ != before) {
            return;
        }
        DWORD now = Now();
        int timeout = -1;
        if (dead_) {
            // Nothing can arrive but a signal: never block for good, never spin.
            timeout = 100;
        }
        if (deadline) {
            int32_t left = static_cast<int32_t>(*deadline - now);
            if (left <= 0) {
                return;
            }
            // -1 stands for no limit, so it is tested before the comparison. With 100 from a lost
            // display and 50 left, the result is 50.
            timeout = timeout < 0 || left < timeout ? left : timeout;
        }
        if (gSignalled) {
            // Looks again at least every 20 ms, so the end comes soon after the read finishes or
            // its grace time runs out.
            timeout = timeout < 0 || timeout > 20 ? 20 : timeout; // the end waits on a read
        }
        if (!dead_) {
            if (auto t = NextTimer()) {
                int32_t left = static_cast<int32_t>(*t - now);
                // One more millisecond puts the waking after the deadline, not on its edge: 12
                // left gives 13. An overdue timer gives 0, so poll() returns at once.
                left = left < 0 ? 0 : left + 1;
                if (timeout < 0 || left < timeout) {
                    timeout = left;
                }
            }
            // Events already taken from the socket no longer make it readable, so poll() would
            // sleep while they wait here.
            if (!taken_.empty() || XPending(dpy_) > 0) {
                continue;
            }
        }
        // poll() skips a negative descriptor, which covers both a lost display and a signal pipe
        // that could not be made.
        pollfd fds[2] = {{gSignalPipe[0], POLLIN, 0},
                         {dead_ ? -1 : ConnectionNumber(dpy_), POLLIN, 0}};
        int r = poll(fds, 2, timeout);
        // An interrupted poll() goes round again, and Poll then looks at the signal. Any other
        // failure would repeat at once, so it ends the wait.
        if (r < 0 && errno != EINTR) {
            return;
        }
        // With the display gone and no signal in this time, the caller gets control back, even if
        // it gave no deadline.
        if (dead_ && r == 0) {
            return;
        }
        if (!dead_ && (fds[1].revents & (POLLHUP | POLLERR))) {
            // Let Xlib read the end of the stream and call the exit handler.
            XEventsQueued(dpy_, QueuedAfterReading);
        }
    }
}

} // namespace win16::display::x11
