// The CLIPBOARD bridge with real clients: xclip, and owners of our own that mark their
// content secret or never answer.
#include "x11/hostile_clients.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <functional>

namespace x11test {
namespace {

struct ClipboardTest : ::testing::Test {
    Recorder rec;
    std::unique_ptr<X11Driver> d;
    void SetUp() override {
        REQUIRE_DISPLAY();
        win16::SelectCharset(win16::Charset::Utf8);
        d = OpenDriver(rec);
        ASSERT_TRUE(d);
    }
    void TearDown() override { win16::ResetCharset(); }

    // Copies `utf8` with xclip and waits for the change to arrive.
    const ClipboardText* Copy(const std::string& utf8) {
        std::string f = TempFile(utf8);
        size_t before = rec.clips.size();
        RunPumping(*d, "xclip -selection clipboard -i " + f);
        PumpUntil(*d, [&] { return rec.clips.size() > before; });
        unlink(f.c_str());
        return rec.clips.size() > before ? &rec.clips.back() : nullptr;
    }
    std::string Paste(const std::string& target = "UTF8_STRING") {
        return RunPumping(*d, "xclip -selection clipboard -o -t '" + target + "'");
    }
    // Waits for an owner of the clipboard other than `before`.
    bool PumpUntilNewOwner(Window before) {
        Display* dpy = d->display();
        Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
        return PumpUntil(*d, [&] {
            Window now = XGetSelectionOwner(dpy, clip);
            return now != None && now != before;
        });
    }
};

std::string BigText() {
    std::string s;
    for (int i = 0; s.size() < (1u << 20); ++i) {
        s += "line " + std::to_string(i) + " of a long text, with a few more words\n";
    }
    return s;
}

std::string Crlf(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\n') {
            o += '\r';
        }
        o += c;
    }
    return o;
}

TEST_F(ClipboardTest, OtherProgramsTextArrivesAsAnsiWithCrLf) {
    struct Case {
        const char* name;
        std::string utf8;
        win16::Charset set;
        std::string ansi;
    } cases[] = {
        {"ascii", "hello, world", win16::Charset::Utf8, "hello, world"},
        {"accents and CJK", "caf\xc3\xa9 \xc3\xb1 \xe6\x97\xa5\xe6\x9c\xac", win16::Charset::Utf8,
         "caf\xc3\xa9 \xc3\xb1 \xe6\x97\xa5\xe6\x9c\xac"},
        {"accents and CJK in 1252", "caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5",
         win16::Charset::Windows1252, "caf\xe9 \x80 ?"},
        {"CR-less lines", "one\ntwo\n\nfour", win16::Charset::Utf8, "one\r\ntwo\r\n\r\nfour"},
        {"CR LF kept", "a\r\nb", win16::Charset::Utf8, "a\r\nb"},
        {"1 MB", BigText(), win16::Charset::Utf8, Crlf(BigText())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win16::SelectCharset(c.set);
        const ClipboardText* got = Copy(c.utf8);
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(got->hasText);
        EXPECT_FALSE(got->secret);
        EXPECT_EQ(got->text.size(), c.ansi.size());
        size_t diff =
            std::mismatch(got->text.begin(), got->text.end(), c.ansi.begin(), c.ansi.end()).first -
            got->text.begin();
        EXPECT_TRUE(got->text == c.ansi) << "first difference at byte " << diff << ": "
                                         << got->text.substr(diff > 20 ? diff - 20 : 0, 60);
    }
}

TEST_F(ClipboardTest, OurTextIsServedWithLfAndNoSecondNotice) {
    Proc primary = Spawn("exec xclip -selection primary -i -quiet");
    [[maybe_unused]] ssize_t w = write(primary.in, "primary-text", 12);
    close(primary.in);
    ASSERT_TRUE(PumpUntil(
        *d, [&] { return RunPumping(*d, "xclip -selection primary -o") == "primary-text"; }));
    d->ExportClipboard("first line\r\nsecond \xc3\xa9 \xe6\x97\xa5\r\n");
    EXPECT_EQ(Paste(), "first line\nsecond \xc3\xa9 \xe6\x97\xa5\n");
    EXPECT_EQ(Paste("text/plain;charset=utf-8"), "first line\nsecond \xc3\xa9 \xe6\x97\xa5\n");
    EXPECT_EQ(Paste("STRING"), "first line\nsecond \xe9 ?\n");
    std::string targets = Paste("TARGETS");
    for (const char* t : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT", "text/plain",
                          "text/plain;charset=utf-8"}) {
        EXPECT_NE(targets.find(std::string(t) + "\n"), std::string::npos) << t;
    }
    // A large text goes in pieces (INCR).
    std::string big = BigText();
    d->ExportClipboard(Crlf(big));
    std::string back = Paste();
    EXPECT_EQ(back.size(), big.size());
    EXPECT_TRUE(back == big);
    // Another program's copy after ours: the first change we hear of is that one.
    ASSERT_NE(Copy("after ours"), nullptr);
    EXPECT_EQ(rec.clips.size(), 1u) << "our own change came back as another program's";
    EXPECT_EQ(rec.clips.front().text, "after ours");
    // PRIMARY is none of our business.
    EXPECT_EQ(RunPumping(*d, "xclip -selection primary -o"), "primary-text");
    kill(primary.pid, SIGKILL);
    waitpid(primary.pid, nullptr, 0);
    close(primary.out);
}

