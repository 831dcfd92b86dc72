// Our windows on a real desktop (openbox on Xvfb), input, focus and other programs'
// windows, drops from an XDND source of our own, a second copy, and the end of the
// session.
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>

namespace x11test {
namespace {

using win16::display::x11::kWmCommand;

struct DesktopTest : ::testing::Test {
    Recorder rec;
    std::unique_ptr<X11Driver> d;
    SurfaceId s = 0;
    Window w = 0;
    std::vector<pid_t> clients;

    void SetUp() override {
        REQUIRE_DISPLAY();
        win16::SelectCharset(win16::Charset::Utf8);
        d = OpenDriver(rec);
        ASSERT_TRUE(d);
    }
    void TearDown() override {
        for (pid_t p : clients) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        win16::ResetCharset();
    }
    // A shown window of ours, painted: red left half, blue right half.
    void Show(ScreenRect r, bool topmost = false, const char* cls = "ZelbrimProbe") {
        SurfaceParams p;
        p.className = cls;
        p.title = "Probe \xc3\xa9";
        p.rect = r;
        p.topmost = topmost;
        s = d->CreateSurface(p);
        w = d->WindowOf(s);
        d->ShowSurface(s, true);
        ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.exposed.empty(); }));
        Paint(r.Width(), r.Height());
    }
    void Paint(int width, int height) {
        win16::Surface px;
        px.Resize(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                px.Row(y)[x] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
            }
        }
        d->Present(s, px, {0, 0, width, height});
    }
    std::string Sh(const std::string& cmd) { return RunPumping(*d, cmd); }
    std::string PixelAt(int x, int y) {
        // In the build, which is the user's own: a file of that name in /tmp may be another's.
        std::string png = std::string(ZELBRIM_BINARY_DIR) + "/x11-shot.png";
        Sh("import -window root " + png);
        return Sh("convert " + png + " -format '%[pixel:p{" + std::to_string(x) + "," +
                  std::to_string(y) + "}]' info:");
    }
};

// ImageMagick may print a colour by its name or as a tuple such as srgb(255,0,0), so both forms
// count.
bool IsRed(const std::string& p) {
    return p == "red" || p.find("(255,0,0)") != std::string::npos;
}
bool IsBlue(const std::string& p) {
    return p == "blue" || p.find("(0,0,255)") != std::string::npos;
}

TEST_F(DesktopTest, WindowIsFoundTopmostMovesAndRepaints) {
    Show({100, 120, 340, 280}, true);
    EXPECT_NE(Sh("xdotool search --class ZelbrimProbe").find(std::to_string(w)), std::string::npos);
    std::string props = Sh("xprop -id " + Hex(w) + " WM_CLASS _NET_WM_NAME _NET_WM_STATE");
    EXPECT_NE(props.find("\"zelbrim\", \"ZelbrimProbe\""), std::string::npos) << props;
    EXPECT_NE(props.find("Probe \xc3\xa9"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    // The window spans x 100 to 340, so its colours meet at 100 + 240 / 2 = 220: 160 lies in the
    // red half and 280 in the blue one.
    EXPECT_TRUE(IsRed(PixelAt(160, 200)));
    EXPECT_TRUE(IsBlue(PixelAt(280, 200)));

    // Moved by another program: reported. Moved by us: not reported, but done.
    Sh("xdotool windowmove " + std::to_string(w) + " 400 300");
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.moved.empty(); }));
    EXPECT_EQ(rec.moved.back().second.left, 400);
    EXPECT_EQ(rec.moved.back().second.top, 300);
    EXPECT_EQ(rec.moved.back().second.Width(), 240);
    // The count is taken after the outside move has been reported, so any growth from here on
    // would come from our own MoveSurface.
    size_t moves = rec.moved.size();
    d->MoveSurface(s, {50, 60, 290, 220});
    EXPECT_TRUE(PumpUntil(*d, [&] {
        return Sh("xdotool getwindowgeometry " + std::to_string(w)).find("Position: 50,60") !=
               std::string::npos;
    }));
    // Once the window manager's answers to that move have come in too.
    Sh("xprop -id " + Hex(w) + " WM_NAME");
    d->Poll();
    EXPECT_EQ(rec.moved.size(), moves);

    // Covered by another window and uncovered: repainted from our pixels.
    size_t exposures = rec.exposed.size();
    // The cover spans 40,40 to 440,340 and so hides all of our window at 50,60 to 290,220.
    // Override-redirect keeps the window manager from moving or framing it. When the child
    // returns, its connection closes, the server destroys the cover, and ours is exposed again.
    pid_t cover = ForkClient([](Display* dpy) {
        XSetWindowAttributes wa{};
        wa.override_redirect = True;
        wa.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
        Window c =
            XCreateWindow(dpy, DefaultRootWindow(dpy), 40, 40, 400, 300, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &wa);
        XMapRaised(dpy, c);
        XSync(dpy, False);
        usleep(300000);
        return 0;
    });
    EXPECT_EQ(WaitChild(cover), 0);
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.exposed.size() > exposures; }));
    auto [es, er] = rec.exposed.back();
    EXPECT_EQ(es, s);
    // The test plays the program's part here: the exposure only tells that pixels are needed, and
    // Present supplies them. The red half now runs from x 50 to 170, so the probe at 60,100 must
    // be red.
    Paint(240, 160);
    EXPECT_TRUE(IsRed(PixelAt(60, 100)));

    // The window manager is what changes _NET_WM_STATE on a mapped window, some time after it is
    // asked, so the property is polled and not read once.
    d->Restack(s, ZOrder::NoTopmost);
    EXPECT_TRUE(PumpUntil(*d, [&] {
        return Sh("xprop -id " + Hex(w) + " _NET_WM_STATE").find("ABOVE") == std::string::npos;
    }));
    Sh("import -window root " + std::string(ZELBRIM_BINARY_DIR) + "/x11-desktop.png");
}

