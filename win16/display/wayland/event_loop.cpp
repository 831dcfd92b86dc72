/*
 * Drives descriptor handlers and one-shot timers from a single poll call. RunOnce turns the nearer
 * of the first timer and the caller's deadline into the poll timeout, calls the handlers of
 * descriptors that reported events, then runs the due timers. Handlers may change both maps, so
 * each entry is looked up again just before its call.
 */
#include "display/wayland/event_loop.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace win16::display::wayland {

void EventLoop::Watch(int fd, short events, FdHandler handler) {
    fds_[fd] = {events, std::move(handler)};
}

void EventLoop::Unwatch(int fd) {
    fds_.erase(fd);
}

EventLoop::TimerId EventLoop::At(DWORD when, std::function<void()> handler) {
    // Ids start at 1, which leaves 0 free for callers to mean no timer.
    TimerId id = ++nextTimer_;
    timers_[id] = {when, std::move(handler)};
    return id;
}

void EventLoop::Cancel(TimerId id) {
    timers_.erase(id);
}

DWORD EventLoop::Now() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<DWORD> EventLoop::NextTimer() const {
    DWORD now = Now();
    std::optional<DWORD> next;
    for (const auto& [id, t] : timers_) {
        // The signed difference survives the 32-bit wrap: with now at 0xFFFFFFF0, a timer at 0x10
        // is 32 ms ahead, not long past.
        if (!next || static_cast<int32_t>(t.when - now) < static_cast<int32_t>(*next - now))
            next = t.when;
    }
    return next;
}

bool EventLoop::RunOnce(std::optional<DWORD> deadline, int extraFd, bool* extraError) {
    std::optional<DWORD> wake = NextTimer();
    DWORD now = Now();
    if (deadline &&
        (!wake || static_cast<int32_t>(*deadline - now) < static_cast<int32_t>(*wake - now)))
        wake = deadline;
    // Without a timer or deadline, poll blocks until a descriptor is ready.
    int timeout = -1;
    if (wake) {
        int32_t left = static_cast<int32_t>(*wake - now);
        timeout = left > 0 ? left : 0;
    }

    std::vector<pollfd> polled;
    polled.reserve(fds_.size() + 1);
    if (extraFd >= 0)
        polled.push_back({extraFd, POLLIN, 0});
    for (const auto& [fd, w] : fds_)
        polled.push_back({fd, w.events, 0});
    int n = poll(polled.data(), polled.size(), timeout);
    if (n < 0 && errno != EINTR && extraError)
        *extraError = true;

    bool extraReady = false;
    size_t first = 0;
    if (extraFd >= 0) {
        first = 1;
        short r = n > 0 ? polled[0].revents : 0;
        extraReady = r & POLLIN;
        if ((r & (POLLERR | POLLHUP | POLLNVAL)) && extraError)
            *extraError = true;
    }
    if (n > 0) {
        for (size_t i = first; i < polled.size(); ++i) {
            if (!polled[i].revents)
                continue;
            // A handler may unwatch or replace any fd, its own included.
            auto it = fds_.find(polled[i].fd);
            if (it == fds_.end())
                continue;
            // A copy, because a handler that unwatches its own descriptor erases the stored one
            // while running.
            FdHandler handler = it->second.handler;
            handler(polled[i].revents);
        }
    }
    RunDueTimers();
    return extraReady;
}

void EventLoop::RunDueTimers() {
    DWORD now = Now();
    // Ids are collected first, so a timer added by a handler waits for the next round, even if
    // already due.
    std::vector<TimerId> due;
    for (const auto& [id, t] : timers_) {
        if (static_cast<int32_t>(t.when - now) <= 0)
            due.push_back(id);
    }
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end())
            continue;
        std::function<void()> handler = std::move(it->second.handler);
        // Erased before the call, so the handler may set new timers or cancel its own id
        // harmlessly.
        timers_.erase(it);
        handler();
    }
}

} // namespace win16::display::wayland