TEST_F(ClipboardTest, TextStaysAfterItsOwnerExits) {
    std::string f = TempFile("kept after exit \xc3\xa9");
    Proc owner = Spawn("exec xclip -selection clipboard -i -quiet " + f);
    close(owner.in);
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() == 1; }));
    EXPECT_EQ(rec.clips[0].text, "kept after exit \xc3\xa9");
    kill(owner.pid, SIGTERM);
    waitpid(owner.pid, nullptr, 0);
    close(owner.out);
    // The driver takes the clipboard over once it sees the owner gone.
    EXPECT_TRUE(PumpUntil(*d, [&] { return Paste() == "kept after exit \xc3\xa9"; }));
    EXPECT_EQ(rec.clips.size(), 1u) << "the takeover is no new change";
    unlink(f.c_str());
}

// An owner quits and another program copies before the driver has heard of it: keeping
// the first one's text alive must not take the clipboard from the second.
TEST_F(ClipboardTest, KeepingAGoneOwnersTextNeverTakesTheClipboardFromTheNextOwner) {
    pid_t first = ForkClient([](Display* dpy) { return ServeClipboard(dpy, "first owner", -1); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() == 1; }));
    kill(first, SIGKILL);
    WaitChild(first);
    // The next owner takes the clipboard while the driver is not looking.
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    pid_t next =
        ForkClient([&](Display* dpy) { return ServeClipboard(dpy, "next owner", told[1]); });
    close(told[1]);
    char c = 0;
    ASSERT_EQ(read(told[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    EXPECT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() >= 2; }));
    EXPECT_EQ(rec.clips.back().text, "next owner");
    EXPECT_EQ(Paste(), "next owner");
    EXPECT_EQ(waitpid(next, nullptr, WNOHANG), 0) << "the next owner lost the clipboard";
    close(told[0]);
    kill(next, SIGTERM);
    WaitChild(next);
}

TEST_F(ClipboardTest, PasswordManagerHintMarksSecret) {
    pid_t secret =
        ForkClient([](Display* dpy) { return ServeClipboard(dpy, "hunter2", -1, "secret"); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() == 1; }));
    EXPECT_EQ(rec.clips[0].text, "hunter2");
    EXPECT_TRUE(rec.clips[0].secret);
    pid_t plain =
        ForkClient([](Display* dpy) { return ServeClipboard(dpy, "open text", -1, "public"); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() == 2; }));
    EXPECT_EQ(rec.clips[1].text, "open text");
    EXPECT_FALSE(rec.clips[1].secret);
    EXPECT_EQ(WaitChild(secret), 0); // it lost the clipboard to the second one
    kill(plain, SIGTERM);
    WaitChild(plain);
    // A secret is not kept alive after its owner is gone.
    pid_t again = ForkClient([](Display* dpy) { return ServeClipboard(dpy, "pw", -1, "secret"); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() == 3; }));
    kill(again, SIGKILL);
    WaitChild(again);
    PumpFor(*d, 300);
    int st = 0;
    RunPumping(*d, "xclip -selection clipboard -o", {}, &st);
    EXPECT_NE(st, 0) << "the secret was kept on the clipboard";
}

