// The seat's pointer: its place on our surfaces in screen pixels, buttons, the wheel, and
// the program's cursors (from the cursor theme, or the program's own picture).
#include "display/wayland/wayland_driver.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace win16::display::wayland {

namespace {

WaylandDriver* Self(void* data) {
    return static_cast<WaylandDriver*>(data);
}

// Wheel units of one notch when the compositor tells no notches (libinput's 15 degrees).
constexpr double kAxisPerNotch = 10.0;

const wl_pointer_listener kPointer = {
    [](void* d, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
        Self(d)->PointerEnter(serial, s, x, y);
    },
    [](void* d, wl_pointer*, uint32_t, wl_surface* s) { Self(d)->PointerLeave(s); },
    [](void* d, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Self(d)->PointerMotion(x, y);
    },
    [](void* d, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
        Self(d)->PointerButton(serial, button, state);
    },
    [](void* d, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
        Self(d)->PointerAxis(axis, value);
    },
    [](void* d, wl_pointer*) { Self(d)->PointerFrame(); },
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void* d, wl_pointer*, uint32_t axis, int32_t discrete) {
        Self(d)->PointerAxisDiscrete(axis, discrete);
    },
    nullptr, // axis_value120 and later: not in the version we bind
};

} // namespace

void WaylandDriver::SeatCapabilities(uint32_t caps) {
    bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    } else if (!pointer && pointer_) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointerOn_ = 0;
    }
    if (keyboard && !keyboard_) {
        KeyboardAdded();
    } else if (!keyboard && keyboard_) {
        KeyboardRemoved();
    }
}

void WaylandDriver::PointerEnter(uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    enterSerial_ = serial;
    Surf* sf = Find(s);
    pointerOn_ = sf ? sf->id : 0;
    ApplyCursor();
    PointerMotion(x, y);
}

void WaylandDriver::PointerLeave(wl_surface*) {
    PointerFrame();
    focus_.PointerLeft(Now());
    pointerOn_ = 0;
}

void WaylandDriver::PointerMotion(wl_fixed_t x, wl_fixed_t y) {
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    if (Surf* sf = Get(pointerOn_)) {
        // While a button is held sway goes on placing the pointer relative to where the
        // surface was at the press, however the surface moved since (a window dragged by
        // its caption).
        bool held = left_ || middle_ || right_;
        cursorX_ = ToScreen(held ? pressLeft_ : sf->placedLeft, pointerX_, sf->scale);
        cursorY_ = ToScreen(held ? pressTop_ : sf->placedTop, pointerY_, sf->scale);
        moved_ = true;
    }
}

void WaylandDriver::PointerButton(uint32_t serial, uint32_t button, uint32_t state) {
    bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (down && !left_ && !middle_ && !right_) {
        if (Surf* sf = Get(pointerOn_)) {
            pressLeft_ = sf->placedLeft;
            pressTop_ = sf->placedTop;
        }
    }
    display::MouseButton b;
    if (button == BTN_LEFT) {
        b = ButtonLeft;
        left_ = down;
    } else if (button == BTN_RIGHT) {
        b = ButtonRight;
        right_ = down;
    } else if (button == BTN_MIDDLE) {
        b = ButtonMiddle;
        middle_ = down;
    } else {
        return;
    }
    if (down) {
        inputSerial_ = serial;
    }
    // The place first, so the press lands where the pointer is.
    PointerFrame();
    if (pointerOn_) {
        Sink().MouseButton(pointerOn_, cursorX_, cursorY_, b, down, Input());
    }
}

void WaylandDriver::PointerAxis(uint32_t axis, wl_fixed_t value) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) {
        wheelSmooth_ += wl_fixed_to_double(value);
    }
}

void WaylandDriver::PointerAxisDiscrete(uint32_t axis, int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) {
        // Down is positive here and negative on Windows, as X11's button 5.
        wheel_ -= discrete * 120;
    }
}

