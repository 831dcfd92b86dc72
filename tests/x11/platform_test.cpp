// A small program of our own on the platform, shown by the X11 driver: seen and moved by
// other programs, on the real clipboard as a viewer and as its owner, activated from and
// back to another program's window, taking a drop, found and told by a second copy,
// talking to a fake companion, and ended by a signal.
#include "x11_fixture.h"

#include <windows.h>

#include "kernel/modules.h"
#include "user/window_internal.h"

#include <algorithm>
#include <cstring>

namespace x11test {
namespace {

// What ProbeProc saw, in order of arrival. It is global because the window procedure has no other
// way to reach the test; the test clears a list or notes its size before an action, so that older
// entries are not taken for the result.
struct ProbeLog {
    std::vector<std::chrono::steady_clock::time_point> draws;
    std::string lastText;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<WPARAM, HWND>> activates;
    std::vector<std::vector<std::string>> drops;
    struct Command {
        WPARAM w;
        DWORD l;
        bool outside;
    };
    std::vector<Command> commands;
    int queries = 0;
    std::vector<WPARAM> ends;
    bool sessionOver = false;
} gLog;

// The clipboard's CF_TEXT, or an empty string when the clipboard does not open, holds no text or
// cannot be locked. The text is copied out before the unlock, and the handle is not freed because
// it belongs to the clipboard.
std::string ClipboardText(HWND h) {
    std::string text;
    if (OpenClipboard(h)) {
        HANDLE data = GetClipboardData(CF_TEXT);
        if (data) {
            const char* p = static_cast<const char*>(GlobalLock(data));
            if (p) {
                text = p;
            }
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

using DragQueryFileFn = UINT (*)(HDROP, UINT, LPSTR, UINT);
using DragFinishFn = void (*)(HDROP);
using DragAcceptFilesFn = void (*)(HWND, BOOL);

// Finds an entry of SHELL.DLL by name at run time. Nothing checks F against the real function, so
// the aliases above must match its signature.
template <typename F> F ShellEntry(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibrary("SHELL.DLL"), name)));
}

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_DRAWCLIPBOARD:
        // Stamped before the clipboard is read, so that reading the text does not count in the
        // measured delay.
        gLog.draws.push_back(std::chrono::steady_clock::now());
        gLog.lastText = ClipboardText(h);
        return 0;
    case WM_MOVE:
        // Coordinates left of or above the screen's origin are negative: -5 arrives as the word
        // 65531, and the cast to int16_t makes it -5 again.
        gLog.moves.push_back({static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))});
        break;
    case WM_ACTIVATE:
        gLog.activates.push_back({w, static_cast<HWND>(LOWORD(l))});
        break;
    case WM_DROPFILES: {
        HDROP drop = static_cast<HDROP>(w);
        auto query = ShellEntry<DragQueryFileFn>("DRAGQUERYFILE");
        std::vector<std::string> names;
        // The index 0xFFFF asks for the number of files instead of a name.
        UINT n = query(drop, 0xFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[260];
            query(drop, i, buf, sizeof buf);
            names.push_back(buf);
        }
        // This releases the drop, so the names have to be copied out before it.
        ShellEntry<DragFinishFn>("DRAGFINISH")(drop);
        gLog.drops.push_back(names);
        return 0;
    }
    case WM_COMMAND:
        // The extra info belongs to the message being handled, so it is read here and not later in
        // the test.
        gLog.commands.push_back(
            {w, static_cast<DWORD>(l),
             GetMessageExtraInfo() == static_cast<LONG>(MSGEXTRA_OTHER_PROGRAM)});
        return 0;
    case WM_QUERYENDSESSION:
        // TRUE agrees to the end of the session; the test then expects WM_ENDSESSION to carry
        // TRUE.
        ++gLog.queries;
        return TRUE;
    case WM_ENDSESSION:
        gLog.ends.push_back(w);
        return 0;
    default:
        break;
    }
    return DefWindowProc(h, m, w, l);
}