TEST_F(ClipboardTest, OwnerThatNeverAnswersDoesNotHang) {
    pid_t silent =
        ForkClient([](Display* dpy) { return ServeClipboard(dpy, "", -1, nullptr, false); });
    Display* look = XOpenDisplay(nullptr);
    ASSERT_NE(look, nullptr);
    Atom clipboard = XInternAtom(look, "CLIPBOARD", False);
    ASSERT_TRUE(PumpUntil(*d, [&] { return XGetSelectionOwner(look, clipboard) != None; }));
    XCloseDisplay(look);
    auto start = std::chrono::steady_clock::now();
    const ClipboardText* next = Copy("after the silent one");
    ASSERT_TRUE(PumpUntil(
        *d, [&] { return !rec.clips.empty() && rec.clips.back().hasText; }, 6000));
    auto took = std::chrono::steady_clock::now() - start;
    (void)next;
    ASSERT_EQ(rec.clips.size(), 2u);
    EXPECT_FALSE(rec.clips[0].hasText) << "the silent owner's change has no text";
    EXPECT_EQ(rec.clips[1].text, "after the silent one");
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
    EXPECT_EQ(WaitChild(silent), 0);
}

// 17 owners that take the clipboard and never answer, one after another: each may cost
// its own change, never the next owner's.
TEST_F(ClipboardTest, StalledOwnersCostOnlyTheirOwnChanges) {
    Display* dpy = d->display();
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    std::vector<pid_t> stalled;
    for (int i = 0; i < 17; ++i) {
        Window before = XGetSelectionOwner(dpy, clip);
        stalled.push_back(
            ForkClient([](Display* c) { return ServeClipboard(c, "", -1, nullptr, false); }));
        ASSERT_TRUE(PumpUntilNewOwner(before));
    }
    const std::string text = "copied right after the stalled owners";
    std::string f = TempFile(text);
    RunPumping(*d, "xclip -selection clipboard -i " + f);
    auto copied = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.clips.empty() && rec.clips.back().text == text; }))
        << "the copy after the stalled owners was lost";
    double ms = std::chrono::duration<double, std::milli>(rec.clipTimes.back() - copied).count();
    std::printf("capture of a copy right after 17 stalled owners: %.0f ms\n", ms);
    RecordProperty("capture_ms", std::to_string(ms));
    EXPECT_LT(ms, double(win16::display::kClipboardTimeoutMs))
        << "it waited for the stalled owners to time out";
    for (size_t i = 0; i + 1 < rec.clips.size(); ++i) {
        EXPECT_FALSE(rec.clips[i].hasText) << i;
    }
    for (pid_t p : stalled) {
        EXPECT_EQ(WaitChild(p), 0);
    }
    unlink(f.c_str());
}

// An owner that answers the text with INCR and then sends a byte a piece, slowly and for
// good, even after it has lost the clipboard.
int TrickleIncr(Display* dpy) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    Atom targets = XInternAtom(dpy, "TARGETS", False);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom incr = XInternAtom(dpy, "INCR", False);
    XSetSelectionOwner(dpy, clip, w, CurrentTime);
    XSync(dpy, False);
    Window requestor = None;
    Atom property = None;
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == SelectionRequest) {
            XSelectionRequestEvent& rq = ev.xselectionrequest;
            Atom given = rq.property;
            if (rq.target == targets) {
                Atom list[2] = {targets, utf8};
                XChangeProperty(dpy, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list), 2);
            } else if (rq.target == utf8) {
                XSelectInput(dpy, rq.requestor, PropertyChangeMask);
                long size = 1 << 20;
                XChangeProperty(dpy, rq.requestor, rq.property, incr, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&size), 1);
                requestor = rq.requestor;
                property = rq.property;
            } else {
                given = None;
            }
            AnswerSelection(dpy, rq, given);
        } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor &&
                   ev.xproperty.atom == property && ev.xproperty.state == PropertyDelete) {
            usleep(100000);
            XChangeProperty(dpy, requestor, property, XInternAtom(dpy, "UTF8_STRING", False), 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
            XFlush(dpy);
        }
    }
}

