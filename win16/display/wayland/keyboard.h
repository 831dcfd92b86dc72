// Keys from the compositor: its keymap through xkbcommon to Windows virtual keys and the
// ANSI bytes they type, the modifiers, and key repeat at the compositor's rate (Wayland
// leaves repeating to the client).
#pragma once

#include "display/driver.h"
#include "display/wayland/event_loop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace win16::display::wayland {

class Keyboard {
  public:
    // Called for every press, repeat and release: the virtual key, down or up, the ANSI
    // bytes typed (whole characters; empty for none and on release).
    using KeyHandler = std::function<void(UINT vk, bool down, const std::string& chars)>;

    Keyboard(EventLoop& loop, KeyHandler onKey);
    ~Keyboard();

    // wl_keyboard.keymap: takes the fd (and closes it). False when the keymap is unusable
    // (then keys are dropped until a good one comes).
    bool SetKeymap(uint32_t format, int fd, uint32_t size);
    // wl_keyboard.modifiers and wl_keyboard.repeat_info (rate 0: no repeat).
    void SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void SetRepeat(int32_t rate, int32_t delay);
    // wl_keyboard.key: an evdev key code, pressed or released.
    void Key(uint32_t key, bool down);
    // wl_keyboard.leave: no more keys come; a repeat in progress stops.
    void Leave();

    // Shift, Control and Alt as they stand now (buttons are the pointer's).
    InputState Modifiers() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace win16::display::wayland