// Runs the window API on a real X11Driver. The Recorder serves as the sink OpenDriver asks for,
// and is declared before the driver so that it is destroyed after it.
struct PlatformTest : ::testing::Test {
    Recorder unused;
    std::unique_ptr<X11Driver> d;
    HWND hwnd = 0;
    std::vector<pid_t> clients;

    void SetUp() override {
        // A skip returns from here with `d` still null, and TearDown runs all the same, hence its
        // check.
        REQUIRE_DISPLAY();
        win16::SelectCharset(win16::Charset::Utf8);
        d = OpenDriver(unused);
        ASSERT_TRUE(d);
        // Installed before the window is created, since XWindow looks up the window's surface in
        // this driver.
        win16::display::Install(d.get());
        win16::user::SetSessionEndHandler([] { gLog.sessionOver = true; });
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = win16::kProgramInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "ZelbrimProbe";
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd = CreateWindowEx(WS_EX_TOPMOST, "ZelbrimProbe", "Probe",
                              WS_POPUP | WS_BORDER | WS_VISIBLE, 120, 140, 200, 100, 0, 0,
                              win16::kProgramInstance, nullptr);
        ASSERT_NE(hwnd, 0);
        // Other programs may post WM_COMMAND to this window and nothing else; the WM_CLOSE sent
        // near the end of the test relies on it.
        AcceptFromOtherPrograms(hwnd, [](UINT m, WPARAM) -> BOOL { return m == WM_COMMAND; });
        SetClipboardViewer(hwnd);
        UpdateWindow(hwnd);
        SetTimer(hwnd, 1, 10, nullptr); // GetMessage comes back at least this often
    }
    void TearDown() override {
        for (pid_t p : clients) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        if (d) {
            // The display holds a plain pointer to the driver, so it is taken out before the
            // fixture destroys it.
            win16::display::Install(nullptr);
        }
        win16::ResetCharset();
    }
    // The program's message loop, until `done` or `ms`.
    bool Loop(const std::function<bool()>& done, int ms = 5000) {
        DWORD until = d->Now() + static_cast<DWORD>(ms);
        MSG msg;
        while (!done()) {
            // The signed difference stays right when the millisecond counter wraps: from
            // 0xFFFFFFF0, 5000 ms later is 0x1378, and the subtraction still gives 5000. The time
            // is looked at between messages, so the timer from SetUp keeps a quiet window from
            // overrunning it.
            if (static_cast<int32_t>(until - d->Now()) <= 0) {
                return done();
            }
            if (GetMessage(&msg, 0, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        return true;
    }
    // The driver keeps serving while the command runs, as xclip may be asking this very process
    // for its text; a plain wait would hang both. The 30 ms afterwards let the window procedure
    // handle what the command caused.
    std::string Sh(const std::string& cmd) {
        std::string out = RunPumping(*d, cmd);
        Loop([] { return false; }, 30);
        return out;
    }
    Window XWindow() { return d->WindowOf(win16::user::WindowSurfaceId(hwnd)); }
};

// Another program: a window of class ZelTestOther that writes every message of our
// protocol it receives to `logFd`, as "message wParam lParam".
pid_t FakeCompanion(int logFd) {
    // The child loops until it is killed, so its pid goes into `clients` for TearDown.
    return ForkClient([logFd](Display* dpy) {
        Window o = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 400, 200, 150, 0, 0,
                                       WhitePixel(dpy, DefaultScreen(dpy)));
        XClassHint ch{const_cast<char*>("companion"), const_cast<char*>("ZelTestOther")};
        // Set before the window is mapped, so that whoever sees it appear can already read its
        // class.
        XSetClassHint(dpy, o, &ch);
        XMapWindow(dpy, o);
        Atom type = XInternAtom(dpy, "_ZELBRIM_MESSAGE", False);
        XSync(dpy, False);
        for (;;) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == type) {
                char line[96];
                // Xlib hands over 32-bit data as signed longs, so where long has 64 bits
                // 0x80000000 would print as 18446744071562067968; the mask makes it 2147483648.
                int n = std::snprintf(
                    line, sizeof line, "%ld %ld %lu\n", ev.xclient.data.l[0], ev.xclient.data.l[1],
                    static_cast<unsigned long>(ev.xclient.data.l[2]) & 0xffffffffUL);
                [[maybe_unused]] ssize_t w = write(logFd, line, static_cast<size_t>(n));
            }
        }
        return 0;
    });
}

