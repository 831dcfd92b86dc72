// The Wayland driver's keys without a compositor: keymaps made by xkbcommon are handed over
// as a compositor does (a file, then key and modifier events), and what the program would
// receive is checked: virtual keys, typed ANSI bytes, modifiers, dead keys and repeat.
#include "display/wayland/keyboard.h"
#include "kernel/charset.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace win16;
using namespace win16::display;
using namespace win16::display::wayland;

namespace {

// The file offset is left at the end of the bytes, so whoever gets the descriptor has to map the
// file or read from an explicit offset. The descriptor is handed on to SetKeymap; no test closes
// it.
int MemFile(const std::string& bytes) {
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return fd;
}

// F_GETFD fails with EBADF on a closed descriptor. The number may be given out again by the next
// open, so the check has to come right after the call that should have closed it.
bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// One callback from the keyboard. In the fixture, st is read inside the callback, so it holds the
// modifiers a program would see while handling that very event, not those after it.
struct Got {
    UINT vk;
    bool down;
    std::string chars;
    InputState st;
};

// Typed text may be in a charset other than UTF-8, so it is printed byte by byte in hex. Going
// through unsigned char keeps a byte such as 0xf6 from being sign-extended to fffffff6.
std::ostream& operator<<(std::ostream& os, const Got& g) {
    os << "vk " << std::hex << g.vk << std::dec << (g.down ? " down" : " up") << " \"";
    for (unsigned char c : g.chars) {
        os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
    return os << "\" shift " << g.st.shift << " control " << g.st.control << " alt " << g.st.alt;
}

// Plays the compositor: its own xkb state for the keymap it sent, and the key and
// modifier events in the order a compositor sends them.
class WaylandKeyboard : public ::testing::Test {
  protected:
    // The unref calls accept null, which is what a test that never calls Load leaves here.
    // ResetCharset undoes SelectCharset, so one test's charset does not reach the next.
    void TearDown() override {
        xkb_state_unref(server_);
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
        ResetCharset();
    }

    // Returns the keymap without a terminating NUL; callers add one if they want it counted. On
    // failure the result is empty and the test is already marked failed.
    std::string KeymapText(const char* layout) {
        xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        xkb_keymap* keymap =
            xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        EXPECT_NE(keymap, nullptr) << "no xkb data for " << layout;
        char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
        std::string result = text ? text : "";
        // xkbcommon allocates this string for the caller, who frees it with free.
        free(text);
        xkb_keymap_unref(keymap);
        return result;
    }

    // Both sides compile the same text, so the modifier masks and layout numbers taken from
    // server_ mean the same to kb. The new server_ state has nothing locked or held, which is why
    // a Caps Lock tapped for one layout is gone after the next Load. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void Load(const char* layout) {
        std::string text = KeymapText(layout);
        // The size a compositor gives counts the terminating NUL.
        ASSERT_TRUE(kb.SetKeymap(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, MemFile(text + '\0'),
                                 static_cast<uint32_t>(text.size() + 1)));
        xkb_state_unref(server_);
        xkb_keymap_unref(keymap_);
        keymap_ = xkb_keymap_new_from_string(context_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
        server_ = xkb_state_new(keymap_);
    }

    // The key goes to kb before the masks that result from it. While the callback for a modifier
    // key runs, kb has therefore only been told the masks from before that key.
    void Send(uint32_t key, bool down) {
        kb.Key(key, down);
        // Before the first Load there is no state to take masks from, so only the key itself is
        // passed on.
        if (!server_) {
            return;
        }
        // xkb key codes are the evdev codes plus 8: KEY_A is 30 and becomes 38. kb.Key takes the
        // evdev code as it is.
        xkb_state_update_key(server_, key + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        kb.SetModifiers(xkb_state_serialize_mods(server_, XKB_STATE_MODS_DEPRESSED),
                        xkb_state_serialize_mods(server_, XKB_STATE_MODS_LATCHED),
                        xkb_state_serialize_mods(server_, XKB_STATE_MODS_LOCKED),
                        xkb_state_serialize_layout(server_, XKB_STATE_LAYOUT_EFFECTIVE));
    }
    void Tap(uint32_t key) {
        Send(key, true);
        Send(key, false);
    }

    // Runs the loop until `n` events have come or a generous deadline passes.
    void RunUntil(size_t n) {
        // The signed difference survives the wrap of the 32-bit clock: a deadline of 0x10 seen
        // from 0xFFFFFFF0 is still 32 ms away. Running out of time is not reported here, so
        // callers check got.size() themselves.
        DWORD deadline = EventLoop::Now() + 5000;
        while (got.size() < n && static_cast<int32_t>(deadline - EventLoop::Now()) > 0) {
            loop.RunOnce(deadline, -1, nullptr);
        }
    }

    xkb_context* context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap_ = nullptr;
    xkb_state* server_ = nullptr;
    // The loop, got and times stand before kb because members are destroyed in reverse: kb refers
    // to the loop, and its callback writes to both vectors.
    EventLoop loop;
    std::vector<Got> got;
    // Runs parallel to got, but got.clear() does not empty it. The indexes match only until got is
    // first cleared.
    std::vector<DWORD> times;
    Keyboard kb{loop, [this](UINT vk, bool down, const std::string& chars) {
                    got.push_back({vk, down, chars, kb.Modifiers()});
                    times.push_back(EventLoop::Now());
                }};
};

// One row of the table below. A vk of 0 means the key has no virtual key, and then its release is
// not reported either.
struct Press {
    const char* layout;
    std::vector<uint32_t> locks; // tapped first
    std::vector<uint32_t> held;  // held around the key
    uint32_t key;
    UINT vk;
    const char* chars; // UTF-8
    bool shift, control, alt;
};

TEST_F(WaylandKeyboard, PressesGiveTheVirtualKeyTheTypedTextAndTheModifiers) {
    // The control code for Ctrl+A is 'a' (0x61) cut to its low five bits, 0x01. Alt+F types a
    // small f although an earlier row locked Caps Lock, so the rows depend on Load starting
    // without locks.
    const Press presses[] = {
        {"us", {}, {}, KEY_A, 'A', "a", false, false, false},
        {"us", {}, {KEY_LEFTSHIFT}, KEY_A, 'A', "A", true, false, false},
        {"us", {KEY_CAPSLOCK}, {}, KEY_A, 'A', "A", false, false, false},
        {"us", {}, {KEY_LEFTCTRL}, KEY_A, 'A', "\x01", false, true, false},
        {"us", {}, {KEY_LEFTALT}, KEY_F, 'F', "f", false, false, true},
        {"us", {}, {}, KEY_ENTER, 0x0D, "\r", false, false, false},
        {"us", {}, {KEY_RIGHTCTRL}, KEY_ENTER, 0x0D, "\r", false, true, false},
        {"us", {}, {}, KEY_TAB, 0x09, "\t", false, false, false},
        {"us", {}, {}, KEY_ESC, 0x1B, "\x1b", false, false, false},
        {"us", {}, {}, KEY_BACKSPACE, 0x08, "\b", false, false, false},
        {"us", {}, {}, KEY_DELETE, 0x2E, "", false, false, false},
        {"us", {}, {}, KEY_F10, 0x79, "", false, false, false},
        {"us", {}, {}, KEY_DOWN, 0x28, "", false, false, false},
        // The keypad's key is the unlocked one, as the base keysym is on X11.
        {"us", {}, {}, KEY_KP1, 0x23, "", false, false, false},
        {"us", {KEY_NUMLOCK}, {}, KEY_KP1, 0x23, "1", false, false, false},
        {"us", {}, {}, KEY_KPENTER, 0x0D, "\r", false, false, false},
        // The layout decides: the German Z key is Y; AltGr is not Alt.
        {"de", {}, {}, KEY_Z, 'Y', "y", false, false, false},
        {"de", {}, {}, KEY_SEMICOLON, 0, "\xc3\xb6", false, false, false},
        {"de", {}, {KEY_RIGHTALT}, KEY_E, 'E', "\xe2\x82\xac", false, false, false},
    };
    // The expected texts are UTF-8, so the typed bytes can be compared without conversion.
    SelectCharset(Charset::Utf8);
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.layout) + " key " + std::to_string(p.key));
        Load(p.layout);
        // A lock stays on after its tap, while the held keys must stay down until the key under
        // test has come and gone.
        for (uint32_t k : p.locks) {
            Tap(k);
        }
        for (uint32_t k : p.held) {
            Send(k, true);
        }
        // Locks and held modifiers report events of their own; dropping them makes got[0] the
        // press under test.
        got.clear();
        Tap(p.key);
        // A key without a virtual key has only its text to tell, as on X11.
        ASSERT_EQ(got.size(), p.vk ? 2u : 1u);
        EXPECT_EQ(got[0].vk, p.vk) << got[0];
        EXPECT_TRUE(got[0].down);
        EXPECT_EQ(got[0].chars, p.chars) << got[0];
        EXPECT_EQ(got[0].st.shift, p.shift) << got[0];
        EXPECT_EQ(got[0].st.control, p.control) << got[0];
        EXPECT_EQ(got[0].st.alt, p.alt) << got[0];
        // The release names the same virtual key but carries no text, so a character is typed once
        // per tap.
        if (p.vk) {
            EXPECT_EQ(got[1].vk, p.vk) << got[1];
            EXPECT_FALSE(got[1].down);
            EXPECT_EQ(got[1].chars, "") << got[1];
        }
        for (uint32_t k : p.held) {
            Send(k, false);
        }
    }
}