TEST_F(ClipboardTest, TrickledTransferNeitherHoldsBackTheNextCopyNorLastsForGood) {
    Display* dpy = d->display();
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    pid_t first = ForkClient(TrickleIncr);
    ASSERT_TRUE(PumpUntilNewOwner(None));
    PumpFor(*d, 500); // well into the trickle
    const std::string text = "copied while another owner trickles";
    std::string f = TempFile(text);
    RunPumping(*d, "xclip -selection clipboard -i " + f);
    auto copied = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.clips.empty() && rec.clips.back().text == text; }))
        << "the copy waited behind the trickle";
    double ms = std::chrono::duration<double, std::milli>(rec.clipTimes.back() - copied).count();
    EXPECT_LT(ms, double(win16::display::kClipboardTimeoutMs));
    ASSERT_EQ(rec.clips.size(), 2u);
    EXPECT_FALSE(rec.clips[0].hasText);

    // Alone, a trickle ends at the fetch's overall deadline as a change without text.
    Window xclip = XGetSelectionOwner(dpy, clip);
    pid_t second = ForkClient(TrickleIncr);
    ASSERT_TRUE(PumpUntilNewOwner(xclip));
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        *d, [&] { return rec.clips.size() == 3; }, int(win16::display::kFetchOverallMs) + 10000));
    EXPECT_FALSE(rec.clips[2].hasText);
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(win16::display::kClipboardTimeoutMs))
        << "given up although it made progress";
    for (pid_t p : {first, second}) {
        kill(p, SIGKILL);
        WaitChild(p);
    }
    unlink(f.c_str());
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Readers that ask for a large text again and again and never take a piece: the text is
// kept once, their transfers are bounded, and a reader that does take its pieces gets the
// whole text once theirs have waited as long as an owner's answer is waited for (it is
// refused at once before).
TEST_F(ClipboardTest, LargeTextIsServedFromOneCopyToABoundedNumberOfTransfers) {
    std::string big;
    for (int i = 0; big.size() < (2u << 20); ++i) {
        big += "hoarded line " + std::to_string(i) + "\n";
    }
    d->ExportClipboard(Crlf(big));
    long before = ResidentBytes();
    int tell[2];
    ASSERT_EQ(pipe(tell), 0);
    pid_t hoarder = ForkClient([&](Display* dpy) { return HoardIncr(dpy, 10, 5, 128, tell[1]); });
    close(tell[1]);
    fcntl(tell[0], F_SETFL, O_NONBLOCK);
    std::string report;
    ASSERT_TRUE(PumpUntil(*d, [&] {
        char buf[64];
        ssize_t n = read(tell[0], buf, sizeof buf);
        if (n > 0) {
            report.append(buf, static_cast<size_t>(n));
        }
        return report.find('\n') != std::string::npos;
    }));
    close(tell[0]);
    long grown = ResidentBytes() - before;
    int most = 0, inAll = 0, served = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "%d %d %d", &most, &inAll, &served), 3) << report;
    std::printf("50 requests and a MULTIPLE of 128 for a %zu-byte text: %ld KB more, %d "
                "transfers (at most %d for one window), %d pairs served\n",
                big.size(), grown / 1024, inAll, most, served);
    EXPECT_LE(most, int(win16::display::x11::kIncrPerRequestor));
    EXPECT_LE(served, int(win16::display::x11::kMultiplePairs));
    EXPECT_LT(grown, 8 * long(big.size())) << "a copy of the text per request";
    EXPECT_TRUE(PumpUntil(*d, [&] { return Paste() == big; }))
        << "a reader that takes its pieces was never served";
    kill(hoarder, SIGKILL);
    WaitChild(hoarder);
}

// Copies made back to back by a script: each arrives, in order, with its own text.
// Returns what is wrong, empty when nothing is; `onlyLost` tells that nothing arrived
// wrong or out of order and only some changes were lost.
std::string Storm(X11Driver& d, Recorder& rec, int round, bool& onlyLost) {
    const int n = 60;
    size_t start = rec.clips.size();
    // xclip claims the clipboard only after it has gone to the background, so the next
    // copy starts once this one owns it: otherwise two copies can swap places on a busy
    // machine before any program sees them.
    auto copy = [](const std::string& text) {
        return "printf '%s' \"" + text +
               "\" | xclip -selection clipboard -i -quiet >/dev/null & until [ \"$(xclip "
               "-selection clipboard -o)\" = \"" +
               text + "\" ]; do :; done; ";
    };
    std::string prefix = "storm " + std::to_string(round) + ".";
    RunPumping(d,
               "for i in $(seq 1 " + std::to_string(n) + "); do " + copy(prefix + "$i") + "done");
    // A last copy marks the end: whatever arrives before it belongs to the storm.
    const std::string end = prefix + "end";
    RunPumping(d, copy(end));
    if (!PumpUntil(d, [&] { return !rec.clips.empty() && rec.clips.back().text == end; })) {
        onlyLost = false;
        return "the copy after the storm never arrived";
    }
    rec.clips.pop_back();
    rec.clipTimes.pop_back();
    std::vector<std::string> want;
    for (int i = 1; i <= n; ++i) {
        want.push_back("storm " + std::to_string(round) + "." + std::to_string(i));
    }
    std::vector<std::string> got;
    for (size_t i = start; i < rec.clips.size(); ++i) {
        got.push_back(rec.clips[i].hasText ? rec.clips[i].text : "<no text>");
    }
    return CompareArrivals(got, want, onlyLost);
}

