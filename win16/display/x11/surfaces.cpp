// Our top-level windows: one X window per surface, undecorated (we draw the frame), with
// the ICCCM and EWMH properties a window manager reads; pixels reach the screen by
// XPutImage (MIT-SHM when the server is local).
#include "display/x11/x11_driver.h"
#include "gdi/image.h"
#include "gdi/surface.h"
#include "kernel/charset.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace win16::display::x11 {

namespace {

// Keeps one Surf per surface id in surfs_ and turns driver calls into X requests and X events into
// sink calls. CreateSurface sets up an unmapped window, ShowSurface asks for it to be mapped, and
// MapTimers repeats that request until SurfaceEvent sees the window mapped or taken by a window
// manager. Window state and workspace go into properties before mapping and into messages to the
// window manager afterwards. MoveSurface notes each rectangle it asks for, so that ReportConfigure
// can tell the echo of our own move from a move by someone else. A call on a surface id that is
// not in the map returns without effect.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | PropertyChangeMask;
// _NET_WM_DESKTOP of a window on every workspace.
constexpr unsigned long kEveryDesktop = 0xFFFFFFFFul;
// A map request that no window manager took is asked again after these delays, each
// twice the one before.
constexpr DWORD kMapRetryFirstMs = 250;
// The repeats go out 250, 750, 1750, 3750, 7750 and 15750 ms after the first request, if the
// window stays unanswered that long.
constexpr int kMapRetries = 6;

// An Xlib error handler gets no caller data, so the outcome travels through this flag: Present
// clears it before attaching a segment and reads it after XSync.
bool gShmFailed = false;
int OnShmError(Display*, XErrorEvent*) {
    gShmFailed = true;
    return 0;
}

// Shown but neither mapped, nor hidden by another program, nor kept unmapped by a window
// manager that took it (iconic, another workspace): its map request is unanswered.
bool AwaitsMap(const Surf& sf) {
    // mapped and taken are set by SurfaceEvent, so the answer is as fresh as the last event
    // handled. Testing wantVisible alone would make the retries pop up a window the user has
    // iconified.
    return sf.wantVisible && !sf.mapped && !sf.reportedHidden && !sf.taken;
}

} // namespace

// The result points into surfs_ itself and must not be kept past DestroySurface of that surface.
Surf* X11Driver::Find(Window w) {
    for (auto& [id, sf] : surfs_) {
        if (sf.win == w) {
            return &sf;
        }
    }
    return nullptr;
}

Surf* X11Driver::Get(SurfaceId s) {
    auto it = surfs_.find(s);
    return it == surfs_.end() ? nullptr : &it->second;
}

Window X11Driver::WindowOf(SurfaceId s) const {
    auto it = surfs_.find(s);
    return it == surfs_.end() ? 0 : it->second.win;
}

// Counts the driver's helper windows too, so that FindByClass skips them and FlushFocus does not
// report one as another program's window.
bool X11Driver::Ours(Window w) {
    return w == clipOwner_ || w == markWin_ || SlotOf(w) >= 0 || Find(w) != nullptr;
}

