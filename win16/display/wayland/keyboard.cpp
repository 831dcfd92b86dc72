// Keys through xkbcommon: the compositor's keymap gives keysyms and text, the level-0
// keysym gives the virtual key (as the X11 driver takes the base keysym), the locale's
// compose table makes dead keys type, and held keys repeat here.
#include "display/wayland/keyboard.h"

#include "display/bridge.h"
#include "kernel/charset.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client-protocol.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace win16::display::wayland {

namespace {

// A keymap is some 60 KB; far more is not a keymap.
constexpr uint32_t kKeymapCap = 4u << 20;
// Until the compositor tells its own (wl_keyboard before version 4 never does).
constexpr int32_t kDefaultRate = 25, kDefaultDelay = 600;

template <typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Context = Owned<xkb_context, xkb_context_unref>;
using Keymap = Owned<xkb_keymap, xkb_keymap_unref>;
using XkbState = Owned<xkb_state, xkb_state_unref>;
using ComposeTable = Owned<xkb_compose_table, xkb_compose_table_unref>;
using ComposeState = Owned<xkb_compose_state, xkb_compose_state_unref>;

const char* UserLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return "C";
}

} // namespace

struct Keyboard::State {
    EventLoop& loop;
    KeyHandler onKey;
    Context context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    Keymap keymap;
    XkbState xkb;
    ComposeTable composeTable;
    ComposeState compose;
    InputState mods;
    int32_t rate = kDefaultRate, delay = kDefaultDelay;
    std::optional<xkb_keycode_t> held; // the key that repeats
    std::optional<EventLoop::TimerId> repeatTimer;

    State(EventLoop& l, KeyHandler h) : loop(l), onKey(std::move(h)) {
        if (context) {
            // A keymap that fails is refused quietly, as every other bad input.
            xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
            composeTable.reset(xkb_compose_table_new_from_locale(context.get(), UserLocale(),
                                                                 XKB_COMPOSE_COMPILE_NO_FLAGS));
        }
        if (composeTable) {
            compose.reset(xkb_compose_state_new(composeTable.get(), XKB_COMPOSE_STATE_NO_FLAGS));
        }
    }
    ~State() { StopRepeat(); }

    void StopRepeat() {
        if (repeatTimer) {
            loop.Cancel(*repeatTimer);
        }
        repeatTimer.reset();
        held.reset();
    }

    void ReadMods() {
        mods.shift = xkb_state_mod_name_is_active(xkb.get(), XKB_MOD_NAME_SHIFT,
                                                  XKB_STATE_MODS_EFFECTIVE) > 0;
        mods.control = xkb_state_mod_name_is_active(xkb.get(), XKB_MOD_NAME_CTRL,
                                                    XKB_STATE_MODS_EFFECTIVE) > 0;
        mods.alt =
            xkb_state_mod_name_is_active(xkb.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    }

    UINT VirtualKey(xkb_keycode_t kc) const {
        const xkb_keysym_t* syms = nullptr;
        xkb_layout_index_t layout = xkb_state_key_get_layout(xkb.get(), kc);
        if (layout != XKB_LAYOUT_INVALID &&
            xkb_keymap_key_get_syms_by_level(keymap.get(), kc, layout, 0, &syms) > 0) {
            if (UINT vk = KeysymToVk(syms[0])) {
                return vk;
            }
        }
        return KeysymToVk(xkb_state_key_get_one_sym(xkb.get(), kc));
    }

    // The text a press types, through the compose table when there is one; nothing at all
    // while a sequence is under way or when it failed, as an input method filters those.
    std::optional<std::string> Typed(xkb_keycode_t kc, UINT& vk) {
        xkb_keysym_t sym = xkb_state_key_get_one_sym(xkb.get(), kc);
        if (compose && xkb_compose_state_feed(compose.get(), sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose.get())) {
            case XKB_COMPOSE_COMPOSING:
                return std::nullopt;
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(compose.get());
                return std::nullopt;
            case XKB_COMPOSE_COMPOSED: {
                // The composed character comes without a key of its own.
                vk = KeysymToVk(xkb_compose_state_get_one_sym(compose.get()));
                std::string utf8(64, '\0');
                int n = xkb_compose_state_get_utf8(compose.get(), utf8.data(), utf8.size());
                xkb_compose_state_reset(compose.get());
                utf8.resize(n > 0 && static_cast<size_t>(n) < utf8.size() ? n : 0);
                return utf8;
            }
            case XKB_COMPOSE_NOTHING:
                break;
            }
        }
        int n = xkb_state_key_get_utf8(xkb.get(), kc, nullptr, 0);
        std::string utf8(n > 0 ? static_cast<size_t>(n) + 1 : 0, '\0');
        if (n > 0) {
            xkb_state_key_get_utf8(xkb.get(), kc, utf8.data(), utf8.size());
            utf8.resize(static_cast<size_t>(n));
        }
        return utf8;
    }