TEST_F(ClipboardTest, StormOfCopiesArrivesInOrder) {
    bool onlyLost = false;
    std::string first = Storm(*d, rec, 1, onlyLost);
    if (first.empty()) {
        return;
    }
    ASSERT_TRUE(onlyLost) << first;
    // A change is lost only when the next owner replaced it before our request reached
    // the server, which a starved CPU can cause; it must not happen twice in a row.
    std::string second = Storm(*d, rec, 2, onlyLost);
    EXPECT_TRUE(second.empty()) << "first run: " << first << "\nsecond run: " << second;
}

TEST_F(ClipboardTest, LatencyFromCopyToNotice) {
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        std::string text = "latency " + std::to_string(i);
        std::string f = TempFile(text);
        size_t before = rec.clips.size();
        int st = 0;
        RunPumping(*d, "xclip -selection clipboard -i " + f, {}, &st);
        auto returned = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() > before; }));
        auto at = rec.clipTimes.back();
        // It may have arrived before xclip's parent returned.
        double v = std::chrono::duration<double, std::milli>(at - returned).count();
        ms.push_back(v < 0 ? 0 : v);
        EXPECT_EQ(rec.clips.back().text, text);
        unlink(f.c_str());
    }
    std::sort(ms.begin(), ms.end());
    double median = (ms[49] + ms[50]) / 2;
    std::printf("clipboard latency: median %.2f ms, 90th %.2f ms, max %.2f ms over %zu copies\n",
                median, ms[89], ms.back(), ms.size());
    RecordProperty("median_ms", std::to_string(median));
    EXPECT_LT(median, 100.0);
}

// Owns the clipboard and answers each request with `answer`, which fills the requestor's
// property and returns it (None to refuse), until another owner takes the clipboard;
// `owned` is told once it owns it.
int ServeClipboard(
    Display* dpy, const std::function<Atom(XSelectionRequestEvent&)>& answer,
    const std::function<bool()>& owned = [] { return true; }) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False), w, CurrentTime);
    XSync(dpy, False);
    if (!owned())
        return 1;
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == SelectionClear)
            return 0;
        if (ev.type != SelectionRequest)
            continue;
        XSelectionRequestEvent& rq = ev.xselectionrequest;
        AnswerSelection(dpy, rq, answer(rq));
    }
}

// Owns the clipboard offering only STRING, and answers every request for text, a
// UTF8_STRING one included, with these Latin-1 bytes typed STRING.
int OwnAsLatin1(Display* dpy, const std::string& latin1) {
    Atom targets = XInternAtom(dpy, "TARGETS", False);
    return ServeClipboard(dpy, [&](XSelectionRequestEvent& rq) {
        if (rq.target == targets) {
            Atom list[2] = {targets, XA_STRING};
            XChangeProperty(dpy, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 2);
        } else {
            XChangeProperty(dpy, rq.requestor, rq.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1.data()),
                            static_cast<int>(latin1.size()));
        }
        return rq.property;
    });
}

TEST_F(ClipboardTest, TextIsDecodedByTheTypeOfTheReply) {
    pid_t owner = ForkClient([](Display* dpy) { return OwnAsLatin1(dpy, "caf\xe9"); });
    ASSERT_TRUE(PumpUntil(*d, [&] { return !rec.clips.empty(); }));
    EXPECT_EQ(rec.clips.back().text, "caf\xc3\xa9");
    kill(owner, SIGKILL);
    WaitChild(owner);
}