TEST_F(DesktopTest, HiddenByAnotherProgramReadsHiddenAndComesBack) {
    Show({200, 200, 300, 260});
    Sh("xdotool windowunmap " + std::to_string(w));
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.visibility.empty(); }));
    EXPECT_EQ(rec.visibility.back(), std::make_pair(s, false));
    // The program never hid this window itself, so showing it works only if the driver treats it
    // as hidden after the outside unmap and does not skip the request as already done.
    d->ShowSurface(s, true);
    EXPECT_TRUE(PumpUntil(
        *d, [&] { return Sh("xwininfo -id " + Hex(w)).find("IsViewable") != std::string::npos; }));
}

// A workspace switch hides our window; shown again by the program, it comes to the
// workspace in view (the window manager would ignore a plain map on another workspace).
// A window on every workspace is never hidden by a switch.
TEST_F(DesktopTest, ShownAgainAfterAWorkspaceSwitchItComesToTheWorkspaceInView) {
    Show({200, 200, 300, 260});
    // The window manager assigns the workspace when it takes the window over. Switching before
    // that could place the new window on workspace 1, and then nothing would be hidden.
    ASSERT_TRUE(PumpUntil(
        *d, [&] { return Sh("xdotool get_desktop_for_window " + std::to_string(w)) == "0\n"; }));
    Sh("xdotool set_desktop 1");
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.visibility.empty(); }));
    EXPECT_EQ(rec.visibility.back(), std::make_pair(s, false));
    d->ShowSurface(s, true);
    bool viewable = PumpUntil(
        *d, [&] { return Sh("xwininfo -id " + Hex(w)).find("IsViewable") != std::string::npos; });
    // The workspace is read before switching back, and the checks come after it, so a failed
    // EXPECT still leaves the shared desktop on workspace 0.
    std::string desktop = Sh("xdotool get_desktop_for_window " + std::to_string(w));
    Sh("xdotool set_desktop 0");
    EXPECT_TRUE(viewable);
    EXPECT_EQ(desktop, "1\n");

    d->SetEveryDesktop(s, true);
    // 4294967295 is 0xFFFFFFFF, the value _NET_WM_DESKTOP holds for a window on all workspaces.
    // Waiting for it makes sure the window manager has taken the request before the next switch.
    ASSERT_TRUE(PumpUntil(*d, [&] {
        return Sh("xprop -id " + Hex(w) + " _NET_WM_DESKTOP").find("4294967295") !=
               std::string::npos;
    }));
    // Going back to workspace 0 left the window behind on workspace 1, which may have been
    // reported as one more hiding. The count is therefore taken only now, once the window is on
    // every workspace.
    size_t hidden = rec.visibility.size();
    Sh("xdotool set_desktop 1");
    ASSERT_TRUE(PumpUntil(*d, [&] { return Sh("xdotool get_desktop") == "1\n"; }));
    // The switch is done once the window manager answers after it.
    Sh("xprop -root _NET_CURRENT_DESKTOP");
    viewable = Sh("xwininfo -id " + Hex(w)).find("IsViewable") != std::string::npos;
    Sh("xdotool set_desktop 0");
    EXPECT_TRUE(viewable);
    EXPECT_EQ(rec.visibility.size(), hidden);
}