    void Deliver(xkb_keycode_t kc, bool down) {
        UINT vk = VirtualKey(kc);
        std::string utf8;
        if (down) {
            std::optional<std::string> typed = Typed(kc, vk);
            if (!typed) {
                return;
            }
            utf8 = std::move(*typed);
        }
        if (vk == 0x2E) {
            utf8.clear(); // Delete types nothing on Windows
        }
        if (!vk && utf8.empty()) {
            return;
        }
        // The compositor tells the modifiers after the key: they count from their own press.
        if (vk == 0x10) {
            mods.shift = down;
        } else if (vk == 0x11) {
            mods.control = down;
        } else if (vk == 0x12) {
            mods.alt = down;
        }
        onKey(vk, down, utf8.empty() ? std::string() : Utf8ToAnsi(utf8));
    }

    void ScheduleRepeat(int32_t after) {
        repeatTimer = loop.At(EventLoop::Now() + static_cast<DWORD>(after), [this] {
            repeatTimer.reset();
            // As X11's autorepeat: presses without releases.
            Deliver(*held, true);
            if (held && rate > 0) { // unless the program's answer stopped it
                ScheduleRepeat(rate > 1000 ? 1 : 1000 / rate);
            }
        });
    }
};

Keyboard::Keyboard(EventLoop& loop, KeyHandler onKey)
    : state_(std::make_unique<State>(loop, std::move(onKey))) {}

Keyboard::~Keyboard() = default;

bool Keyboard::SetKeymap(uint32_t format, int fd, uint32_t size) {
    State& s = *state_;
    s.StopRepeat();
    s.xkb.reset();
    s.keymap.reset();
    s.mods = {};
    struct stat st {};
    bool usable = s.context && format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0 &&
                  size <= kKeymapCap && fstat(fd, &st) == 0 &&
                  // Reading past the end of a file would fault.
                  (!S_ISREG(st.st_mode) || st.st_size >= static_cast<off_t>(size));
    void* map = usable ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED) {
        return false;
    }
    const char* text = static_cast<const char*>(map);
    s.keymap.reset(xkb_keymap_new_from_buffer(s.context.get(), text, strnlen(text, size),
                                              XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS));
    munmap(map, size);
    if (s.keymap) {
        s.xkb.reset(xkb_state_new(s.keymap.get()));
    }
    if (!s.xkb) {
        s.keymap.reset();
        return false;
    }
    if (s.compose) {
        xkb_compose_state_reset(s.compose.get());
    }
    return true;
}

void Keyboard::SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    State& s = *state_;
    if (!s.xkb) {
        return;
    }
    xkb_state_update_mask(s.xkb.get(), depressed, latched, locked, 0, 0, group);
    s.ReadMods();
}

void Keyboard::SetRepeat(int32_t rate, int32_t delay) {
    State& s = *state_;
    s.rate = rate > 0 ? rate : 0;
    s.delay = delay > 0 ? delay : 0;
    if (s.rate == 0) {
        s.StopRepeat();
    }
}

void Keyboard::Key(uint32_t key, bool down) {
    State& s = *state_;
    if (!s.xkb) {
        return;
    }
    xkb_keycode_t kc = key + 8; // evdev codes start 8 below X keycodes
    if (down || s.held == kc) {
        s.StopRepeat();
    }
    s.Deliver(kc, down);
    if (down && s.rate > 0 && xkb_keymap_key_repeats(s.keymap.get(), kc)) {
        s.held = kc;
        s.ScheduleRepeat(s.delay);
    }
}

void Keyboard::Leave() {
    State& s = *state_;
    s.StopRepeat();
    if (s.compose) {
        xkb_compose_state_reset(s.compose.get());
    }
}

InputState Keyboard::Modifiers() const {
    return state_->mods;
}

} // namespace win16::display::wayland