// Sets the title twice: WM_NAME in an ICCCM text encoding, and _NET_WM_NAME in UTF-8 for window
// managers that know EWMH.
static void SetTitleProps(Display* dpy, Window w, const Atoms& a, const std::string& ansi) {
    std::string utf8 = AnsiToUtf8(ansi);
    char* list[1] = {utf8.data()};
    XTextProperty tp{};
    // A positive result is the number of characters that could not be converted, and the property
    // is still made. A negative one is a failure that leaves nothing to set or free.
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &tp) >= Success) {
        XSetWMName(dpy, w, &tp);
        XFree(tp.value);
    }
    XChangeProperty(dpy, w, a.netWmName, a.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

SurfaceId X11Driver::CreateSurface(const SurfaceParams& p) {
    if (dead_) {
        return 0;
    }
    Surf sf;
    sf.id = nextId_++;
    sf.params = p;
    sf.rect = p.rect;
    int w = std::max(1, p.rect.Width()), h = std::max(1, p.rect.Height());
    bool menu = p.kind == SurfaceKind::PopupMenu;

    XSetWindowAttributes wa{};
    wa.event_mask = kEventMask;
    wa.background_pixmap = None;
    wa.border_pixel = 0;
    wa.override_redirect = menu ? True : False;
    wa.save_under = menu ? True : False;
    wa.cursor = cursors_[cursor_];
    unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel | CWOverrideRedirect |
                         CWSaveUnder | (wa.cursor ? CWCursor : 0);
    sf.win = XCreateWindow(dpy_, root_, p.rect.left, p.rect.top, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), 0, depth_, InputOutput, visual_, mask, &wa);

    XClassHint ch{};
    std::string name = "zelbrim";
    std::string cls = p.className.empty() ? std::string("Zelbrim") : p.className;
    ch.res_name = name.data();
    ch.res_class = cls.data();
    XSetClassHint(dpy_, sf.win, &ch);
    SetTitleProps(dpy_, sf.win, a_, p.title);
    MarkInstanceWindow(sf);
    MarkLaunch(sf);

    XWMHints wmh{};
    wmh.flags = InputHint | StateHint;
    wmh.input = True;
    wmh.initial_state = NormalState;
    XSetWMHints(dpy_, sf.win, &wmh);

    SetSizeHints(sf, p.rect);

    Atom protocols[] = {a_.wmDelete, a_.wmTakeFocus};
    XSetWMProtocols(dpy_, sf.win, protocols, 2);

    // Motif hints: flags = decorations, decorations = none.
    long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy_, sf.win, a_.motifHints, a_.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    Atom type = menu ? a_.typePopupMenu : (p.owner ? a_.typeDialog : a_.typeNormal);
    XChangeProperty(dpy_, sf.win, a_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    long pid = getpid();
    XChangeProperty(dpy_, sf.win, a_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (!hostname_.empty()) {
        XTextProperty tp{};
        char* host = hostname_.data();
        if (XStringListToTextProperty(&host, 1, &tp)) {
            XSetWMClientMachine(dpy_, sf.win, &tp);
            XFree(tp.value);
        }
    }
    if (p.owner) {
        if (Surf* o = Get(p.owner)) {
            XSetTransientForHint(dpy_, sf.win, o->win);
        }
    }
    std::vector<Atom> states;
    if (p.topmost) {
        states.push_back(a_.stateAbove);
    }
    if (p.gadget) {
        states.push_back(a_.stateSkipTaskbar);
        states.push_back(a_.stateSkipPager);
    }
    if (!states.empty()) {
        XChangeProperty(dpy_, sf.win, a_.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    }
    SurfaceId id = sf.id;
    Surf& stored = surfs_.emplace(id, sf).first->second;
    MakeIc(stored);
    XFlush(dpy_);
    return id;
}

// Gives up the shared image of a surface, if it has one. The server is told to detach first,
// unless the connection is dead; Present makes a new image when it needs one.
void X11Driver::FreeShm(Surf& sf) {
    if (sf.shmImage) {
        if (!dead_) {
            XShmDetach(dpy_, &sf.shm);
        }
        // The pixels belong to the shared segment and not to the image, so the pointer is cleared
        // before XDestroyImage and the memory goes back through shmdt.
        sf.shmImage->data = nullptr;
        XDestroyImage(sf.shmImage);
        sf.shmImage = nullptr;
        shmdt(sf.shm.shmaddr);
        sf.shm = {};
    }
}

void X11Driver::DestroySurface(SurfaceId s) {
    Surf* sf = Get(s);
    if (!sf) {
        return;
    }
    // With a dead connection only local memory is released, and no request is sent on dpy_.
    if (!dead_) {
        if (sf->grab) {
            XUngrabPointer(dpy_, CurrentTime);
            XUngrabKeyboard(dpy_, CurrentTime);
        }
        if (sf->xic) {
            XDestroyIC(sf->xic);
        }
        FreeShm(*sf);
        XDestroyWindow(dpy_, sf->win);
        XFlush(dpy_);
    } else {
        FreeShm(*sf);
    }
    // No state may go on naming the erased surface: a stale focused_ would make FlushFocus report
    // a focus loss for it.
    if (focused_ == s) {
        focused_ = 0;
    }
    if (drag_.surface == s) {
        drag_ = {};
    }
    surfs_.erase(s);
}

void X11Driver::MoveSurface(SurfaceId s, ScreenRect r) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    if (r == sf->rect) {
        return;
    }
    sf->rect = r;
    if (sf->asked.size() > 16) {
        sf->asked.pop_front();
    }
    sf->asked.push_back(r);
    SetSizeHints(*sf, r);
    XMoveResizeWindow(dpy_, sf->win, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                      static_cast<unsigned>(std::max(1, r.Height())));
    XFlush(dpy_);
}

void X11Driver::SetSizeHints(Surf& sf, ScreenRect r) {
    XSizeHints sh{};
    // The US flags say that place and size were chosen explicitly, which asks a window manager to
    // keep them instead of placing the window itself.
    sh.flags = USPosition | USSize | PPosition | PSize;
    sh.x = r.left;
    sh.y = r.top;
    sh.width = std::max(1, r.Width());
    sh.height = std::max(1, r.Height());
    if (sf.params.fixedSize) {
        // The smallest and largest size are the size: no window manager offers to resize
        // or maximize a window without a sizing border.
        sh.flags |= PMinSize | PMaxSize;
        sh.min_width = sh.max_width = sh.width;
        sh.min_height = sh.max_height = sh.height;
    }
    XSetWMNormalHints(dpy_, sf.win, &sh);
}

void X11Driver::ShowSurface(SurfaceId s, bool show) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    // Remembered before the flag is cleared, because the choice of workspace below depends on it.
    bool hiddenByOther = sf->reportedHidden;
    // Set before any request: SetDesktop messages the window manager only for a wanted or mapped
    // window, and the UnmapNotify that follows our own hiding must find it false so that it is not
    // reported.
    sf->wantVisible = show;
    sf->reportedHidden = false;
    if (show) {
        // A window that a workspace switch hid stays hidden however often it is mapped:
        // it comes to the workspace in view instead. One on every workspace says so again
        // each time it is shown, as the window manager forgets it when the window goes.
        if (sf->everyDesktop || hiddenByOther) {
            PlaceOnDesktops(*sf);
        }
        RequestMap(*sf);
    } else {
        sf->mapRetryAt.reset();
        // Unlike a plain unmap, this also sends the root a synthetic UnmapNotify, which lets a
        // window manager release a window that is already unmapped because it is iconic.
        XWithdrawWindow(dpy_, sf->win, screen_);
    }
    XFlush(dpy_);
}

// A window manager still starting up may redirect our map request and leave it
// unanswered until some later event wakes it: until the window is mapped or taken by a
// manager, it is asked for again.
void X11Driver::RequestMap(Surf& sf) {
    XMapRaised(dpy_, sf.win);
    // The count starts over even for a window that has used up its repeats, so a window manager
    // that arrives late gets a full series.
    sf.mapRetries = 0;
    sf.mapRetryAt = Now() + kMapRetryFirstMs;
}

// EWMH: a window manager names its check window on the root.
bool X11Driver::WindowManagerPresent() {
    std::optional<unsigned long> check = ReadValue32(root_, a_.netSupportingWmCheck, XA_WINDOW);
    return check && *check != 0;
}

// The first value of a property of 32-bit values of the type, when it has one.
std::optional<unsigned long> X11Driver::ReadValue32(Window w, Atom prop, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(dpy_, w, prop, 0, 1, False, type, &actual, &format, &n, &after, &data) ==
            Success &&
        data) {
        // A missing property or one of another type comes back with n 0, and the result stays
        // empty. Xlib may still have allocated data, so it is freed in either case.
        if (n == 1 && format == 32) {
            value = reinterpret_cast<unsigned long*>(data)[0];
        }
        XFree(data);
    }
    return value;
}