TEST_F(WaylandKeyboard, ModifierKeysCountFromTheirOwnPressAndRelease) {
    // The compositor tells the new modifiers only after the key itself.
    Load("us");
    // The callback runs inside kb.Key, before Send passes on the masks. At the press the last mask
    // has no Alt yet, and at the release it still has it, so both values of st.alt must come from
    // the key itself.
    Send(KEY_LEFTALT, true);
    Send(KEY_LEFTALT, false);
    Send(KEY_RIGHTSHIFT, true);
    Send(KEY_RIGHTSHIFT, false);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].vk, 0x12u);
    EXPECT_TRUE(got[0].st.alt) << got[0];
    EXPECT_EQ(got[1].vk, 0x12u);
    EXPECT_FALSE(got[1].st.alt) << got[1];
    EXPECT_EQ(got[2].vk, 0x10u);
    EXPECT_TRUE(got[2].st.shift) << got[2];
    EXPECT_FALSE(got[3].st.shift) << got[3];
    // By now the masks have followed the last release, and they must agree with what the keys
    // alone said.
    EXPECT_FALSE(kb.Modifiers().shift || kb.Modifiers().control || kb.Modifiers().alt);
}

TEST_F(WaylandKeyboard, TextOutsideAsciiIsWholeCharactersOfTheAnsiSet) {
    // Here o-umlaut and the euro sign, two and three bytes in UTF-8, must each arrive as a single
    // byte.
    SelectCharset(Charset::Windows1252);
    Load("de");
    Tap(KEY_SEMICOLON);
    Send(KEY_RIGHTALT, true);
    Tap(KEY_E);
    Send(KEY_RIGHTALT, false);
    // The three are the press of the o-umlaut key, whose release is silent for want of a virtual
    // key, and the press and release of E.
    ASSERT_EQ(got.size(), 3u); // AltGr itself has no virtual key
    EXPECT_EQ(got[0].chars, "\xf6") << got[0];
    EXPECT_EQ(got[1].chars, "\x80") << got[1]; // the euro sign's place in Windows-1252
}