TEST_F(DesktopTest, OwnedDialogAndMenuWithGrabs) {
    Show({100, 100, 300, 200});
    SurfaceParams dp;
    dp.className = "ZelbrimDialog";
    dp.owner = s;
    dp.rect = {120, 120, 260, 180};
    SurfaceId dialog = d->CreateSurface(dp);
    d->ShowSurface(dialog, true);
    SurfaceParams mp;
    mp.kind = SurfaceKind::PopupMenu;
    mp.className = "ZelbrimMenu";
    mp.rect = {110, 110, 190, 170};
    SurfaceId menu = d->CreateSurface(mp);
    d->ShowSurface(menu, true);
    // X grants a pointer grab only on a viewable window. The menu is override-redirect, so the
    // server maps it without waiting for the window manager, and a grab can follow the show at
    // once.
    d->GrabInput(menu, true);
    ASSERT_TRUE(PumpUntil(*d, [&] {
        return Sh("xwininfo -id " + Hex(d->WindowOf(menu))).find("IsViewable") != std::string::npos;
    }));
    std::string dprops =
        Sh("xprop -id " + Hex(d->WindowOf(dialog)) + " WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE");
    EXPECT_NE(dprops.find(Hex(w)), std::string::npos) << dprops;
    EXPECT_NE(dprops.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << dprops;
    EXPECT_NE(Sh("xwininfo -id " + Hex(d->WindowOf(menu))).find("Override Redirect State: yes"),
              std::string::npos);
    // While grabbed, a click far away still comes to the menu (so it can close).
    rec.buttons.clear();
    // The point is far outside the menu, which ends at 190,170. The press and the release make the
    // two records, and x stays 800 because buttons are reported in screen coordinates.
    Sh("xdotool mousemove 800 600 click 1");
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.buttons.size() >= 2; }));
    EXPECT_EQ(rec.buttons[0].s, menu);
    EXPECT_EQ(rec.buttons[0].x, 800);
    d->GrabInput(menu, false);
    d->DestroySurface(menu);
    rec.buttons.clear();
    // 150,150 lies where the menu was and inside the dialog too. The click must reach one of the
    // remaining surfaces; a grab left behind would keep it from them.
    Sh("xdotool mousemove 150 150 click 1");
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.buttons.size() >= 2; }));
    EXPECT_NE(rec.buttons[0].s, menu);
}

TEST_F(DesktopTest, CloseButtonAsksToClose) {
    Show({10, 10, 110, 60});
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the route a window manager's close request takes. Closing the display
    // afterwards flushes it out.
    XSendEvent(other, w, False, NoEventMask, &ev);
    XCloseDisplay(other);
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.closes.empty(); }));
    EXPECT_EQ(rec.closes[0], s);
}