void WaylandDriver::PointerFrame() {
    if (moved_ && pointerOn_) {
        moved_ = false;
        Sink().MouseMove(pointerOn_, cursorX_, cursorY_, Input());
    }
    if (wheel_) {
        wheelSmooth_ = 0; // the notches tell it, whatever the distance sent with them
    } else if (std::fabs(wheelSmooth_) >= kAxisPerNotch) {
        int notches = static_cast<int>(wheelSmooth_ / kAxisPerNotch);
        wheelSmooth_ -= notches * kAxisPerNotch;
        wheel_ = -notches * 120;
    }
    if (wheel_ && pointerOn_) {
        int delta = std::clamp(wheel_, -32640, 32640);
        wheel_ = 0;
        Sink().MouseWheel(pointerOn_, cursorX_, cursorY_, delta, Input());
    }
    wheel_ = 0;
}

void WaylandDriver::CursorPos(int& x, int& y) {
    x = cursorX_;
    y = cursorY_;
}

InputState WaylandDriver::Input() {
    InputState st = keys_ ? keys_->Modifiers() : InputState{};
    st.left = left_;
    st.middle = middle_;
    st.right = right_;
    return st;
}

void WaylandDriver::Bell() {
    // Wayland has no bell a client can ring.
}

void WaylandDriver::LoadCursors() {
    int scale = CursorScale();
    if (cursorTheme_ && cursorThemeScale_ == scale) {
        return;
    }
    if (cursorTheme_) {
        wl_cursor_theme_destroy(cursorTheme_);
    }
    int size = 24;
    if (const char* env = std::getenv("XCURSOR_SIZE")) {
        int v = std::atoi(env);
        if (v > 0 && v <= 256) {
            size = v;
        }
    }
    cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * scale, shm_);
    cursorThemeScale_ = scale;
    if (!cursorSurface_) {
        cursorSurface_ = wl_compositor_create_surface(compositor_);
    }
}

void WaylandDriver::SetCursor(Cursor c) {
    cursor_ = c;
    ApplyCursor();
}

// The cursor of the moment, on the pointer while it is on one of our surfaces.
void WaylandDriver::ApplyCursor() {
    if (!pointer_ || !pointerOn_ || !cursorSurface_ || dead_) {
        return;
    }
    int scale = cursorThemeScale_ > 0 ? cursorThemeScale_ : 1;
    wl_buffer* buffer = nullptr;
    int hotX = 0, hotY = 0;
    if (cursor_ == Cursor::Program && programCursor_.buffer) {
        buffer = programCursor_.buffer;
        hotX = programHotX_;
        hotY = programHotY_;
    } else if (cursorTheme_) {
        const char* name = cursor_ == Cursor::Wait      ? "watch"
                           : cursor_ == Cursor::Program ? "hand2"
                                                        : "left_ptr";
        wl_cursor* cur = wl_cursor_theme_get_cursor(cursorTheme_, name);
        if (!cur) {
            cur = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
        }
        if (cur && cur->image_count > 0) {
            wl_cursor_image* img = cur->images[0];
            buffer = wl_cursor_image_get_buffer(img);
            hotX = static_cast<int>(img->hotspot_x);
            hotY = static_cast<int>(img->hotspot_y);
        }
    }
    if (!buffer) {
        return;
    }
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, hotX / scale, hotY / scale);
    wl_display_flush(display_);
}

void WaylandDriver::SetProgramCursor(const win16::Image& image) {
    if (dead_ || image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256) {
        return;
    }
    // Drawn at the output's scale, pixel by pixel, so it is as large as on a display of
    // that DPI; premultiplied, as the compositor wants.
    int scale = cursorThemeScale_ > 0 ? cursorThemeScale_ : 1;
    Buffer made;
    if (!MakeBuffer(shm_, made, image.width * scale, image.height * scale,
                    WL_SHM_FORMAT_ARGB8888)) {
        return;
    }
    for (int y = 0; y < made.height; ++y) {
        for (int x = 0; x < made.width; ++x) {
            uint32_t p = image.pixels[static_cast<size_t>(y / scale) * image.width + x / scale];
            uint32_t a = p >> 24;
            auto pm = [a](uint32_t c) { return c * a / 255; };
            made.data[static_cast<size_t>(y) * made.width + x] =
                (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) |
                pm(p & 0xFF);
        }
    }
    DropBuffer(programCursor_);
    programCursor_ = made;
    // The buffer's listener names the buffer it was made with: that one moved here.
    wl_buffer_set_user_data(programCursor_.buffer, &programCursor_);
    programHotX_ = image.hotX * scale;
    programHotY_ = image.hotY * scale;
    if (cursor_ == Cursor::Program) {
        ApplyCursor();
    }
}

} // namespace win16::display::wayland
