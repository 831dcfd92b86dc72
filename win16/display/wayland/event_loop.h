// What the Wayland driver waits on beside the compositor's connection: the files of its
// parts (clipboard pipes, the peer socket, signals) and their deadlines. One thread: the
// handlers run from inside RunOnce, that is from inside the driver's Wait.
#pragma once

#include "win16/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace win16::display::wayland {

class EventLoop {
  public:
    using FdHandler = std::function<void(short revents)>;
    using TimerId = uint64_t;

    // Calls `handler` whenever `fd` is ready for `events` (POLLIN, POLLOUT); a second
    // Watch of the same fd replaces the first.
    void Watch(int fd, short events, FdHandler handler);
    void Unwatch(int fd);

    // Calls `handler` once, at the first RunOnce at or after `when` (a tick of Now()).
    TimerId At(DWORD when, std::function<void()> handler);
    void Cancel(TimerId id);

    // Milliseconds of the monotonic clock, 32 bits, as GetTickCount.
    static DWORD Now();

    // Waits until one of the files is ready, a timer is due or `deadline` (a tick of
    // Now(), or none) passes, with `extraFd` (the compositor's connection, -1 for none)
    // watched for input too; then runs the handlers of what is ready and of the timers
    // that are due. Returns whether `extraFd` is ready to be read, and sets `extraError`
    // when it hung up or failed.
    bool RunOnce(std::optional<DWORD> deadline, int extraFd, bool* extraError);

    // The earliest timer, if any.
    std::optional<DWORD> NextTimer() const;

  private:
    struct Watched {
        short events;
        FdHandler handler;
    };
    struct Timer {
        DWORD when;
        std::function<void()> handler;
    };
    std::map<int, Watched> fds_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 0;
    void RunDueTimers();
};

} // namespace win16::display::wayland