TEST_F(DesktopTest, KeysAndMouse) {
    Show({100, 100, 340, 260});
    d->Activate(s);
    // Key events go to the window with the focus, so typing before the focus has arrived would
    // lose the first keys.
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.focus.empty() && rec.focus.back().first == s; }));
    Sh("xdotool key a shift+b Return Delete F5");
    // A key that types a character of two UTF-8 bytes: a spare keycode made 'é' (for
    // good, so no remapping races with our reading of the key).
    Display* kd = XOpenDisplay(nullptr);
    int minK = 0, maxK = 0, per = 0;
    XDisplayKeycodes(kd, &minK, &maxK);
    KeySym* map = XGetKeyboardMapping(kd, static_cast<KeyCode>(minK), maxK - minK + 1, &per);
    int spare = 0;
    // The table holds per keysyms for each keycode, starting at minK: with minK 8 and per 7,
    // keycode 10 has entries 14 to 20. The search goes down from the top and stops at the first
    // keycode whose entries are all NoSymbol; zero means none was free.
    for (int k = maxK; k >= minK && !spare; --k) {
        bool empty = true;
        for (int i = 0; i < per; ++i) {
            empty = empty && map[(k - minK) * per + i] == NoSymbol;
        }
        spare = empty ? k : 0;
    }
    XFree(map);
    ASSERT_NE(spare, 0);
    KeySym eacute[2] = {XK_eacute, XK_Eacute};
    XChangeKeyboardMapping(kd, spare, 2, eacute, 1);
    // xdotool looks the keysym up over a connection of its own, so the server must have handled
    // the new mapping before the command starts.
    XSync(kd, False);
    // The server tells every client of the new mapping before it sends the key.
    Sh("xdotool key eacute");
    // Seven keys go down: a, Shift, B, Enter, Delete, F5 and the new one.
    ASSERT_TRUE(PumpUntil(*d, [&] {
        return std::count_if(rec.keys.begin(), rec.keys.end(), [](auto& k) { return k.down; }) >= 7;
    }));
    // The mapping belongs to the server and would outlast this test. It is cleared only after the
    // seventh key has been read, because the driver needs it to turn that key into text.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(kd, spare, 2, none, 1);
    XCloseDisplay(kd);
    std::vector<std::pair<UINT, std::string>> downs;
    for (auto& k : rec.keys) {
        if (k.down) {
            downs.push_back({k.vk, k.chars});
        }
    }
    // Only keys that type something carry characters. Delete is expected to have none, although
    // X's own lookup gives it the control character 0x7F.
    std::vector<std::pair<UINT, std::string>> want = {{'A', "a"},   {0x10, ""}, {'B', "B"},
                                                      {0x0D, "\r"}, {0x2E, ""}, {0x74, ""}};
    // std::equal reads six entries of downs without checking its length, so this must stop the
    // test first. The seventh is checked apart, by its text alone.
    ASSERT_GE(downs.size(), want.size() + 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), downs.begin())) << [&] {
        std::string keys;
        for (auto& [vk, chars] : downs) {
            keys += std::to_string(vk) + "'" + chars + "' ";
        }
        return keys;
    }();
    EXPECT_EQ(downs.back().second, "\xc3\xa9");
    auto shiftB = std::find_if(rec.keys.begin(), rec.keys.end(),
                               [](auto& k) { return k.vk == 'B' && k.down; });
    ASSERT_NE(shiftB, rec.keys.end());
    EXPECT_TRUE(shiftB->st.shift);

    // X delivers a wheel step as a press and release of button 4. It must count as one wheel step
    // and not as a button, which leaves four button records: left down and up, right down and up.
    Sh("xdotool mousemove 150 170 click 1 click 3 click 4");
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.buttons.size() >= 4 && rec.wheels >= 1; }));
    ASSERT_EQ(rec.buttons.size(), 4u);
    EXPECT_EQ(rec.buttons[0].b, ButtonLeft);
    EXPECT_TRUE(rec.buttons[0].down);
    EXPECT_EQ(rec.buttons[0].x, 150);
    EXPECT_EQ(rec.buttons[0].y, 170);
    EXPECT_FALSE(rec.buttons[1].down);
    EXPECT_EQ(rec.buttons[2].b, ButtonRight);
    EXPECT_EQ(rec.wheels, 1);
    int x = 0, y = 0;
    d->CursorPos(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 170);
}

// A plain window of another program, for focus to come from and go back to.
pid_t OtherProgram() {
    return ForkClient([](Display* dpy) {
        Window o = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 500, 400, 200, 150, 0, 0,
                                       WhitePixel(dpy, DefaultScreen(dpy)));
        XClassHint ch{const_cast<char*>("other"), const_cast<char*>("ZelTestOther")};
        XSetClassHint(dpy, o, &ch);
        XMapWindow(dpy, o);
        XSync(dpy, False);
        for (;;) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
        // Never reached, since the client runs until it is killed; it gives the lambda its int
        // return type.
        return 0;
    });
}

