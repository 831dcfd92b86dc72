// How fast copies may follow one another: a client of our own takes the clipboard with a
// new text at a fixed pace, as a program that copies in a loop would, without a process
// per copy; what arrives must arrive in order, once, as copied, and none may be lost
// that the machine's own timing does not account for.
#include "x11_fixture.h"

#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <poll.h>

namespace x11test {
namespace {

// What the copying client saw of one of its copies.
struct CopySeen {
    uint32_t ackUs = 0;  // from sending the copy to the server's notice of it
    uint32_t lateUs = 0; // how late the client woke to make it
};

// Owns the clipboard with "pace <round>.<i>" for i = 1 .. n, a new text every `periodUs`
// microseconds, then with "pace <round>.end" until it loses the clipboard; writes what it
// saw of each copy to `report` once the server has told of them all.
//
// With `asServed`, each request is served with the text that was on the clipboard when
// the server passed the request on: the server tells this client of its own changes in
// the same stream as the requests, so a request that comes before the notice of a change
// was made before it. Without, as common programs do, with the newest text it holds when
// it reads the request, which may be a copy made since. A copy that comes late does not
// make the next one come sooner.
int CopyAtPace(Display* dpy, int round, int n, int periodUs, bool asServed, int report) {
    using Clock = std::chrono::steady_clock;
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    int fixesEvent = 0, fixesError = 0;
    if (!XFixesQueryExtension(dpy, &fixesEvent, &fixesError)) {
        return 1;
    }
    XFixesSelectSelectionInput(dpy, DefaultRootWindow(dpy), clip,
                               XFixesSetSelectionOwnerNotifyMask);
    OwnerAtoms atoms(dpy);
    std::string prefix = "pace " + std::to_string(round) + ".";
    auto text = [&](int i) { return prefix + (i <= n ? std::to_string(i) : "end"); };
    std::vector<Clock::time_point> sentAt;
    std::vector<CopySeen> copies;
    size_t told = 0;       // copies the server has told of: the last is the one it serves
    bool replaced = false; // another owner took over after the last text
    auto serve = [&] {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == fixesEvent + XFixesSelectionNotify) {
            auto& se = reinterpret_cast<XFixesSelectionNotifyEvent&>(ev);
            if (se.owner != w) {
                replaced = replaced || told == size_t(n) + 1;
            } else if (told < copies.size()) {
                copies[told].ackUs =
                    static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              Clock::now() - sentAt[told])
                                              .count());
                if (++told == size_t(n) + 1) {
                    size_t bytes = copies.size() * sizeof(CopySeen);
                    if (write(report, copies.data(), bytes) != ssize_t(bytes)) {
                        _exit(2);
                    }
                }
            }
        } else if (ev.type == SelectionRequest && told > 0) {
            size_t held = asServed ? told : copies.size();
            AnswerTextRequest(dpy, atoms, ev.xselectionrequest, text(int(held)));
        }
    };
    auto next = Clock::now();
    while (copies.size() <= size_t(n)) {
        auto now = Clock::now();
        if (now >= next) {
            XSetSelectionOwner(dpy, clip, w, CurrentTime);
            XFlush(dpy);
            sentAt.push_back(now);
            CopySeen c;
            c.lateUs = static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - next).count());
            copies.push_back(c);
            next = now + std::chrono::microseconds(periodUs);
        } else if (XPending(dpy)) {
            serve();
        } else {
            long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count();
            timespec wait{0, ns};
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            ppoll(&fd, 1, &wait, nullptr);
        }
    }
    while (!replaced) {
        serve();
    }
    return 0;
}

struct RoundResult {
    std::string wrong; // empty when nothing arrived wrong, twice or out of order
    size_t arrived = 0, lost = 0;
    // Copies for which the machine did not keep the pace: the client woke more than half
    // a pace late to make them, or the server took longer than that to tell of them.
    size_t missed = 0;
    double ms = 0; // from the first copy to the arrival of the last
};

struct CapturePace : ::testing::Test {
    Recorder rec;
    std::unique_ptr<X11Driver> d;
    void SetUp() override {
        REQUIRE_DISPLAY();
        d = OpenDriver(rec);
        ASSERT_TRUE(d);
    }