// A window manager starting at the same moment as we do (both autostarted at login)
// redirects our map request while it is still starting up, and it may set the request
// aside unanswered until some later event wakes it: a window shown and not yet taken is
// asked for again now that the manager is here.
void X11Driver::WindowManagerChanged() {
    // Kept as a flag because Activate, ActivateForeign and ActiveForeign choose between EWMH and
    // plain X calls by it.
    haveWm_ = WindowManagerPresent();
    if (!haveWm_) {
        return;
    }
    for (auto& [id, sf] : surfs_) {
        if (AwaitsMap(sf)) {
            RequestMap(sf);
        }
    }
    XFlush(dpy_);
}

// Sends the map requests that are due. Mapped, hidden or taken windows and those out of repeats
// lose their time, so MapDeadline stops counting them.
void X11Driver::MapTimers() {
    DWORD now = Now();
    for (auto& [id, sf] : surfs_) {
        // The signed difference survives the wrap of the 32-bit millisecond clock: a time of 0x10
        // seen at 0xFFFFFFF0 is still 32 ms away.
        if (!sf.mapRetryAt || static_cast<int32_t>(*sf.mapRetryAt - now) > 0) {
            continue;
        }
        if (!AwaitsMap(sf) || sf.mapRetries >= kMapRetries) {
            sf.mapRetryAt.reset();
            continue;
        }
        ++sf.mapRetries;
        // The count is raised first, so the wait is 500 ms after the first repeat and 16000 ms
        // after the sixth. When that last wait ends the limit above stops the series.
        sf.mapRetryAt = now + (kMapRetryFirstMs << sf.mapRetries);
        XMapRaised(dpy_, sf.win);
    }
}

// The nearest retry time over all windows, or nothing when no request is waiting.
std::optional<DWORD> X11Driver::MapDeadline() {
    Earliest next(Now());
    for (auto& [id, sf] : surfs_) {
        next.Consider(sf.mapRetryAt);
    }
    return next.Get();
}