TEST_F(DesktopTest, FocusNamesTheOtherProgramAndGoesBack) {
    clients.push_back(OtherProgram());
    std::string id;
    ASSERT_TRUE(PumpUntil(*d, [&] {
        id = Sh("xdotool search --class ZelTestOther");
        return !id.empty();
    }));
    Window other = std::stoul(id);
    // The class was set as ZelTestOther, so finding it in lower case shows that the lookup ignores
    // case.
    EXPECT_EQ(d->FindForeign("zeltestother"), other);
    // Found as soon as it exists; shown once the window manager has mapped it.
    ASSERT_TRUE(PumpUntil(*d, [&] { return d->QueryForeign(other).visible; }));
    ForeignInfo info = d->QueryForeign(other);
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.className, "ZelTestOther");
    // No window has this id, so the server answers with an error. Xlib's default handler would end
    // the program on it; the query has to report a missing window instead.
    EXPECT_FALSE(d->QueryForeign(0x7ffffff0).exists);

    // The other window gets the focus first, so that the focus record for ours can name it as the
    // one the focus came from.
    Sh("xdotool windowactivate --sync " + id);
    Show({100, 100, 300, 200});
    d->Activate(s);
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.focus.empty(); }));
    EXPECT_EQ(rec.focus[0].first, s);
    EXPECT_EQ(rec.focus[0].second, other);
    // The window manager is done with our new window (it may focus it once more) before
    // the focus goes back.
    ASSERT_TRUE(
        PumpUntil(*d, [&] { return Sh("xdotool getactivewindow") == std::to_string(w) + "\n"; }));

    EXPECT_TRUE(d->ActivateForeign(other));
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.focus.size() >= 2; }));
    // A zero surface means that the focus went to none of our windows; the second member then
    // names the window that has it now.
    EXPECT_EQ(rec.focus[1].first, 0u);
    EXPECT_EQ(rec.focus[1].second, other);
    // Both strings are xdotool output and end in a newline, so they compare as they are;
    // std::stoul above stopped at that newline.
    EXPECT_EQ(Sh("xdotool getactivewindow"), id);
}

// The user clicks another program and comes straight back, before the loss of focus is
// confirmed: that is a new activation, from the other program, and not a pass between
// our own windows.
TEST_F(DesktopTest, FocusBackWithinAMomentStillNamesTheOtherProgram) {
    clients.push_back(OtherProgram());
    std::string id;
    ASSERT_TRUE(PumpUntil(*d, [&] {
        id = Sh("xdotool search --onlyvisible --class ZelTestOther");
        return !id.empty();
    }));
    Window other = std::stoul(id);
    Show({100, 100, 300, 200});
    d->Activate(s);
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.focus.empty(); }));
    ASSERT_TRUE(
        PumpUntil(*d, [&] { return Sh("xdotool getactivewindow") == std::to_string(w) + "\n"; }));
    size_t before = rec.focus.size();

    // Both changes reach the driver in one go.
    Shell("xdotool windowactivate --sync " + std::to_string(other) + " windowactivate --sync " +
          std::to_string(w));
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.focus.size() >= before + 2; }))
        << "focus events: " << rec.focus.size() - before;
    EXPECT_EQ(rec.focus[before].first, 0u);
    EXPECT_EQ(rec.focus[before].second, other);
    EXPECT_EQ(rec.focus[before + 1].first, s);
    EXPECT_EQ(rec.focus[before + 1].second, other);
}

TEST_F(DesktopTest, DropOfTwoFilesArrivesInOrder) {
    Show({100, 100, 300, 250});
    Window target = w;
    std::string uris = "file:///tmp/a%20b.txt\r\n# a comment\r\nfile:///tmp/%C3%BC.txt\r\n";
    // Not accepting files: refused.
    pid_t refused = ForkClient([&](Display* dpy) { return DragUris(dpy, target, 150, 150, uris); });
    int st = -1;
    // The source needs the driver's answers to finish, so a blocking waitpid would leave both
    // sides waiting. If time runs out, st is still -1, which WIFEXITED does not take for an exit,
    // and the check fails.
    PumpUntil(*d, [&] { return waitpid(refused, &st, WNOHANG) == refused; });
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << "the source was not told no";

    d->AcceptFiles(s, true);
    pid_t src = ForkClient([&](Display* dpy) { return DragUris(dpy, target, 150, 160, uris); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.drops.empty(); }));
    EXPECT_EQ(WaitChild(src), 0);
    EXPECT_EQ(rec.drops[0].s, s);
    EXPECT_EQ(rec.drops[0].x, 150);
    EXPECT_EQ(rec.drops[0].y, 160);
    EXPECT_EQ(rec.drops[0].paths, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/\xc3\xbc.txt"}));

    d->AcceptFiles(s, false);
    EXPECT_EQ(Sh("xprop -id " + Hex(w) + " XdndAware").find("ATOM"), std::string::npos);
}