// Owns the clipboard offering the targets named, and refuses every conversion but TARGETS;
// with `refuseTargets` that one as well. Writes 'o' to `tell` once it owns the clipboard.
int OwnOffering(Display* dpy, const std::vector<std::string>& offered, bool refuseTargets,
                int tell) {
    Atom targets = XInternAtom(dpy, "TARGETS", False);
    std::vector<Atom> list;
    for (const std::string& name : offered)
        list.push_back(XInternAtom(dpy, name.c_str(), False));
    return ServeClipboard(
        dpy,
        [&](XSelectionRequestEvent& rq) -> Atom {
            if (rq.target != targets || refuseTargets)
                return None;
            XChangeProperty(dpy, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            return rq.property;
        },
        [&] { return write(tell, "o", 1) == 1; });
}

// Another program takes the clipboard offering only `offered` (OwnOffering); returns it
// once it owns the clipboard.
pid_t TakeOffering(const std::vector<std::string>& offered, bool refuseTargets = false) {
    int told[2];
    if (pipe(told) != 0)
        return -1;
    pid_t owner =
        ForkClient([&](Display* dpy) { return OwnOffering(dpy, offered, refuseTargets, told[1]); });
    close(told[1]);
    char o = 0;
    bool owns = read(told[0], &o, 1) == 1;
    close(told[0]);
    EXPECT_TRUE(owns) << "the owner never took the clipboard";
    return owner;
}

void End(pid_t owner) {
    kill(owner, SIGKILL);
    WaitChild(owner);
}

// A new owner that offers nothing at all (a bridge to another clipboard whose owner has
// gone) leaves an empty clipboard: the newest text is offered again, as when its owner
// quits. One that offers something, if no text, is a change of its own.
TEST_F(ClipboardTest, AnOwnerThatOffersNothingLeavesTheNewestTextOnTheClipboard) {
    struct Case {
        const char* what;
        std::vector<std::string> offered;
        bool refuseTargets;
        bool empty;
    };
    const Case cases[] = {
        {"an empty list", {}, false, true},
        {"only what every owner answers", {"TARGETS", "TIMESTAMP", "MULTIPLE"}, false, true},
        {"no list at all", {}, true, true},
        {"an image", {"TARGETS", "image/png"}, false, false},
    };
    Display* look = d->display();
    Atom clip = XInternAtom(look, "CLIPBOARD", False);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Copy("the newest text"), nullptr);
        size_t changes = rec.clips.size();
        pid_t owner = TakeOffering(c.offered, c.refuseTargets);
        Window taker = XGetSelectionOwner(look, clip);
        if (c.empty) {
            EXPECT_TRUE(PumpUntil(*d, [&] { return Paste() == "the newest text"; }))
                << "xclip read: '" << Paste() << "'";
            EXPECT_EQ(rec.clips.size(), changes) << "an empty clipboard is no change";
        } else {
            ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() > changes; }));
            EXPECT_FALSE(rec.clips.back().hasText);
            EXPECT_EQ(XGetSelectionOwner(look, clip), taker) << "its clipboard was taken";
        }
        End(owner);
    }
}

// The newest text is ours after our own copy; after a program has cleared the clipboard on
// purpose there is none, and an owner that offers nothing is a change like any other.
TEST_F(ClipboardTest, AnOwnerThatOffersNothingGetsOurCopyBackButNoTextFromBeforeAClear) {
    Display* look = d->display();
    Atom clip = XInternAtom(look, "CLIPBOARD", False);
    ASSERT_NE(Copy("another program's"), nullptr);
    d->ExportClipboard("ours, the newest");
    pid_t owner = TakeOffering({});
    EXPECT_TRUE(PumpUntil(*d, [&] { return Paste() == "ours, the newest"; }))
        << "xclip read: '" << Paste() << "'";
    End(owner);

    ClearClipboard();
    size_t changes = rec.clips.size();
    owner = TakeOffering({});
    Window taker = XGetSelectionOwner(look, clip);
    ASSERT_TRUE(PumpUntil(*d, [&] { return rec.clips.size() > changes; }));
    EXPECT_FALSE(rec.clips.back().hasText);
    EXPECT_EQ(XGetSelectionOwner(look, clip), taker) << "the cleared text came back";
    End(owner);
}

} // namespace
} // namespace x11test
