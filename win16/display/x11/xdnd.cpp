// File drops: the target side of XDND version 5, for text/uri-list, on the surfaces that
// accept files.
#include "display/x11/x11_driver.h"

#include <X11/Xatom.h>

#include <cctype>
#include <strings.h>

namespace win16::display::x11 {

namespace {

constexpr long kXdndVersion = 5;

} // namespace

void X11Driver::AcceptFiles(SurfaceId s, bool accept) {
    Surf* sf = Get(s);
    if (!sf || dead_) {
        return;
    }
    sf->acceptFiles = accept;
    if (accept) {
        Atom version = kXdndVersion;
        XChangeProperty(dpy_, sf->win, a_.xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(dpy_, sf->win, a_.xdndAware);
    }
    XFlush(dpy_);
}

static void SendXdnd(Display* dpy, Window to, Atom type, long l0, long l1, long l2, long l3,
                     long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, to, False, NoEventMask, &ev);
    XFlush(dpy);
}

void X11Driver::XdndMessage(const ClientRequest& rq, Surf& sf) {
    if (rq.kind == ClientRequest::DragEnter) {
        drag_ = {};
        if (rq.version < 3) {
            return;
        }
        // Followed even where files are not taken, so the source hears a refusal.
        drag_.active = true;
        drag_.source = rq.source;
        drag_.target = sf.win;
        drag_.surface = sf.id;
        drag_.typesUnread = rq.typeList;
        if (!rq.typeList) {
            for (Atom type : rq.types) {
                drag_.offersUris = drag_.offersUris || type == a_.uriList;
            }
        }
        return;
    }
    if (!drag_.active || rq.source != drag_.source || drag_.target != sf.win) {
        return;
    }
    if (rq.kind == ClientRequest::DragPosition) {
        drag_.x = rq.x;
        drag_.y = rq.y;
        bool inside = drag_.x >= sf.rect.left && drag_.x < sf.rect.right &&
                      drag_.y >= sf.rect.top && drag_.y < sf.rect.bottom;
        if (sf.acceptFiles && inside && drag_.typesUnread) {
            ReadXdndTypes();
        }
        drag_.accepted = sf.acceptFiles && drag_.offersUris && inside;
        SendXdnd(dpy_, rq.source, a_.xdndStatus, static_cast<long>(sf.win), drag_.accepted ? 1 : 0,
                 0, 0, drag_.accepted ? static_cast<long>(a_.xdndActionCopy) : 0);
    } else if (rq.kind == ClientRequest::DragLeave) {
        drag_ = {};
    } else if (rq.kind == ClientRequest::DragDrop) {
        if (!drag_.accepted || drag_.dropping) {
            XdndFinish(false);
            return;
        }
        drag_.dropping = true;
        drag_.deadline = Now() + kDropTimeoutMs;
        XDeleteProperty(dpy_, sf.win, a_.dropProperty);
        XConvertSelection(dpy_, a_.xdndSelection, a_.uriList, a_.dropProperty, sf.win, rq.time);
        XFlush(dpy_);
    }
}

void X11Driver::ReadXdndTypes() {
    drag_.typesUnread = false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, drag_.source, a_.xdndTypeList, 0, 64, False, XA_ATOM, &type,
                           &format, &n, &after, &data) == Success &&
        data) {
        auto* list = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < n; ++i) {
            drag_.offersUris = drag_.offersUris || list[i] == a_.uriList;
        }
        XFree(data);
    }
}

void X11Driver::XdndSelectionNotify(XSelectionEvent& se) {
    if (!drag_.active || !drag_.dropping || se.requestor != drag_.target ||
        se.selection != a_.xdndSelection) {
        return;
    }
    std::vector<std::string> paths;
    if (se.property != None) {
        std::string list;
        Atom type = None;
        int format = 0;
        if (ReadProperty(drag_.target, se.property, list, type, format, kDropListCap) &&
            format == 8 && type != a_.incr) {
            paths = UriListToPaths(list, hostname_);
        }
    }
    SurfaceId s = drag_.surface;
    int x = drag_.x, y = drag_.y;
    bool ok = !paths.empty();
    XdndFinish(ok);
    if (ok && Get(s)) {
        Sink().FilesDropped(s, x, y, paths);
    }
}

void X11Driver::XdndFinish(bool accepted) {
    if (drag_.active && !dead_) {
        SendXdnd(dpy_, drag_.source, a_.xdndFinished, static_cast<long>(drag_.target),
                 accepted ? 1 : 0, accepted ? static_cast<long>(a_.xdndActionCopy) : 0, 0, 0);
    }
    drag_ = {};
}

void X11Driver::XdndTimers() {
    if (drag_.active && drag_.dropping && static_cast<int32_t>(Now() - drag_.deadline) >= 0) {
        XdndFinish(false);
    }
}

} // namespace win16::display::x11