TEST(UriListTest, FileUrisBecomeNativePaths) {
    using win16::display::UriListToPaths;
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///home/u/a.txt\r\nfile:///home/u/b%20c.txt\r\n",
         {"/home/u/a.txt", "/home/u/b c.txt"}},
        {"file://localhost/x\nfile://myhost/y\nfile://elsewhere/z\n", {"/x", "/y"}},
        {"# comment\r\n\r\nhttp://example.com/a\r\nfile:relative\r\nfile:/short\r\n", {"/short"}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///ok%2Fslash", {"/ok/slash"}},
        {"file:///q?x=1\nfile:///frag#a\nfile:///\xc3\xa9t\xc3\xa9",
         {"/q?x=1", "/frag#a", "/\xc3\xa9t\xc3\xa9"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UriListToPaths(c.list, "myhost"), c.paths) << c.list;
    }
    std::string many;
    for (int i = 0; i < 5000; ++i) {
        many += "file:///f" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(UriListToPaths(many, "h").size(), 4096u);
    EXPECT_TRUE(UriListToPaths("file:///" + std::string(5000, 'a'), "h").empty());
}

// Every name of a local file is kept but one that a CR LF list cannot carry; the name is
// the URI's path decoded once, so it names no other file than the URI shows.
TEST(UriListTest, NamesOfLocalFilesAreKeptWholeButForLineBreaks) {
    using win16::display::UriListToPaths;
    struct Case {
        const char* uri;
        const char* path; // nullptr: left out
    } cases[] = {
        {"file:///home/u/a%09b.txt", "/home/u/a\tb.txt"},
        {"file:///home/u/raw\ttab", "/home/u/raw\ttab"},
        {"file:///home/u/What?.txt", "/home/u/What?.txt"},
        {"file:///home/u/notes#2.txt", "/home/u/notes#2.txt"},
        {"file://myhost/x?y#z", "/x?y#z"},
        {"file:///esc%1Bape%7F", "/esc\x1b"
                                 "ape\x7f"},
        {"file:///once%2541", "/once%41"},
        {"file:///a/.../b/..c/.d", "/a/.../b/..c/.d"},
        {"file:///cr%0Dx", nullptr},
        {"file:///lf%0ax", nullptr},
        {"file:///raw\rcr", nullptr},
        {"file:///nul%00x", nullptr},
        // A name as the source wrote it, dot segments and all.
        {"file:///tmp/x#/../y", "/tmp/x#/../y"},
        {"file:///a/%2E%2E/b", "/a/../b"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        if (c.path)
            expected.push_back(c.path);
        EXPECT_EQ(UriListToPaths(std::string(c.uri) + "\r\n", "myhost"), expected) << c.uri;
    }
}

TEST(KeysymTest, VirtualKeys) {
    using win16::display::KeysymToVk;
    EXPECT_EQ(KeysymToVk(XK_a), 'A');
    EXPECT_EQ(KeysymToVk(XK_Z), 'Z');
    EXPECT_EQ(KeysymToVk(XK_7), '7');
    EXPECT_EQ(KeysymToVk(XK_F1), 0x70);
    EXPECT_EQ(KeysymToVk(XK_KP_3), 0x63);
    EXPECT_EQ(KeysymToVk(XK_Escape), 0x1B);
    EXPECT_EQ(KeysymToVk(XK_ISO_Left_Tab), 0x09);
    EXPECT_EQ(KeysymToVk(XK_KP_Enter), 0x0D);
    EXPECT_EQ(KeysymToVk(XK_Next), 0x22);
    EXPECT_EQ(KeysymToVk(XK_Alt_L), 0x12);
    EXPECT_EQ(KeysymToVk(XK_comma), 0xBC);
    EXPECT_EQ(KeysymToVk(XK_eacute), 0u);
}

TEST_F(DesktopTest, SecondCopyFindsTheFirstAndOnlyWmCommandGetsThrough) {
    EXPECT_FALSE(d->AnotherInstance());
    Show({20, 20, 120, 70});
    d->ClaimInstance("ZelbrimProbe");
    // Declared before the second driver so that it is destroyed after it, since the driver reports
    // into it for as long as it lives.
    Recorder rec2;
    auto second = OpenDriver(rec2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->AnotherInstance());
    EXPECT_FALSE(d->AnotherInstance());
    ForeignId first = second->FindForeign("ZelbrimProbe");
    EXPECT_EQ(first, w);
    // The l value has its top bit set, so a sign extension on its way through the message's long
    // fields would show up in the comparison below.
    EXPECT_TRUE(second->PostForeign(first, kWmCommand, 417, 0xA1B2C3D4u));
    // True only tells that the message was sent. The receiving driver does the filtering, which is
    // why this one must be missing from rec.messages.
    EXPECT_TRUE(second->PostForeign(first, 0x0010 /* WM_CLOSE */, 0, 0));
    // Our message type without our marker: ignored too.
    Display* raw = XOpenDisplay(nullptr);
    XEvent ev = ZelbrimCommand(raw, w, 200);
    ev.xclient.data.l[3] = 0;
    XSendEvent(raw, w, False, NoEventMask, &ev);
    XCloseDisplay(raw);
    EXPECT_TRUE(second->PostForeign(first, kWmCommand, 119, 7));
    // The last one sent comes last: the ones before it have been dealt with by then.
    ASSERT_TRUE(
        PumpUntil(*d, [&] { return !rec.messages.empty() && rec.messages.back().w == 119; }));
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].s, s);
    EXPECT_EQ(rec.messages[0].msg, kWmCommand);
    EXPECT_EQ(rec.messages[0].w, 417);
    EXPECT_EQ(rec.messages[0].l, 0xA1B2C3D4u);
    EXPECT_EQ(rec.messages[1].w, 119);
    EXPECT_FALSE(second->PostForeign(0x7ffffff0, kWmCommand, 1, 1));
}

