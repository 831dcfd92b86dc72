// Clients that flood the program with messages or answer in another type than the one
// asked for: the real zelbrim, and the driver itself.
#include "x11/x11_fixture.h"
#include "x11/zelbrim_process.h"

#include <X11/Xatom.h>

using namespace x11test::app;

// A client floods the popup with 160,000 messages of the program's own protocol. They
// are taken in one pass: a request to close sent behind them (served in turn, after
// them) ends the program at once, and so does a TERM signal, whatever is still queued.
TEST_F(ZelbrimX11, AFloodOfClientMessagesIsDrainedAtOnceAndTermStillEndsIt) {
    for (bool term : {false, true}) {
        pid_t pid = Start();
        std::string id = WaitForPopup();
        ASSERT_FALSE(id.empty());
        Copy(term ? "before the TERM" : "before the close"); // its loop runs
        ASSERT_TRUE(CopyTaken());
        Display* dpy = XOpenDisplay(nullptr);
        ASSERT_TRUE(dpy);
        Window popup = std::stoul(id);
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = popup;
        ev.xclient.message_type = XInternAtom(dpy, "_ZELBRIM_MESSAGE", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 0x0111; // WM_COMMAND
        ev.xclient.data.l[1] = 999;    // no command of the popup's
        ev.xclient.data.l[3] = 0x5a4c4252;
        for (int i = 0; i < 160000; ++i)
            XSendEvent(dpy, popup, False, NoEventMask, &ev);
        XSync(dpy, False);
        auto sent = std::chrono::steady_clock::now();
        if (term) {
            kill(pid, SIGTERM);
        } else {
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = popup;
            close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] =
                static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy, popup, False, NoEventMask, &close);
            XSync(dpy, False);
        }
        int status = WaitExit(pid, 60s);
        double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        printf("%s behind 160000 ClientMessages: the program ended %.2f s later\n",
               term ? "TERM" : "a close request", took);
        EXPECT_EQ(status, 0) << term;
        EXPECT_LT(took, 3.0) << term; // within a second on an idle machine
        EXPECT_TRUE(fs::exists(home_ + "/data/zelvanes/Zelbrim.dat")) << "saved on the way out";
        XCloseDisplay(dpy);
        if (status < 0) {
            kill(pid, SIGKILL);
            WaitExit(pid, 10s);
        }
        ASSERT_TRUE(WaitUntil([&] { return PopupWindows().empty(); }));
    }
}

namespace x11test {
namespace {

struct ReplyTypes : ::testing::Test {
    Recorder rec;
    std::unique_ptr<X11Driver> d;
    void SetUp() override {
        REQUIRE_DISPLAY();
        win16::SelectCharset(win16::Charset::Utf8);
        d = OpenDriver(rec);
        ASSERT_TRUE(d);
    }
    void TearDown() override { win16::ResetCharset(); }
};

// Owns the clipboard offering only STRING, and answers every request for text, a
// UTF8_STRING one included, with these Latin-1 bytes typed STRING.
int OwnAsLatin1(Display* dpy, const std::string& latin1) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    Atom targets = XInternAtom(dpy, "TARGETS", False);
    XSetSelectionOwner(dpy, clip, w, CurrentTime);
    XSync(dpy, False);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == SelectionClear)
            return 0;
        if (ev.type != SelectionRequest)
            continue;
        XSelectionRequestEvent& rq = ev.xselectionrequest;
        if (rq.target == targets) {
            Atom list[2] = {targets, XA_STRING};
            XChangeProperty(dpy, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 2);
        } else {
            XChangeProperty(dpy, rq.requestor, rq.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1.data()),
                            static_cast<int>(latin1.size()));
        }
        AnswerSelection(dpy, rq, rq.property);
    }
}

TEST_F(ReplyTypes, TextIsDecodedByTheTypeOfTheReply) {
    pid_t owner = ForkClient([](Display* dpy) { return OwnAsLatin1(dpy, "caf\xe9"); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.clips.empty(); }));
    EXPECT_EQ(rec.clips.back().text, "caf\xc3\xa9");
    kill(owner, SIGKILL);
    WaitChild(owner);
}

} // namespace
} // namespace x11test
