// The tests' keyboard and mouse: one virtual keyboard and one virtual pointer, kept for the
// client's whole life, driven by lines on standard input:
//   key Down ctrl+Return alt+w   keys by keysym name, each with its modifiers held
//   type hello                   the text's characters, as keys of the keymap
//   move X Y | click X Y | dclick X Y | rclick X Y   in the output's pixels, as grim shows them
//   press | release [right]      the button, at the pointer's place
//   wheel N                      N notches, positive toward the user
// Each line is answered "ok" once the compositor has handled it, or "error ..." at once.
// A keyboard made per call (as wtype does) loses presses and re-sends its keymap: this one
// uploads a "us" keymap once and finds every key in it.
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kButtonLeft = 0x110, kButtonRight = 0x111;

struct Globals {
    wl_seat* seat = nullptr;
    wl_output* output = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    int32_t width = 0, height = 0; // the output's current mode
};

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        auto* g = static_cast<Globals*>(data);
        g->width = w;
        g->height = h;
    }
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output*, int32_t) {}
// Bound at version 2: no name or description comes.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    nullptr,    nullptr};

void Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (!std::strcmp(iface, wl_seat_interface.name) && !g->seat) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    } else if (!std::strcmp(iface, wl_output_interface.name) && !g->output) {
        g->output = static_cast<wl_output*>(wl_registry_bind(r, name, &wl_output_interface, 2));
        wl_output_add_listener(g->output, &kOutputListener, g);
    } else if (!std::strcmp(iface, zwp_virtual_keyboard_manager_v1_interface.name)) {
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (!std::strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name)) {
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

uint32_t Now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Key {
    xkb_keycode_t code = 0;
    bool shifted = false;
};

class Input {
  public:
    Input(wl_display* dpy, Globals& g) : dpy_(dpy), g_(g) {}
    ~Input() {
        // The compositor takes the devices off the seat at once, not when it notices the end.
        if (keyboard_)
            zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointer_)
            zwlr_virtual_pointer_v1_destroy(pointer_);
        wl_display_flush(dpy_);
        if (state_)
            xkb_state_unref(state_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        if (context_)
            xkb_context_unref(context_);
    }

    bool Open(std::string* why) {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = context_
                      ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                      : nullptr;
        if (!keymap_) {
            *why = "no us keymap (xkb-data missing?)";
            return false;
        }
        state_ = xkb_state_new(keymap_);
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        size_t size = std::strlen(text) + 1;
        int fd = memfd_create("zelbrim-input-keymap", MFD_CLOEXEC);
        bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
        std::free(text);
        if (!written) {
            *why = "cannot hand the keymap over";
            return false;
        }
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_.keyboards, g_.seat);
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(size));
        close(fd);
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_.pointers, g_.seat);
        return wl_display_roundtrip(dpy_) >= 0;
    }

    // One line; an empty string when it was done, else what is wrong with it.
    std::string Run(const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "key") {
            std::vector<std::string> chords;
            for (std::string c; in >> c;)
                chords.push_back(c);
            for (const std::string& c : chords) {
                std::string why = Chord(c);
                if (!why.empty())
                    return why;
            }
            return chords.empty() ? "no key named" : "";
        }
        if (verb == "type") {
            std::string text;
            std::getline(in >> std::ws, text);
            return Type(text);
        }
        if (verb == "move" || verb == "click" || verb == "dclick" || verb == "rclick") {
            int x = 0, y = 0;
            if (!(in >> x >> y))
                return "want X Y";
            if (g_.width <= 0 || g_.height <= 0)
                return "no output size";
            zwlr_virtual_pointer_v1_motion_absolute(
                pointer_, Now(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                static_cast<uint32_t>(g_.width), static_cast<uint32_t>(g_.height));
            zwlr_virtual_pointer_v1_frame(pointer_);
            if (verb == "click" || verb == "dclick")
                Click(kButtonLeft);
            if (verb == "dclick")
                Click(kButtonLeft);
            if (verb == "rclick")
                Click(kButtonRight);
            return "";
        }
        if (verb == "press" || verb == "release") {
            std::string which;
            in >> which;
            Button(which == "right" ? kButtonRight : kButtonLeft, verb == "press");
            return "";
        }
        if (verb == "wheel") {
            int notches = 0;
            if (!(in >> notches))
                return "want N";
            zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer_, Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15 * notches), notches);
            zwlr_virtual_pointer_v1_frame(pointer_);
            return "";
        }
        return "unknown command " + verb;
    }

  private:
    void Button(uint32_t button, bool down) {
        zwlr_virtual_pointer_v1_button(pointer_, Now(), button,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
    }
    void Click(uint32_t button) {
        Button(button, true);
        Button(button, false);
        // Each click reaches the compositor by itself: a double-click is two clicks.
        wl_display_roundtrip(dpy_);
    }

    // The key that gives `sym` on the first layout, without or with Shift.
    bool Find(xkb_keysym_t sym, Key* key) {
        for (xkb_keycode_t c = xkb_keymap_min_keycode(keymap_);
             c <= xkb_keymap_max_keycode(keymap_); ++c) {
            xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, c, 0);
            for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                int n = xkb_keymap_key_get_syms_by_level(keymap_, c, 0, level, &syms);
                for (int i = 0; i < n; ++i) {
                    if (syms[i] == sym) {
                        *key = {c, level == 1};
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Presses or releases a key as a keyboard does: the compositor hears the key and the
    // modifiers it leaves held.
    void Send(xkb_keycode_t code, bool down) {
        zwp_virtual_keyboard_v1_key(keyboard_, Now(), code - 8,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
        auto changed = xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        if (changed & (XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED |
                       XKB_STATE_LAYOUT_EFFECTIVE)) {
            zwp_virtual_keyboard_v1_modifiers(
                keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
        }
    }

    void Strike(const Key& key, std::vector<xkb_keysym_t> held) {
        if (key.shifted)
            held.push_back(XKB_KEY_Shift_L);
        std::vector<xkb_keycode_t> codes;
        for (xkb_keysym_t m : held) {
            Key k;
            if (Find(m, &k))
                codes.push_back(k.code);
        }
        for (xkb_keycode_t c : codes)
            Send(c, true);
        Send(key.code, true);
        Send(key.code, false);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            Send(*it, false);
    }

    // "ctrl+shift+Down": the modifiers, then the key by its keysym name.
    std::string Chord(const std::string& chord) {
        std::vector<xkb_keysym_t> held;
        size_t from = 0, plus;
        while ((plus = chord.find('+', from)) != std::string::npos && plus + 1 < chord.size()) {
            std::string m = chord.substr(from, plus - from);
            if (m == "ctrl")
                held.push_back(XKB_KEY_Control_L);
            else if (m == "shift")
                held.push_back(XKB_KEY_Shift_L);
            else if (m == "alt")
                held.push_back(XKB_KEY_Alt_L);
            else if (m == "super")
                held.push_back(XKB_KEY_Super_L);
            else
                return "unknown modifier " + m;
            from = plus + 1;
        }
        std::string name = chord.substr(from);
        xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol)
            sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        Key key;
        if (sym == XKB_KEY_NoSymbol || !Find(sym, &key))
            return "no key " + name;
        Strike(key, held);
        return "";
    }

    std::string Type(const std::string& text) {
        std::vector<Key> keys;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
            for (int k = 1; k < len && i + k < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            Key key;
            if (!Find(xkb_utf32_to_keysym(cp), &key))
                return "no key for " + text.substr(i, len);
            keys.push_back(key);
            i += len;
        }
        for (const Key& k : keys)
            Strike(k, {});
        return "";
    }

    wl_display* dpy_;
    Globals& g_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

} // namespace

int main() {
    wl_display* dpy = wl_display_connect(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "zelbrim_input: no Wayland compositor\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(dpy);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(dpy);
    wl_display_roundtrip(dpy);
    if (!g.seat || !g.keyboards || !g.pointers) {
        std::fprintf(stderr,
                     "zelbrim_input: the compositor offers no virtual keyboard or pointer\n");
        return 1;
    }
    Input input(dpy, g);
    std::string why;
    if (!input.Open(&why)) {
        std::fprintf(stderr, "zelbrim_input: %s\n", why.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty())
            continue;
        why = input.Run(line);
        if (why.empty() && wl_display_roundtrip(dpy) < 0)
            why = "lost the compositor";
        std::printf("%s\n", why.empty() ? "ok" : ("error " + why).c_str());
        std::fflush(stdout);
        if (why == "lost the compositor")
            return 1;
    }
    wl_display_disconnect(dpy);
    return 0;
}