TEST_F(DesktopTest, SignalEndsTheSession) {
    // The driver must have its handler in place by now: the default action of SIGTERM would end
    // the whole test program. Wait takes an absolute time, hence Now() plus the two seconds.
    raise(SIGTERM);
    d->Wait(d->Now() + 2000);
    EXPECT_EQ(rec.endSessions, 1);
    // The program may have refused; the next signal asks again.
    raise(SIGHUP);
    d->Wait(d->Now() + 2000);
    EXPECT_EQ(rec.endSessions, 2);
}

// A display of its own, to take away or to configure.
struct PrivateDisplay {
    Proc server;
    std::string name;
    PrivateDisplay() {
        // With -displayfd the server picks a free number itself and writes it, with a newline, to
        // its standard output once it is ready. The exec makes server.pid the server's own
        // process, so that the kill in the destructor reaches it.
        server = Spawn("exec Xvfb -displayfd 1 -nolisten tcp -screen 0 640x480x24");
        close(server.in);
        std::string out;
        // The number may come in pieces, so reading goes on until the newline. After 100 tries it
        // gives up; if nothing came, name stays empty, which the tests check before they open a
        // driver.
        for (int i = 0; i < 100 && out.find('\n') == std::string::npos; ++i) {
            char buf[64];
            ssize_t n = read(server.out, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
            } else {
                usleep(50000);
            }
        }
        if (!out.empty()) {
            name = ":" + out.substr(0, out.find('\n'));
        }
    }
    ~PrivateDisplay() {
        kill(server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
        close(server.out);
    }
    // DISPLAY is changed only while the connection is made; the driver keeps its connection
    // afterwards. The old value is copied first because setenv may replace the storage getenv
    // points to.
    std::unique_ptr<X11Driver> Open(Recorder& rec) {
        std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", name.c_str(), 1);
        auto d = OpenDriver(rec);
        setenv("DISPLAY", saved.c_str(), 1);
        return d;
    }
};

TEST(DisplayTest, ScreenSizeAndDpiFromTheServer) {
    REQUIRE_DISPLAY();
    PrivateDisplay xs;
    ASSERT_FALSE(xs.name.empty());
    Recorder rec;
    auto plain = xs.Open(rec);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ScreenWidth(), 640);
    EXPECT_EQ(plain->ScreenHeight(), 480);
    EXPECT_EQ(plain->Dpi(), 96);
    std::string cmd = "DISPLAY=" + xs.name +
                      " xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Xlib takes the resource string from the root window when a connection opens, so a new driver
    // is needed to see the 144.
    auto hidpi = xs.Open(rec);
    ASSERT_TRUE(hidpi);
    EXPECT_EQ(hidpi->Dpi(), 144);
}