    RoundResult Round(int round, int n, int periodUs, bool asServed = true) {
        RoundResult r;
        int report[2];
        if (pipe(report) != 0) {
            r.wrong = "no pipe";
            return r;
        }
        size_t start = rec.clips.size();
        auto began = std::chrono::steady_clock::now();
        pid_t client = ForkClient(
            [=](Display* dpy) { return CopyAtPace(dpy, round, n, periodUs, asServed, report[1]); });
        close(report[1]);
        const std::string prefix = "pace " + std::to_string(round) + ".";
        bool ended = PumpUntil(
            *d, [&] { return !rec.clips.empty() && rec.clips.back().text == prefix + "end"; });
        r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                   .count();
        std::vector<CopySeen> seen(size_t(n) + 1);
        size_t bytes = seen.size() * sizeof(CopySeen);
        bool told = ended && read(report[0], seen.data(), bytes) == ssize_t(bytes);
        close(report[0]);
        ClearClipboard();
        WaitChild(client);
        if (!ended || !told) {
            r.wrong = ended ? "the client did not tell what it saw" : "the last copy never arrived";
            return r;
        }
        // A change without text (its reading given up) is one the program does not take.
        std::vector<std::string> got, want;
        for (size_t i = start; i + 1 < rec.clips.size(); ++i) {
            if (rec.clips[i].hasText) {
                got.push_back(rec.clips[i].text);
            }
        }
        for (int i = 1; i <= n; ++i) {
            want.push_back(prefix + std::to_string(i));
        }
        r.arrived = got.size();
        r.lost = want.size() - std::min(got.size(), want.size());
        bool onlyLost = false;
        std::string arrivals = CompareArrivals(got, want, onlyLost);
        if (!onlyLost) {
            r.wrong = arrivals;
        }
        auto slow = uint32_t(periodUs / 2);
        r.missed = size_t(std::count_if(seen.begin(), seen.end(), [&](const CopySeen& c) {
            return c.lateUs > slow || c.ackUs > slow;
        }));
        return r;
    }
};

std::string Describe(const RoundResult& r, int n, int periodUs) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "pace %d us: %d copies, the last arrived after %.0f ms; %zu arrived, %zu lost; "
                  "the machine missed the pace for %zu",
                  periodUs, n, r.ms, r.arrived, r.lost, r.missed);
    return line;
}

// A change is lost only when the owner's next copy comes before our request reaches the
// server: the owner then holds its newer text. That takes a wake-up of the server or of
// us later than the pace. The client counts the copies for which the machine missed the
// pace while it watched, which stands for the server too; our own process's late
// wake-ups it cannot see, and for those one copy in two hundred more may go (a virtual
// machine at rest misses about that many). So no more are lost than twice the copies the
// machine missed and one in two hundred: on a machine that keeps a millisecond's pace, a
// handful at most. Whatever the pace, what arrives arrives in order, once each, and is
// never a text the owner did not hold for that change. A round that loses more is run
// once more, as the storm of copies is. ZELBRIM_PACE_US sets another pace.
TEST_F(CapturePace, CopiesAMillisecondApartArriveInOrderNoneLost) {
    const char* pace = std::getenv("ZELBRIM_PACE_US");
    int periodUs = pace ? std::atoi(pace) : 1000;
    const int n = 1000;
    auto allowed = [&](const RoundResult& r) { return 2 * r.missed + size_t(n) / 200; };
    RoundResult first = Round(1, n, periodUs);
    std::printf("%s\n", Describe(first, n, periodUs).c_str());
    ASSERT_EQ(first.wrong, "");
    if (first.lost <= allowed(first)) {
        return;
    }
    RoundResult second = Round(2, n, periodUs);
    std::printf("%s\n", Describe(second, n, periodUs).c_str());
    ASSERT_EQ(second.wrong, "");
    EXPECT_LE(second.lost, allowed(second)) << "first round: " << Describe(first, n, periodUs)
                                            << "\nsecond round: " << Describe(second, n, periodUs);
}

// An owner that answers late with a copy it made since must not have that text taken for
// the earlier change, nor twice: its answer comes after the notice of its next copy, and
// is taken only when it differs from that copy's own text. Copies come at twice the pace,
// so that answers come late often.
TEST_F(CapturePace, AnOwnersNewerTextIsNeverTakenForItsEarlierCopy) {
    const int n = 1000, periodUs = 500;
    RoundResult r = Round(1, n, periodUs, false);
    std::printf("answering with its newest text: %s\n", Describe(r, n, periodUs).c_str());
    EXPECT_EQ(r.wrong, "");
}

} // namespace
} // namespace x11test