TEST_F(WaylandKeyboard, DeadKeysComposeWithTheNextKey) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string before = saved ? saved : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    // A second keyboard is needed because the fixture's kb was built before the locale was set.
    // C.UTF-8 has to hold only during this construction, and the old value, or its absence, is put
    // back right after.
    Keyboard composing(loop, [this](UINT vk, bool down, const std::string& chars) {
        got.push_back({vk, down, chars, {}});
    });
    saved ? setenv("LC_ALL", before.c_str(), 1) : unsetenv("LC_ALL");
    SelectCharset(Charset::Utf8);
    std::string text = KeymapText("de");
    // This size leaves out the terminating NUL, unlike the one in Load; a keymap must be accepted
    // either way.
    ASSERT_TRUE(composing.SetKeymap(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, MemFile(text),
                                    static_cast<uint32_t>(text.size())));
    // dead acute, then e; then dead acute, then q, which makes nothing.
    for (uint32_t key : {KEY_EQUAL, KEY_E, KEY_EQUAL, KEY_Q, KEY_E}) {
        composing.Key(key, true);
        composing.Key(key, false);
    }
    // Ten key calls give five events. Both taps of the dead key are silent, e gives a press and a
    // release, q only its release, and the last e both again. That plain e shows that the failed
    // sequence leaves nothing behind.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(got[0].down);
    EXPECT_EQ(got[0].chars, "\xc3\xa9") << got[0];
    EXPECT_EQ(got[1].vk, static_cast<UINT>('E'));
    EXPECT_FALSE(got[1].down);
    EXPECT_EQ(got[2].vk, static_cast<UINT>('Q')); // the release of the swallowed q
    EXPECT_FALSE(got[2].down);
    EXPECT_EQ(got[3].vk, static_cast<UINT>('E'));
    EXPECT_EQ(got[3].chars, "e") << got[3];
}