// The display can go while the program is writing to it, before it has read the end of
// the connection: the write must fail and end the session (which saves the stack), not
// end the program with SIGPIPE. Run in a child, which the fault would kill.
TEST(DisplayTest, AWriteToALostDisplayEndsTheSessionNotTheProgram) {
    REQUIRE_DISPLAY();
    pid_t child = fork();
    if (child == 0) {
        Recorder rec;
        std::unique_ptr<X11Driver> d = OpenDriver(rec);
        if (!d) {
            _exit(3);
        }
        // Closing only the sending side makes the next write fail at once, while the driver has
        // not yet read any end of the connection.
        shutdown(ConnectionNumber(d->display()), SHUT_WR);
        d->ExportClipboard("written to a display that is gone");
        d->Wait(d->Now() + 100);
        // _exit skips the exit handlers and buffered output that the child copied from the test
        // program. 0 means the session ended once and the loss was noticed, 1 that it did not, and
        // 3 that no driver could be opened.
        _exit(!d->Connected() && rec.endSessions == 1 ? 0 : 1);
    }
    int st = 0;
    waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st)) << "ended by " << strsignal(WTERMSIG(st));
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
}

TEST(DisplayTest, LostDisplayEndsTheSessionAndNoDisplayIsReported) {
    REQUIRE_DISPLAY();
    Recorder rec;
    std::unique_ptr<X11Driver> d;
    std::string name;
    {
        PrivateDisplay xs;
        ASSERT_FALSE(xs.name.empty());
        name = xs.name;
        d = xs.Open(rec);
        ASSERT_TRUE(d);
        SurfaceParams p;
        p.className = "ZelbrimProbe";
        p.rect = {0, 0, 50, 50};
        SurfaceId s = d->CreateSurface(p);
        d->ShowSurface(s, true);
        d->Wait(d->Now() + 100);
    } // the server is killed here
    DWORD until = d->Now() + 5000;
    // The signed difference keeps the deadline right when the millisecond counter wraps: with
    // until at 0x10 and Now() at 0xFFFFFFF0 it is 32, still to come, where a plain comparison
    // would call it past.
    while (rec.endSessions == 0 && static_cast<int32_t>(until - d->Now()) > 0) {
        d->Wait(d->Now() + 100);
    }
    EXPECT_EQ(rec.endSessions, 1);
    EXPECT_FALSE(d->Connected());
    d->Wait(std::nullopt); // a message box's loop on a dead display must not hang
    EXPECT_EQ(rec.endSessions, 1);
    // What the program does while ending must not touch the dead connection.
    win16::Surface px;
    px.Resize(10, 10);
    d->Present(1, px, {0, 0, 10, 10});
    d->ExportClipboard("saved");
    EXPECT_EQ(d->FindForeign("x"), 0u);
    d->Wait(d->Now() + 10);
    // The destructor runs here on purpose, inside the test, since it too has to cope with the dead
    // connection.
    d.reset();

    // No display there: not the one just killed, whose number the next X server on this
    // machine may take at once, but one that no server holds.
    int unused = 59999;
    // Either file rules a number out. A server ended by SIGKILL cannot remove its files, so some
    // may belong to no running server; skipping those numbers as well does no harm.
    while (access(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), F_OK) == 0 ||
           access(("/tmp/.X" + std::to_string(unused) + "-lock").c_str(), F_OK) == 0) {
        --unused;
    }
    name = ":" + std::to_string(unused);
    std::string saved = std::getenv("DISPLAY");
    setenv("DISPLAY", name.c_str(), 1);
    std::string why;
    EXPECT_EQ(win16::display::x11::Open(&why), nullptr);
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(why.find(name), std::string::npos) << why;
}

} // namespace
} // namespace x11test