void X11Driver::SetNetState(Surf& sf, Atom state, bool on) {
    // Before the window is mapped the window manager reads the property; afterwards it
    // wants a request (EWMH _NET_WM_STATE, action 1 add, 0 remove).
    if (!sf.mapped) {
        // The list is rebuilt without the state and the state is appended only when on, so other
        // states survive and none is entered twice by repeated calls.
        std::vector<Atom> states;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, sf.win, a_.netWmState, 0, 64, False, XA_ATOM, &type, &format,
                               &n, &after, &data) == Success &&
            data) {
            Atom* list = reinterpret_cast<Atom*>(data);
            for (unsigned long i = 0; i < n; ++i) {
                if (list[i] != state) {
                    states.push_back(list[i]);
                }
            }
            XFree(data);
        }
        if (on) {
            states.push_back(state);
        }
        XChangeProperty(dpy_, sf.win, a_.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    }
    // A window that is wanted but not yet mapped gets both the property and the request, since the
    // window manager may have read the property before this change.
    if (sf.mapped || sf.wantVisible) {
        // Source 2, pager: the program asked explicitly.
        SendToWindowManager(sf.win, a_.netWmState, on ? 1 : 0, static_cast<long>(state), 0, 2);
    }
}

void X11Driver::SetEveryDesktop(SurfaceId s, bool every) {
    Surf* sf = Get(s);
    if (!sf || dead_ || sf->everyDesktop == every) {
        return;
    }
    // The flag is kept as well as sent: ShowSurface places the window by it again each time it is
    // shown.
    sf->everyDesktop = every;
    PlaceOnDesktops(*sf);
    XFlush(dpy_);
}

// On every workspace when the window is to be, else on the one in view.
void X11Driver::PlaceOnDesktops(Surf& sf) {
    if (sf.everyDesktop) {
        SetDesktop(sf, kEveryDesktop);
    } else if (std::optional<unsigned long> current = CurrentDesktop()) {
        // Leaving "every workspace" means settling on the one in view. When the root names no
        // current workspace, nothing is sent.
        SetDesktop(sf, *current);
    }
}

// A window manager may move a window with its whole family to one workspace (openbox does
// when a window it owns is activated on another): one that is to be on every workspace
// says so again.
void X11Driver::KeepOnEveryDesktop(Surf& sf) {
    if (!sf.everyDesktop || !sf.mapped) {
        return;
    }
    std::optional<unsigned long> desktop = ReadValue32(sf.win, a_.netWmDesktop, XA_CARDINAL);
    if (desktop && *desktop != kEveryDesktop) {
        SetDesktop(sf, kEveryDesktop);
    }
}

// The workspace the user sees, when the window manager has workspaces.
std::optional<unsigned long> X11Driver::CurrentDesktop() {
    return ReadValue32(root_, a_.netCurrentDesktop, XA_CARDINAL);
}

void X11Driver::SetDesktop(Surf& sf, unsigned long desktop) {
    // As with the state: the property before the window manager takes the window, a
    // request to it afterwards.
    if (!sf.mapped) {
        XChangeProperty(dpy_, sf.win, a_.netWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&desktop), 1);
    }
    if (sf.mapped || sf.wantVisible) {
        // Source 2, pager: the program asked explicitly.
        SendToWindowManager(sf.win, a_.netWmDesktop, static_cast<long>(desktop), 2);
    }
}

void X11Driver::Restack(SurfaceId s, ZOrder z) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    switch (z) {
    case ZOrder::Top:
        XRaiseWindow(dpy_, sf->win);
        break;
    case ZOrder::Bottom:
        // Above and below exclude each other, so the opposite state is removed before the new one
        // is set. The below state then stays until Topmost or NoTopmost clears it.
        SetNetState(*sf, a_.stateAbove, false);
        SetNetState(*sf, a_.stateBelow, true);
        XLowerWindow(dpy_, sf->win);
        sf->params.topmost = false;
        break;
    case ZOrder::Topmost:
        SetNetState(*sf, a_.stateBelow, false);
        SetNetState(*sf, a_.stateAbove, true);
        XRaiseWindow(dpy_, sf->win);
        sf->params.topmost = true;
        break;
    case ZOrder::NoTopmost:
        // Clears both states and leaves the window's place in the stacking order to the window
        // manager.
        SetNetState(*sf, a_.stateAbove, false);
        SetNetState(*sf, a_.stateBelow, false);
        sf->params.topmost = false;
        break;
    }
    XFlush(dpy_);
}

void X11Driver::SetTitle(SurfaceId s, const std::string& title) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    sf->params.title = title;
    SetTitleProps(dpy_, sf->win, a_, title);
    XFlush(dpy_);
}