// The steps build on one another: the drop point depends on the earlier move, the companion serves
// both the focus and the message step, and SIGTERM comes last because it ends the session.
TEST_F(PlatformTest, ProgramOnTheDesktop) {
    Loop([] { return false; }, 200);
    Window xw = XWindow();
    ASSERT_NE(xw, 0u);
    // xdotool prints window ids in decimal, while xprop below is given hexadecimal.
    EXPECT_NE(Sh("xdotool search --class ZelbrimProbe").find(std::to_string(xw)),
              std::string::npos);
    EXPECT_NE(Sh("xprop -id " + Hex(xw) + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"),
              std::string::npos);

    // Moved by another program: WM_MOVE with the new client origin, and the new rectangle.
    gLog.moves.clear();
    Sh("xdotool windowmove " + std::to_string(xw) + " 400 300");
    ASSERT_TRUE(Loop([] { return !gLog.moves.empty(); }));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right - r.left, 200);

    // The clipboard: another program's copies reach the viewer; the time from xclip's
    // return to WM_DRAWCLIPBOARD, over 100 copies.
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        std::string text = "copy " + std::to_string(i) + "\nsecond line";
        std::string f = TempFile(text);
        // Counted before xclip starts, as the news may arrive while RunPumping is still waiting
        // for it to return.
        size_t before = gLog.draws.size();
        // Not Sh, whose extra 30 ms of message loop would fall before `returned` and hide the
        // delay being measured.
        RunPumping(*d, "xclip -selection clipboard -i " + f);
        auto returned = std::chrono::steady_clock::now();
        ASSERT_TRUE(Loop([&] { return gLog.draws.size() > before; }));
        double v = std::chrono::duration<double, std::milli>(gLog.draws.back() - returned).count();
        // Negative when the message was handled before xclip's return was noticed; that counts as
        // no delay.
        ms.push_back(v < 0 ? 0 : v);
        EXPECT_EQ(gLog.lastText, "copy " + std::to_string(i) + "\r\nsecond line");
        unlink(f.c_str());
    }
    std::sort(ms.begin(), ms.end());
    // With 100 sorted values the median is the mean of the 50th and 51st, at indices 49 and 50.
    // The times are reported and not checked.
    std::printf("xclip -i to WM_DRAWCLIPBOARD: median %.2f ms, 90th %.2f ms, max %.2f ms\n",
                (ms[49] + ms[50]) / 2, ms[89], ms.back());
    RecordProperty("drawclipboard_median_ms", std::to_string((ms[49] + ms[50]) / 2));

    // Our own text: read back by xclip with LF, and the viewer hears of it once.
    size_t draws = gLog.draws.size();
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    // The text takes 11 bytes, as each accented letter is two in UTF-8, and its final zero makes
    // 12 of the 16.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
    std::strcpy(static_cast<char*>(GlobalLock(h)), "ours\r\n\xc3\xa9t\xc3\xa9");
    GlobalUnlock(h);
    // From here the clipboard owns the memory, so it is not freed.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    EXPECT_EQ(Sh("xclip -selection clipboard -o"), "ours\n\xc3\xa9t\xc3\xa9");
    Loop([] { return false; }, 200);
    EXPECT_EQ(gLog.draws.size(), draws + 1);

    // Focus: from another program's window to ours names it in WM_ACTIVATE;
    // SwitchToThisWindow gives it back.
    int logPipe[2];
    ASSERT_EQ(pipe(logPipe), 0);
    clients.push_back(FakeCompanion(logPipe[1]));
    std::string other;
    ASSERT_TRUE(Loop([&] {
        // Empty until the companion has its window up, so the search is repeated. Sh runs Loop
        // again inside this one.
        other = Sh("xdotool search --class ZelTestOther");
        return !other.empty();
    }));
    other = other.substr(0, other.find('\n'));
    // The other window is made active first, so that activating ours is a real change; the list is
    // cleared in between to leave that change at index 0.
    Sh("xdotool windowactivate --sync " + other);
    gLog.activates.clear();
    Sh("xdotool windowactivate --sync " + std::to_string(xw));
    ASSERT_TRUE(Loop([] { return !gLog.activates.empty(); }));
    HWND foreign = gLog.activates[0].second;
    EXPECT_NE(gLog.activates[0].first, WA_INACTIVE);
    ASSERT_NE(foreign, 0);
    EXPECT_TRUE(IsWindow(foreign));
    // The handle standing for the other program's window is stable: a search by class gives the
    // same one.
    EXPECT_EQ(FindWindow("ZelTestOther", nullptr), foreign);
    SwitchToThisWindow(foreign, TRUE);
    Loop([] { return false; }, 300);
    EXPECT_EQ(Sh("xdotool getactivewindow"), other + "\n");

    // The fake companion hears WM_COMMAND posted to its window.
    EXPECT_TRUE(PostMessage(foreign, WM_COMMAND, 194, 0x00C0FFEE));
    Loop([] { return false; }, 200);
    // A message that did not arrive then fails the comparison instead of blocking the read for
    // good.
    fcntl(logPipe[0], F_SETFL, O_NONBLOCK);
    char buf[256] = {};
    ssize_t n = read(logPipe[0], buf, sizeof buf - 1);
    // 273 is WM_COMMAND (0x0111), and 12648430 is 0x00C0FFEE in decimal.
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "273 194 12648430\n");

    // A drop of two files.
    ShellEntry<DragAcceptFilesFn>("DRAGACCEPTFILES")(hwnd, TRUE);
    Loop([] { return false; }, 50);
    std::string uris = "file:///tmp/one.txt\r\nfile:///tmp/two%20words.txt\r\n";
    // The point lies 50 pixels right of and below the corner at (400, 300), where the move left
    // the window. The source is a process of its own because it waits for answers that this loop
    // has to give.
    pid_t src = ForkClient([&](Display* dpy) { return DragUris(dpy, xw, 450, 350, uris); });
    ASSERT_TRUE(Loop([] { return !gLog.drops.empty(); }));
    EXPECT_EQ(WaitChild(src), 0);
    EXPECT_EQ(gLog.drops[0], (std::vector<std::string>{"/tmp/one.txt", "/tmp/two words.txt"}));

    // A second copy: it sees the first, finds its window by class and posts WM_COMMAND;
    // another message is not taken from outside.
    Recorder rec2;
    // A second connection from the same process is enough to play the second copy.
    auto second = OpenDriver(rec2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->AnotherInstance());
    ForeignId first = second->FindForeign("ZelbrimProbe");
    EXPECT_EQ(first, xw);
    // Sent ahead of WM_COMMAND on the same connection, so once the command is here the WM_CLOSE
    // has had its turn; the single entry in `commands` and the living window show it was refused.
    second->PostForeign(first, WM_CLOSE, 0, 0);
    second->PostForeign(first, WM_COMMAND, 417, 0);
    ASSERT_TRUE(Loop([] { return !gLog.commands.empty(); }));
    Loop([] { return false; }, 100);
    ASSERT_EQ(gLog.commands.size(), 1u);
    EXPECT_EQ(gLog.commands[0].w, 417);
    EXPECT_TRUE(gLog.commands[0].outside);
    EXPECT_TRUE(IsWindow(hwnd)) << "WM_CLOSE came through from outside";

    // SIGTERM: WM_QUERYENDSESSION, then WM_ENDSESSION(TRUE), then the end.
    raise(SIGTERM);
    ASSERT_TRUE(Loop([] { return gLog.sessionOver; }));
    EXPECT_EQ(gLog.queries, 1);
    EXPECT_EQ(gLog.ends, std::vector<WPARAM>{TRUE});
    close(logPipe[0]);
    close(logPipe[1]);
}

} // namespace
} // namespace x11test
