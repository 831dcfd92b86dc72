// Keys and modifiers: an input method turns key presses into text (Xutf8LookupString),
// the keysym gives the Windows virtual key, and the text reaches the program as bytes of
// the ANSI set.
#include "display/x11/x11_driver.h"
#include "kernel/charset.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <vector>

namespace win16::display::x11 {

InputState X11Driver::StateOf(unsigned int mask) {
    InputState st;
    st.shift = (mask & ShiftMask) != 0;
    st.control = (mask & ControlMask) != 0;
    // Alt is taken to be Mod1. Mask bits not tested here, such as Caps Lock, are dropped.
    st.alt = (mask & Mod1Mask) != 0;
    st.left = (mask & Button1Mask) != 0;
    st.middle = (mask & Button2Mask) != 0;
    st.right = (mask & Button3Mask) != 0;
    return st;
}

void X11Driver::OpenInputMethod() {
    // Repeated keys come as presses only, as Windows repeats WM_KEYDOWN.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    if (!XSupportsLocale()) {
        return;
    }
    XSetLocaleModifiers("");
    xim_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    if (!xim_) {
        // Second try with Xlib's built-in input method, which needs no input method server. If
        // that fails too, xim_ stays null and MakeIc creates no contexts.
        XSetLocaleModifiers("@im=none");
        xim_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    }
}

void X11Driver::MakeIc(Surf& sf) {
    if (!xim_) {
        return;
    }
    sf.xic = XCreateIC(xim_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                       sf.win, XNFocusWindow, sf.win, nullptr);
    if (sf.xic) {
        long filter = 0;
        // XGetICValues returns null on success. The input method's own events are added to the
        // mask already selected, because XSelectInput replaces the whole mask and would otherwise
        // cut off the window's other events.
        if (!XGetICValues(sf.xic, XNFilterEvents, &filter, nullptr) && filter) {
            XWindowAttributes wa{};
            XGetWindowAttributes(dpy_, sf.win, &wa);
            XSelectInput(dpy_, sf.win, wa.your_event_mask | filter);
        }
    }
}

void X11Driver::KeyEvent(XKeyEvent& ke, Surf& sf) {
    bool down = ke.type == KeyPress;
    // Index 0 is the keysym without modifiers, so Shift+1 still gives XK_1 and the virtual key
    // 0x31.
    KeySym base = XLookupKeysym(&ke, 0);
    std::string utf8;
    KeySym ks = NoSymbol;
    if (down) {
        std::vector<char> buf(64);
        int n = 0;
        Status status = 0;
        if (sf.xic) {
            n = Xutf8LookupString(sf.xic, &ke, buf.data(), static_cast<int>(buf.size()), &ks,
                                  &status);
            // On overflow n is the size needed and the buffer holds no text, so the same event is
            // looked up again with enough room.
            if (status == XBufferOverflow) {
                buf.resize(static_cast<size_t>(n) + 1);
                n = Xutf8LookupString(sf.xic, &ke, buf.data(), static_cast<int>(buf.size()), &ks,
                                      &status);
            }
            // The buffer and the keysym are each valid only for certain statuses. In the middle of
            // a compose sequence neither is, and both are dropped.
            if (status != XLookupChars && status != XLookupBoth) {
                n = 0;
            }
            if (status != XLookupKeySym && status != XLookupBoth) {
                ks = NoSymbol;
            }
        } else {
            // Without an input method: Latin-1 from the core lookup.
            n = XLookupString(&ke, buf.data(), static_cast<int>(buf.size()), &ks, nullptr);
            std::string latin(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
            for (unsigned char c : latin) {
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else {
                    // Latin-1 above 0x7F becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and
                    // 0x80 | 0x29 = 0xA9.
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            // The text is already in utf8; a count left above 0 would let the raw Latin-1 bytes
            // overwrite it below.
            n = 0;
        }
        if (n > 0) {
            utf8.assign(buf.data(), static_cast<size_t>(n));
        }
    }
    UINT vk = KeysymToVk(base);
    // On a layout whose unshifted key is '&' the base keysym gives 0; with Shift held the lookup
    // yields XK_1 and so 0x31.
    if (!vk && ks != NoSymbol) {
        vk = KeysymToVk(ks);
    }
    if (vk == 0x2E) {
        utf8.clear(); // Delete types nothing on Windows
    }
    if (!vk && utf8.empty()) {
        return;
    }
    InputState st = StateOf(ke.state);
    // The state the event carries is from before the key; the modifiers themselves count
    // from their own press.
    if (vk == 0x10) {
        st.shift = down;
    } else if (vk == 0x11) {
        st.control = down;
    } else if (vk == 0x12) {
        st.alt = down;
    }
    keyState_ = st;
    // Either part can be missing: text committed without a known key comes with vk 0, and a
    // release comes with an empty string.
    Sink().Key(sf.id, vk, down, utf8.empty() ? std::string() : Utf8ToAnsi(utf8), st);
}

} // namespace win16::display::x11