// Copies the changed part of the bitmap to the same place in the window. The shared-memory way is
// tried first; if it cannot be set up, the same call falls through to XPutImage, so the update is
// not lost.
void X11Driver::Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) {
    Surf* sf = Get(s);
    if (!sf || dead_ || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    // The copies below do no bounds checks of their own and rely on this clipping: a dirty range
    // of 90..120 on a bitmap 100 wide becomes 90..100.
    ScreenRect r = Intersect(dirty, {0, 0, pixels.width, pixels.height});
    r = Intersect(r, {0, 0, std::max(1, sf->rect.Width()), std::max(1, sf->rect.Height())});
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    GC gc = DefaultGC(dpy_, screen_);
    // The visual has the same layout as the bitmap, 0xRRGGBB, so rows can be copied without
    // conversion.
    bool native = visual_->red_mask == 0xff0000 && visual_->green_mask == 0xff00 &&
                  visual_->blue_mask == 0xff;
    if (hasShm_ && native) {
        // The image is kept between calls and replaced only when the bitmap outgrows it; a smaller
        // bitmap uses its top left part.
        if (sf->shmImage &&
            (sf->shmImage->width < pixels.width || sf->shmImage->height < pixels.height)) {
            FreeShm(*sf);
        }
        if (!sf->shmImage) {
            XImage* img = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                          nullptr, &sf->shm, static_cast<unsigned>(pixels.width),
                                          static_cast<unsigned>(pixels.height));
            // The row copy below counts four bytes for a pixel, so an image of any other size is
            // refused.
            if (img && img->bits_per_pixel == 32) {
                sf->shm.shmid = shmget(IPC_PRIVATE,
                                       static_cast<size_t>(img->bytes_per_line) *
                                           static_cast<size_t>(img->height),
                                       IPC_CREAT | 0600);
                if (sf->shm.shmid >= 0) {
                    sf->shm.shmaddr = img->data =
                        static_cast<char*>(shmat(sf->shm.shmid, nullptr, 0));
                    sf->shm.readOnly = False;
                    gShmFailed = false;
                    // A refused attach, for instance by a server on another machine, arrives as an
                    // error event that by default ends the program. XSync brings it in while our
                    // handler is still installed.
                    auto old = XSetErrorHandler(OnShmError);
                    XShmAttach(dpy_, &sf->shm);
                    XSync(dpy_, False);
                    XSetErrorHandler(old);
                    // Marked for removal once the server has answered the attach and needs the id
                    // no more. The memory then disappears with the last detach, even if the
                    // program crashes.
                    shmctl(sf->shm.shmid, IPC_RMID, nullptr);
                    if (gShmFailed || img->data == reinterpret_cast<char*>(-1)) {
                        if (img->data != reinterpret_cast<char*>(-1)) {
                            shmdt(img->data);
                        }
                        img->data = nullptr;
                        XDestroyImage(img);
                        // Switches shared memory off for every surface, so later calls do not try
                        // again.
                        hasShm_ = false;
                        sf->shm = {};
                    } else {
                        sf->shmImage = img;
                    }
                } else {
                    img->data = nullptr;
                    XDestroyImage(img);
                    hasShm_ = false;
                }
            } else {
                if (img) {
                    XDestroyImage(img);
                }
                hasShm_ = false;
            }
        }
        if (sf->shmImage) {
            XImage* img = sf->shmImage;
            for (int y = r.top; y < r.bottom; ++y) {
                // Rows are found by the image's own line length, which can exceed the bitmap's
                // width: with 400 bytes a line, row 2 and left 10 start at byte 840.
                std::memcpy(img->data + static_cast<size_t>(y) * img->bytes_per_line +
                                static_cast<size_t>(r.left) * 4,
                            pixels.Row(y) + r.left, static_cast<size_t>(r.Width()) * 4);
            }
            XShmPutImage(dpy_, sf->win, gc, img, r.left, r.top, r.left, r.top,
                         static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()),
                         False);
            // The segment is written again by the next Present: wait until the server read it.
            XSync(dpy_, False);
            return;
        }
    }
    // Plain XPutImage of the changed rectangle, converted to the visual's layout.
    std::vector<uint32_t> buf(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
    // shiftOf and bitsOf read a colour mask: 0xFF0000 gives a shift of 16 and 8 bits. A mask of 0
    // ends both loops at once and gives 0.
    auto shiftOf = [](unsigned long m) {
        int s = 0;
        while (m && !(m & 1)) {
            m >>= 1;
            ++s;
        }
        return s;
    };
    auto bitsOf = [](unsigned long m) {
        int b = 0;
        while (m) {
            b += static_cast<int>(m & 1);
            m >>= 1;
        }
        return b;
    };
    int rs = shiftOf(visual_->red_mask), gs = shiftOf(visual_->green_mask),
        bs = shiftOf(visual_->blue_mask);
    int rb = bitsOf(visual_->red_mask), gb = bitsOf(visual_->green_mask),
        bb = bitsOf(visual_->blue_mask);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = pixels.Row(y) + r.left;
        uint32_t* dst = buf.data() + static_cast<size_t>(y - r.top) * r.Width();
        for (int x = 0; x < r.Width(); ++x) {
            uint32_t p = src[x];
            if (native) {
                dst[x] = p & 0xffffff;
            } else {
                uint32_t red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
                // With red in the low byte and blue in the high one, 0x112233 becomes 0x332211.
                // The limit of 8 keeps the right shift from going negative for channels wider than
                // 8 bits.
                dst[x] = ((red >> (8 - std::min(rb, 8))) << rs) |
                         ((green >> (8 - std::min(gb, 8))) << gs) |
                         ((blue >> (8 - std::min(bb, 8))) << bs);
            }
        }
    }
    XImage* img =
        XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                     reinterpret_cast<char*>(buf.data()), static_cast<unsigned>(r.Width()),
                     static_cast<unsigned>(r.Height()), 32, r.Width() * 4);
    if (!img) {
        return;
    }
    if (img->bits_per_pixel == 32) {
        XPutImage(dpy_, sf->win, gc, img, 0, 0, r.left, r.top, static_cast<unsigned>(r.Width()),
                  static_cast<unsigned>(r.Height()));
    }
    // The pixels belong to buf, and XDestroyImage would free them too if the pointer stayed.
    img->data = nullptr;
    XDestroyImage(img);
    XFlush(dpy_);
}

