// The line language the tests' input clients read on standard input, and the "us" keymap
// their keys are found in; each client supplies the devices that carry the lines out.
//   key Down ctrl+Return alt+w   keys by keysym name, each with its modifiers held
//   type hello                   the text's characters, as keys of the keymap
//   move X Y | click X Y | dclick X Y | rclick X Y   in the output's pixels, as grim shows them
//   press | release [right]      the button, at the pointer's place
//   wheel N                      N notches, positive toward the user
// Each line is answered "ok" once the compositor has handled it, or "error ..." at once.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace input_lines {

constexpr uint32_t kButtonLeft = 0x110, kButtonRight = 0x111;

// The output's current mode, in pixels, as its listener hears it: the space the lines'
// points are in. Bound at version 2, so no name or description comes.
struct OutputSize {
    int32_t width = 0, height = 0;
};

inline void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                           const char*, const char*, int32_t) {}
inline void OutputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        auto* size = static_cast<OutputSize*>(data);
        size->width = w;
        size->height = h;
    }
}
inline void OutputDone(void*, wl_output*) {}
inline void OutputScale(void*, wl_output*, int32_t) {}
inline const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                                   OutputScale,    nullptr,    nullptr};

// What a compositor's input protocol does with the lines. Keys are evdev codes.
class Devices {
  public:
    virtual ~Devices() = default;
    virtual void Key(uint32_t code, bool down) = 0;
    // The modifiers `state` holds after a key changed them.
    virtual void Modifiers(xkb_state* state) = 0;
    virtual std::string MoveTo(int x, int y) = 0; // empty, or why it cannot
    virtual void Button(uint32_t button, bool down) = 0;
    virtual void Wheel(int notches) = 0;
};

class Lines {
  public:
    Lines(wl_display* dpy, Devices& devices) : dpy_(dpy), devices_(devices) {}
    ~Lines() {
        if (state_)
            xkb_state_unref(state_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        if (context_)
            xkb_context_unref(context_);
    }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    // The keymap the keys are looked up in; null when xkb-data is missing.
    xkb_keymap* Open() {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = context_
                      ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                      : nullptr;
        if (keymap_)
            state_ = xkb_state_new(keymap_);
        return keymap_;
    }

    // Says "ready", then answers each line of standard input; false when the compositor went.
    bool Serve() {
        std::printf("ready\n");
        std::fflush(stdout);
        for (std::string line; std::getline(std::cin, line);) {
            if (line.empty())
                continue;
            std::string why = Run(line);
            bool lost = why.empty() && wl_display_roundtrip(dpy_) < 0;
            if (lost)
                why = "lost the compositor";
            std::printf("%s\n", why.empty() ? "ok" : ("error " + why).c_str());
            std::fflush(stdout);
            if (lost)
                return false;
        }
        return true;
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
            std::string why = devices_.MoveTo(x, y);
            if (!why.empty())
                return why;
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
            devices_.Button(which == "right" ? kButtonRight : kButtonLeft, verb == "press");
            return "";
        }
        if (verb == "wheel") {
            int notches = 0;
            if (!(in >> notches))
                return "want N";
            devices_.Wheel(notches);
            return "";
        }
        return "unknown command " + verb;
    }

  private:
    struct Key {
        xkb_keycode_t code = 0;
        bool shifted = false;
    };

    void Click(uint32_t button) {
        devices_.Button(button, true);
        devices_.Button(button, false);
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
        devices_.Key(code - 8, down);
        auto changed = xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        if (changed & (XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED |
                       XKB_STATE_LAYOUT_EFFECTIVE))
            devices_.Modifiers(state_);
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
    Devices& devices_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

} // namespace input_lines
