// Startup notification: a launcher (a menu, a keyboard shortcut) gives the program it starts
// a launch id and shows a busy cursor until that launch is done. The launch names the
// window it brings forward (_NET_STARTUP_ID), dates the activation with the user's action,
// so that focus-stealing prevention lets the window have the focus, and ends with a
// "remove" message. A second copy, which only asks the running one to open its stack,
// hands its launch over first, as an X message to the running copy's window; the message
// that asks then names the window the launch came from.
#include "display/x11/x11_driver.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

namespace win16::display::x11 {

namespace {

// A running copy that was handed a launch activates its window at once; a copy that
// starts takes longer to show its first one. Past these, the launch just ends.
constexpr DWORD kHandedLaunchMs = 2000;
constexpr DWORD kOwnLaunchMs = 10000;
// Launches handed over and not yet claimed by their message, and texts still arriving.
constexpr size_t kLaunchesWaiting = 8;

} // namespace

bool ValidLaunchId(std::string_view id) {
    return !id.empty() && id.size() <= kLaunchIdMax &&
           std::all_of(id.begin(), id.end(),
                       [](char c) { return c > ' ' && c <= '~' && c != '"' && c != '\\'; });
}

Time LaunchTime(std::string_view id) {
    size_t at = id.rfind("_TIME");
    if (at == std::string_view::npos) {
        return 0;
    }
    std::string_view digits = id.substr(at + 5);
    if (digits.empty() || digits.size() > 10) {
        return 0;
    }
    uint64_t t = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        t = t * 10 + static_cast<uint64_t>(c - '0');
    }
    return t <= 0xffffffffu ? static_cast<Time>(t) : 0;
}

std::optional<std::string> XMessageReader::Add(Window from, bool begin, const char (&bytes)[20]) {
    auto it = std::find_if(partial_.begin(), partial_.end(),
                           [from](const Partial& p) { return p.from == from; });
    if (begin) {
        if (it != partial_.end()) {
            partial_.erase(it);
        }
        if (partial_.size() >= kLaunchesWaiting) {
            partial_.pop_front();
        }
        partial_.push_back({from, {}});
        it = partial_.end() - 1;
    } else if (it == partial_.end()) {
        return std::nullopt; // a piece of a text whose start we never had
    }
    const char* end = static_cast<const char*>(std::memchr(bytes, '\0', sizeof bytes));
    it->text.append(bytes, end ? static_cast<size_t>(end - bytes) : sizeof bytes);
    if (it->text.size() > kLaunchIdMax) {
        partial_.erase(it);
        return std::nullopt;
    }
    if (!end) {
        return std::nullopt;
    }
    std::string text = std::move(it->text);
    partial_.erase(it);
    return text;
}

void X11Driver::BeginLaunch(const std::string& id, bool handed) {
    if (!ValidLaunchId(id)) {
        return;
    }
    EndLaunch(); // one launch at a time: an older one is over
    launch_ = Launch{id, LaunchTime(id), Now() + (handed ? kHandedLaunchMs : kOwnLaunchMs)};
}

// Set before the window is mapped, the window manager ties the window to the launch.
void X11Driver::MarkLaunch(Surf& sf) {
    if (!launch_ || dead_ || sf.params.kind != SurfaceKind::TopLevel) {
        return;
    }
    XChangeProperty(dpy_, sf.win, a_.startupId, a_.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(launch_->id.data()),
                    static_cast<int>(launch_->id.size()));
}

Time X11Driver::ActivationTime() {
    return launch_ && launch_->time ? launch_->time : lastTime_;
}

void X11Driver::EndLaunch() {
    if (!launch_) {
        return;
    }
    std::string message = "remove: ID=" + launch_->id;
    launch_.reset();
    if (!dead_) {
        SendXMessage(root_, PropertyChangeMask, a_.startupInfoBegin, a_.startupInfo, message);
        XFlush(dpy_);
    }
}

Window X11Driver::HandOnLaunch(Window to) {
    if (!handOn_ || !launch_ || dead_) {
        return 0;
    }
    SendXMessage(to, NoEventMask, a_.launchBegin, a_.launch, launch_->id);
    launch_.reset(); // the running copy ends it now
    return clipOwner_;
}

bool X11Driver::LaunchPiece(const XClientMessageEvent& cm) {
    if (cm.message_type != a_.launchBegin && cm.message_type != a_.launch) {
        return false;
    }
    if (cm.format != 8) {
        return true;
    }
    std::optional<std::string> id =
        launchPieces_.Add(cm.window, cm.message_type == a_.launchBegin, cm.data.b);
    if (id && ValidLaunchId(*id)) {
        std::erase_if(launchesIn_, [&](const auto& in) { return in.first == cm.window; });
        if (launchesIn_.size() >= kLaunchesWaiting) {
            launchesIn_.pop_front();
        }
        launchesIn_.emplace_back(cm.window, std::move(*id));
    }
    return true;
}

// The message from a second copy has come: its launch is ours to end.
void X11Driver::AdoptLaunch(Window from) {
    if (!from) {
        return;
    }
    auto it = std::find_if(launchesIn_.begin(), launchesIn_.end(),
                           [from](const auto& in) { return in.first == from; });
    if (it == launchesIn_.end()) {
        return;
    }
    std::string id = std::move(it->second);
    launchesIn_.erase(it);
    BeginLaunch(id, true);
}

// The launch brought nothing forward in time (the window was in front already): it ends
// all the same, so that the launcher's busy cursor does.
void X11Driver::LaunchTimers() {
    if (launch_ && static_cast<int32_t>(Now() - launch_->deadline) >= 0) {
        EndLaunch();
    }
}

std::optional<DWORD> X11Driver::LaunchDeadline() {
    return launch_ ? std::optional<DWORD>(launch_->deadline) : std::nullopt;
}

// A text in pieces of 20 bytes, the first of type `begin`, the rest of type `more`, ending
// with its NUL; the pieces name clipOwner_, which lives as long as we do, as their sender.
void X11Driver::SendXMessage(Window target, long mask, Atom begin, Atom more,
                             const std::string& text) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy_;
    ev.xclient.window = clipOwner_;
    ev.xclient.format = 8;
    size_t size = text.size() + 1; // with the NUL
    for (size_t at = 0; at < size; at += sizeof ev.xclient.data.b) {
        ev.xclient.message_type = at == 0 ? begin : more;
        std::memset(ev.xclient.data.b, 0, sizeof ev.xclient.data.b);
        std::memcpy(ev.xclient.data.b, text.data() + std::min(at, text.size()),
                    std::min(sizeof ev.xclient.data.b, text.size() - std::min(at, text.size())));
        XSendEvent(dpy_, target, False, mask, &ev);
    }
}

} // namespace win16::display::x11
