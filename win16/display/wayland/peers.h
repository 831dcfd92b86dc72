// Other programs and other copies, where there is no shared window tree: a Unix socket of
// the user's own in $XDG_RUNTIME_DIR carries the messages that X11 carries in
// ClientMessages, and its presence is the single-instance token.
#pragma once

#include "display/driver.h"
#include "display/wayland/event_loop.h"

#include <functional>
#include <memory>
#include <string>

namespace win16::display::wayland {

class PeerChannel {
  public:
    // A message that another program sent to our window of a class; only WM_COMMAND is
    // taken from outside.
    using MessageHandler =
        std::function<void(const std::string& className, UINT msg, WPARAM wParam, DWORD lParam)>;

    PeerChannel(EventLoop& loop, MessageHandler received);
    ~PeerChannel();

    // Another copy holds the token of any class (the entry's hPrevInstance).
    bool AnotherInstance();
    // Takes the token for `className` and listens for messages to it.
    void Claim(const std::string& className);

    // A program that listens for `className` (0 when none, and for a class of our own),
    // what is known of it, and a message to it. The ids are small numbers of this
    // channel's own, 1 and up; Post gives up on a peer that takes more than ~100 ms.
    ForeignId Find(const std::string& className);
    ForeignInfo Query(ForeignId peer);
    bool Post(ForeignId peer, UINT msg, WPARAM wParam, DWORD lParam);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace win16::display::wayland