void X11Driver::SendNetActive(Window w, long source) {
    SendToWindowManager(w, a_.netActiveWindow, source, static_cast<long>(ActivationTime()));
}

// An EWMH request about window w, sent to the root where the window manager hears it.
void X11Driver::SendToWindowManager(Window w, Atom type, long l0, long l1, long l2, long l3) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    // With these masks the event reaches clients that watch the root for structure changes, as a
    // window manager does. It is not flushed here; the callers do that.
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void X11Driver::Activate(SurfaceId s) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    // A launch in progress is what brings the window forward: the window names it.
    bool launched = launch_ && sf->params.kind == SurfaceKind::TopLevel;
    if (launched) {
        MarkLaunch(*sf);
    }
    if (haveWm_ && sf->params.kind == SurfaceKind::TopLevel) {
        // Source "pager": the program activates its own window on purpose, which a window
        // manager's focus-stealing prevention must not turn into a mere flash.
        SendNetActive(sf->win, 2);
    } else if (sf->mapped) {
        XRaiseWindow(dpy_, sf->win);
        XSetInputFocus(dpy_, sf->win, RevertToParent, CurrentTime);
    }
    if (launched) {
        EndLaunch();
    }
    XFlush(dpy_);
}

void X11Driver::GrabInput(SurfaceId s, bool grab) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    // Noted even while unmapped, when X would refuse the grab: the MapNotify case calls GrabInput
    // again for a surface with this flag.
    sf->grab = grab;
    if (grab) {
        if (sf->mapped) {
            // owner_events is True, so events over our other windows still go to those windows,
            // and the rest are reported to this one.
            XGrabPointer(dpy_, sf->win, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
            XGrabKeyboard(dpy_, sf->win, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        }
    } else {
        XUngrabPointer(dpy_, CurrentTime);
        XUngrabKeyboard(dpy_, CurrentTime);
    }
    XFlush(dpy_);
}

void X11Driver::SetCursor(Cursor c) {
    if (dead_) {
        return;
    }
    int i = static_cast<int>(c);
    if (i < 0 || i > 2) {
        i = 0;
    }
    // A shape is made on first use and kept for later calls. CreateSurface gives new windows the
    // one at cursor_.
    if (!cursors_[i]) {
        static const unsigned shapes[3] = {XC_left_ptr, XC_watch, XC_hand2};
        cursors_[i] = XCreateFontCursor(dpy_, shapes[i]);
    }
    cursor_ = i;
    for (auto& [id, sf] : surfs_) {
        XDefineCursor(dpy_, sf.win, cursors_[i]);
    }
    XFlush(dpy_);
}

void X11Driver::SetProgramCursor(const win16::Image& image) {
    if (dead_ || image.width <= 0 || image.height <= 0) {
        return;
    }
    // A two-colour X cursor: dark opaque pixels in black, light ones in white, and
    // transparent ones let the screen show through (bitmaps in XBM order).
    int stride = (image.width + 7) / 8;
    // Rows are rounded up to whole bytes: a width of 17 takes (17 + 7) / 8 = 3 bytes. Both bitmaps
    // start clear, which is how a transparent pixel stays.
    std::vector<char> shape(static_cast<size_t>(stride) * image.height, 0);
    std::vector<char> mask(shape.size(), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            if ((p >> 24) == 0) {
                continue;
            }
            // Green weighs most: pure green gives 255 * 6 / 10 = 153 and turns white, pure red
            // gives 76 and turns black.
            int luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
            size_t at = static_cast<size_t>(y) * stride + x / 8;
            // XBM keeps the leftmost pixel in the lowest bit: x = 10 is bit 2 of the row's second
            // byte.
            char bit = static_cast<char>(1 << (x % 8));
            mask[at] |= bit;
            if (luma < 128) {
                shape[at] |= bit;
            }
        }
    }
    Pixmap source = XCreateBitmapFromData(dpy_, root_, shape.data(), image.width, image.height);
    Pixmap clip = XCreateBitmapFromData(dpy_, root_, mask.data(), image.width, image.height);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    ::Cursor made = XCreatePixmapCursor(dpy_, source, clip, &black, &white, image.hotX, image.hotY);
    XFreePixmap(dpy_, source);
    XFreePixmap(dpy_, clip);
    // On failure the previous program cursor stays in place.
    if (!made) {
        return;
    }
    constexpr int program = static_cast<int>(Cursor::Program);
    if (cursors_[program]) {
        // Windows that still show the old cursor keep it until they get another: the server frees
        // its storage only when nothing refers to it.
        XFreeCursor(dpy_, cursors_[program]);
    }
    cursors_[program] = made;
    if (cursor_ == program) {
        for (auto& [id, sf] : surfs_) {
            XDefineCursor(dpy_, sf.win, made);
        }
    }
    XFlush(dpy_);
}