TEST_F(WaylandKeyboard, UnusableKeymapsAreRefusedAndTheirKeysDropped) {
    std::string good = KeymapText("us");
    struct Bad {
        const char* what;
        uint32_t format;
        std::string bytes;
        uint32_t size;
    };
    const Bad bads[] = {
        {"garbage", WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, "xkb_keymap { nonsense", 22},
        {"size 0", WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, good, 0},
        {"no keymap", WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP, good,
         static_cast<uint32_t>(good.size())},
        {"larger than its file", WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, good.substr(0, 8192), 1u << 20},
        {"huge", WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, good, 1u << 30},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.what);
        // A working keymap is loaded before each refusal, so the dropped keys show that the
        // refused one displaced it instead of leaving it in use.
        Load("us");
        int fd = MemFile(b.bytes);
        EXPECT_FALSE(kb.SetKeymap(b.format, fd, b.size));
        // SetKeymap owns the descriptor even when it refuses the keymap; without the close, each
        // refusal would leak one.
        EXPECT_FALSE(IsOpen(fd));
        got.clear();
        // Sent straight to kb: Send would add masks from server_, which still has the keymap from
        // Load.
        kb.Key(KEY_A, true);
        kb.Key(KEY_A, false);
        EXPECT_TRUE(got.empty());
        // A dropped press must not start a repeat either.
        EXPECT_FALSE(loop.NextTimer());
    }
    // A refusal is not final: the next good keymap brings the keys back.
    Load("us");
    Tap(KEY_A);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(WaylandKeyboard, HeldKeysRepeatAsPressesUntilReleased) {
    Load("us");
    // The rate is in keys per second and the delay in milliseconds: the first repeat comes after
    // 120 ms, the later ones 1000 / 50 = 20 ms apart.
    const int32_t rate = 50, delay = 120;
    kb.SetRepeat(rate, delay);
    Send(KEY_A, true);
    // The real press and three repeats. A repeat looks like any other press, text included, and no
    // release comes between them.
    RunUntil(4);
    ASSERT_EQ(got.size(), 4u);
    for (const Got& g : got) {
        EXPECT_EQ(g.vk, static_cast<UINT>('A'));
        EXPECT_TRUE(g.down);
        EXPECT_EQ(g.chars, "a");
    }
    // Only lower bounds are checked, since a busy machine may run a timer late but never early.
    EXPECT_GE(static_cast<int32_t>(times[1] - times[0]), delay);
    EXPECT_GE(static_cast<int32_t>(times[3] - times[2]), 1000 / rate);
    Send(KEY_A, false);
    EXPECT_FALSE(got.back().down);
    EXPECT_FALSE(loop.NextTimer());

    // Another key's press takes over; modifiers do not repeat.
    got.clear();
    Send(KEY_A, true);
    Send(KEY_B, true);
    RunUntil(4);
    // The presses of A and B, then two repeats of B. The loop does not run between the two sends,
    // so no repeat of A can slip in before B takes over.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].vk, static_cast<UINT>('B'));
    EXPECT_EQ(got[3].vk, static_cast<UINT>('B'));
    Send(KEY_A, false); // not the repeating key
    EXPECT_TRUE(loop.NextTimer());
    // Shift does not repeat, yet its press ends the repeat of B, which is still held down.
    Send(KEY_LEFTSHIFT, true);
    EXPECT_FALSE(loop.NextTimer());
    Send(KEY_LEFTSHIFT, false);
    Send(KEY_B, false);

    // Leaving the surface and a rate of 0 stop it too.
    Send(KEY_C, true);
    EXPECT_TRUE(loop.NextTimer());
    kb.Leave();
    EXPECT_FALSE(loop.NextTimer());
    Send(KEY_C, false);
    Send(KEY_C, true);
    // A rate of 0 must cancel the repeat already running; the press after it shows that no new one
    // starts.
    kb.SetRepeat(0, delay);
    EXPECT_FALSE(loop.NextTimer());
    Send(KEY_C, false);
    Send(KEY_C, true);
    EXPECT_FALSE(loop.NextTimer());
}

} // namespace
