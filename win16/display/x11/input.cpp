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

// Turns X key events into the virtual key, ANSI text and modifier state that the sink's Key call
// takes. OpenInputMethod has to run before MakeIc, which gives a window an input context only when
// an input method is open; KeyEvent looks text up through that context, or through the core lookup
// without one. The keysym table here returns 0 for a keysym it does not list, and KeyEvent then
// tries a second keysym or relies on the text alone. The state of the last key reported stays in
// keyState_, which Input falls back on once the connection is dead.
UINT KeysymToVk(unsigned long ks) {
    if (ks >= XK_a && ks <= XK_z) {
        // Both letter cases end in the capital's code: XK_c is XK_a + 2 and gives 'C', 0x43.
        return static_cast<UINT>('A' + (ks - XK_a));
    }
    if (ks >= XK_A && ks <= XK_Z) {
        return static_cast<UINT>('A' + (ks - XK_A));
    }
    if (ks >= XK_0 && ks <= XK_9) {
        return static_cast<UINT>('0' + (ks - XK_0));
    }
    if (ks >= XK_F1 && ks <= XK_F24) {
        return static_cast<UINT>(0x70 + (ks - XK_F1));
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) {
        // Keypad digits have codes apart from the top row: XK_KP_5 gives 0x65, XK_5 gives 0x35.
        return static_cast<UINT>(0x60 + (ks - XK_KP_0));
    }
    switch (ks) {
    case XK_BackSpace:
        return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
        return 0x09;
    case XK_Clear:
    case XK_KP_Begin:
        return 0x0C;
    case XK_Return:
    case XK_KP_Enter:
        return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
        return 0x10;
    case XK_Control_L:
    case XK_Control_R:
        return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return 0x12;
    case XK_Pause:
        return 0x13;
    case XK_Caps_Lock:
        return 0x14;
    case XK_Escape:
        return 0x1B;
    case XK_space:
    case XK_KP_Space:
        return 0x20;
    case XK_Prior:
    case XK_KP_Prior:
        return 0x21;
    case XK_Next:
    case XK_KP_Next:
        return 0x22;
    case XK_End:
    case XK_KP_End:
        return 0x23;
    case XK_Home:
    case XK_KP_Home:
        return 0x24;
    case XK_Left:
    case XK_KP_Left:
        return 0x25;
    case XK_Up:
    case XK_KP_Up:
        return 0x26;
    case XK_Right:
    case XK_KP_Right:
        return 0x27;
    case XK_Down:
    case XK_KP_Down:
        return 0x28;
    case XK_Print:
        return 0x2C;
    case XK_Insert:
    case XK_KP_Insert:
        return 0x2D;
    case XK_Delete:
    case XK_KP_Delete:
        return 0x2E;
    case XK_Help:
        return 0x2F;
    case XK_KP_Multiply:
        return 0x6A;
    case XK_KP_Add:
        return 0x6B;
    case XK_KP_Separator:
        return 0x6C;
    case XK_KP_Subtract:
        return 0x6D;
    case XK_KP_Decimal:
        return 0x6E;
    case XK_KP_Divide:
        return 0x6F;
    case XK_Num_Lock:
        return 0x90;
    case XK_Scroll_Lock:
        return 0x91;
    // From here on the plain and the shifted sign of a US key share one code, since a virtual key
    // stands for the key and not for the character.
    case XK_semicolon:
    case XK_colon:
        return 0xBA;
    case XK_equal:
    case XK_plus:
        return 0xBB;
    case XK_comma:
    case XK_less:
        return 0xBC;
    case XK_minus:
    case XK_underscore:
        return 0xBD;
    case XK_period:
    case XK_greater:
        return 0xBE;
    case XK_slash:
    case XK_question:
        return 0xBF;
    case XK_grave:
    case XK_asciitilde:
        return 0xC0;
    case XK_bracketleft:
    case XK_braceleft:
        return 0xDB;
    case XK_backslash:
    case XK_bar:
        return 0xDC;
    case XK_bracketright:
    case XK_braceright:
        return 0xDD;
    case XK_apostrophe:
    case XK_quotedbl:
        return 0xDE;
    default:
        return 0;
    }
}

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