void X11Driver::Bell() {
    if (!dead_) {
        XBell(dpy_, 0);
        XFlush(dpy_);
    }
}

void X11Driver::CursorPos(int& x, int& y) {
    // A dead connection gives 0, 0; otherwise the position is relative to the root window.
    x = y = 0;
    if (dead_) {
        return;
    }
    Window r = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(dpy_, root_, &r, &child, &x, &y, &wx, &wy, &mask);
}

InputState X11Driver::Input() {
    // Without a server to ask, the state of the last key event stands in for the live one.
    if (dead_) {
        return keyState_;
    }
    Window r = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(dpy_, root_, &r, &child, &x, &y, &wx, &wy, &mask);
    return StateOf(mask);
}

// The client window the window manager calls active; without a window manager, the
// window that has the input focus.
Window X11Driver::ActiveForeign() {
    if (dead_) {
        return 0;
    }
    if (haveWm_) {
        return static_cast<Window>(ReadValue32(root_, a_.netActiveWindow, XA_WINDOW).value_or(0));
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    // PointerRoot is a mode and not a window; no focus at all is already 0.
    return focus == PointerRoot ? 0 : focus;
}

void X11Driver::FlushFocus() {
    if (!focusLost_ || static_cast<int32_t>(Now() - focusLostAt_) < 40) {
        return;
    }
    ConfirmFocusLoss(ActiveForeign());
}

void X11Driver::ConfirmFocusLoss(Window to) {
    focusLost_ = false;
    activeChangedInLoss_ = false;
    if (to && !Ours(to)) {
        lastForeignActive_ = to;
    }
    if (focused_) {
        focused_ = 0;
        Sink().FocusChanged(0, (to && !Ours(to)) ? to : 0);
    }
}

void X11Driver::ReportConfigure(Surf& sf, XConfigureEvent& ce) {
    int x = ce.x, y = ce.y;
    // A real event gives the place within the parent, which may be a window manager's frame, so it
    // is translated to the root. A synthetic one already carries root coordinates.
    if (!ce.send_event) {
        Window child = 0;
        XTranslateCoordinates(dpy_, sf.win, root_, 0, 0, &x, &y, &child);
    }
    ScreenRect r{x, y, x + ce.width, y + ce.height};
    for (size_t i = 0; i < sf.asked.size(); ++i) {
        const ScreenRect& a = sf.asked[i];
        if (a.left == r.left && a.top == r.top && a.Width() == r.Width() &&
            a.Height() == r.Height()) {
            // The echo of our own move needs no report, and older requests are overtaken by it:
            // with A, B and C waiting, an event for B leaves only C.
            sf.asked.erase(sf.asked.begin(), sf.asked.begin() + static_cast<long>(i) + 1);
            return;
        }
    }
    if (!sf.asked.empty() && !ce.send_event && sf.mapped) {
        // A real ConfigureNotify of a reparented window while our own moves are on the
        // way: the window manager's synthetic one tells the final place.
        return;
    }
    if (r.left == sf.rect.left && r.top == sf.rect.top && r.Width() == sf.rect.Width() &&
        r.Height() == sf.rect.Height()) {
        return;
    }
    // Someone else placed the window, so echoes of our earlier moves are no longer waited for.
    sf.asked.clear();
    sf.rect = r;
    Sink().SurfaceMoved(sf.id, r);
}

void X11Driver::SurfaceEvent(XEvent& ev, Surf& sf) {
    switch (ev.type) {
    case Expose: {
        ScreenRect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                     ev.xexpose.y + ev.xexpose.height};
        sf.exposed = sf.exposed ? Union(*sf.exposed, r) : r;
        if (ev.xexpose.count == 0) {
            ScreenRect all = *sf.exposed;
            sf.exposed.reset();
            Sink().SurfaceExposed(sf.id, all);
        }
        break;
    }
    case ConfigureNotify:
        ReportConfigure(sf, ev.xconfigure);
        break;
    case MapNotify:
        sf.mapped = true;
        sf.mapRetryAt.reset();
        if (sf.grab) {
            GrabInput(sf.id, true);
        }
        if (sf.reportedHidden) {
            sf.reportedHidden = false;
            Sink().SurfaceVisibility(sf.id, true);
        }
        break;
    case UnmapNotify:
        sf.mapped = false;
        if (sf.wantVisible && !sf.reportedHidden) {
            sf.reportedHidden = true;
            Sink().SurfaceVisibility(sf.id, false);
        }
        break;
    case FocusIn:
        if (ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) {
            break;
        }
        if (sf.xic) {
            XSetICFocus(sf.xic);
        }
        if (focusLost_ && activeChangedInLoss_) {
            // The window manager changed the active window between our loss and this gain,
            // so the focus was away, however briefly: a new activation, from the program
            // last seen active. (A pass between our own windows comes as one FocusOut and
            // FocusIn, before the window manager says anything; and its note of the other
            // program may be overwritten before we read it.)
            ConfirmFocusLoss(lastForeignActive_);
        }
        focusLost_ = false;
        if (focused_ != sf.id) {
            SurfaceId before = focused_;
            focused_ = sf.id;
            Window prev = 0;
            if (!before) {
                prev = lastForeignActive_;
            }
            Sink().FocusChanged(sf.id, prev);
        }
        break;
    case FocusOut:
        if (ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior ||
            ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab) {
            break;
        }
        if (sf.xic) {
            XUnsetICFocus(sf.xic);
        }
        if (focused_ == sf.id) {
            // Confirmed a moment later: focus passing between our own windows is no loss.
            focusLost_ = true;
            focusLostAt_ = Now();
        }
        break;
    case ButtonPress:
    case ButtonRelease: {
        XButtonEvent& be = ev.xbutton;
        bool down = ev.type == ButtonPress;
        if (be.button == Button4 || be.button == Button5) {
            if (down) {
                Sink().MouseWheel(sf.id, be.x_root, be.y_root, be.button == Button4 ? 120 : -120,
                                  StateOf(be.state));
            }
            break;
        }
        display::MouseButton b;
        unsigned int bit;
        if (be.button == Button1) {
            b = ButtonLeft;
            bit = Button1Mask;
        } else if (be.button == Button2) {
            b = ButtonMiddle;
            bit = Button2Mask;
        } else if (be.button == Button3) {
            b = ButtonRight;
            bit = Button3Mask;
        } else {
            break;
        }
        unsigned int state = down ? (be.state | bit) : (be.state & ~bit);
        Sink().MouseButton(sf.id, be.x_root, be.y_root, b, down, StateOf(state));
        break;
    }
    case MotionNotify: {
        // Only the latest position of a run of motion counts.
        XEvent next;
        while (XCheckTypedWindowEvent(dpy_, sf.win, MotionNotify, &next)) {
            ev = next;
        }
        Sink().MouseMove(sf.id, ev.xmotion.x_root, ev.xmotion.y_root, StateOf(ev.xmotion.state));
        break;
    }
    case KeyPress:
    case KeyRelease:
        KeyEvent(ev.xkey, sf);
        break;
    case ClientMessage: {
        ClientRequest rq = DecodeClientMessage(ev.xclient, a_);
        switch (rq.kind) {
        case ClientRequest::Close:
            Sink().CloseRequested(sf.id);
            break;
        case ClientRequest::TakeFocus:
            XSetInputFocus(dpy_, sf.win, RevertToParent, rq.time);
            break;
        case ClientRequest::Command:
            AdoptLaunch(rq.launchFrom);
            Sink().ForeignMessage(sf.id, rq.msg, rq.wParam, rq.lParam);
            break;
        case ClientRequest::Ignored:
            break;
        default:
            XdndMessage(rq, sf);
            break;
        }
        break;
    }
    case PropertyNotify:
        if (ev.xproperty.atom == a_.netWmDesktop) {
            KeepOnEveryDesktop(sf);
            break;
        }
        if (ev.xproperty.atom != a_.wmState) {
            break;
        }
        sf.taken = ev.xproperty.state == PropertyNewValue;
        if (sf.taken) {
            // Iconified by the window manager or another program: hidden.
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy_, sf.win, a_.wmState, 0, 2, False, a_.wmState, &type,
                                   &format, &n, &after, &data) == Success &&
                data) {
                long state = n >= 1 ? reinterpret_cast<long*>(data)[0] : 1;
                XFree(data);
                if (state == IconicState && sf.wantVisible && !sf.reportedHidden) {
                    sf.reportedHidden = true;
                    Sink().SurfaceVisibility(sf.id, false);
                }
            }
        }
        break;
    default:
        break;
    }
}

} // namespace win16::display::x11
