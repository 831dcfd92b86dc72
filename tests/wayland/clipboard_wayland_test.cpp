// The data control clipboard against a real compositor: what other programs copy arrives
// in order and as text, ours is read back by them, and the clipboard keeps its text when
// its owner quits.
#include "display/bridge.h"
#include "display/wayland/clipboard.h"
#include "kernel/charset.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using win16::display::ClipboardText;
using win16::display::kClipboardCap;
using win16::display::kClipboardTimeoutMs;
using win16::display::wayland::DataControlClipboard;
using win16::display::wayland::EventLoop;
using Clock = std::chrono::steady_clock;

// Runs the data control clipboard in the test's own event loop against a live compositor, while
// child programs such as wl-copy and wl-paste play the other side. One thread does it all:
// clipboard reports, child output and replies to wl-paste move only while Pump turns the loop, so
// the tests wait through WaitFor rather than block. Each report is appended to reports_ with its
// time; a test notes the length beforehand and judges what follows from that index. Without a
// compositor SetUp skips the test, and TearDown releases only what was made.
struct Report {
    ClipboardText content;
    Clock::time_point at;
};

// A program the test runs, its output collected through the test's event loop.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string output;
    bool eof = false;
    // -1 while it runs, then its exit status, or 128 when a signal ended it.
    int status = -1;
};

class ClipWayland : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected texts below are UTF-8 bytes; TearDown undoes the choice.
        win16::SelectCharset(win16::Charset::Utf8);
        // A reader that quits early then gives a write error instead of killing the test program.
        signal(SIGPIPE, SIG_IGN);
        display_ = wl_display_connect(nullptr);
        if (!display_) {
            GTEST_SKIP() << "no Wayland compositor: run through the headless sway";
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistry, this);
        wl_display_roundtrip(display_);
        ASSERT_TRUE(seat_ && manager_) << "the compositor offers no seat or no data control";
        clip_ = std::make_unique<DataControlClipboard>(loop_, display_, manager_, seat_,
                                                       [this](const ClipboardText& t) {
                                                           reports_.push_back({t, Clock::now()});
                                                       });
    }

    void TearDown() override {
        for (Child& c : children_) {
            // A negative status means not yet reaped; the others must not be killed again, as
            // their pid may belong to a new process.
            if (c.status < 0) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
            }
            if (c.out >= 0) {
                loop_.Unwatch(c.out);
                close(c.out);
            }
        }
        // The clipboard was given the manager, seat and display, so it goes before them.
        clip_.reset();
        if (manager_) {
            zwlr_data_control_manager_v1_destroy(manager_);
        }
        if (seat_) {
            wl_seat_destroy(seat_);
        }
        if (registry_) {
            wl_registry_destroy(registry_);
        }
        if (display_) {
            wl_display_disconnect(display_);
        }
        win16::ResetCharset();
    }

    // One turn of the loop, as the driver's Wait does it.
    void Pump(DWORD deadline) {
        // Reading can be prepared only when no event waits in the queue, so those are dispatched
        // first. From then on every path must read or cancel.
        while (wl_display_prepare_read(display_) != 0) {
            wl_display_dispatch_pending(display_);
        }
        // Requests still in the buffer would otherwise not reach the compositor while we sleep.
        wl_display_flush(display_);
        bool error = false;
        if (loop_.RunOnce(deadline, wl_display_get_fd(display_), &error)) {
            wl_display_read_events(display_);
        } else {
            wl_display_cancel_read(display_);
        }
        wl_display_dispatch_pending(display_);
        ASSERT_FALSE(error) << "lost the compositor";
    }

    template <class Pred> bool WaitFor(Pred done, DWORD ms = 10000) {
        DWORD until = EventLoop::Now() + ms;
        while (!done()) {
            // The signed difference holds across the counter's wrap: with until at 0x10 and now at
            // 0xFFFFFFF0 it is -32, so there is time left.
            if (static_cast<int32_t>(EventLoop::Now() - until) >= 0) {
                return false;
            }
            for (Child& c : children_) {
                // Reaped only after the end of its output, so a child that ended by itself has its
                // whole output collected once its status is set.
                if (c.status < 0 && c.eof) {
                    int st = 0;
                    if (waitpid(c.pid, &st, WNOHANG) == c.pid) {
                        c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
                    }
                }
            }
            // Turns of at most 20 ms, because a child's exit wakes nothing in the loop and has to
            // be polled for.
            Pump(std::min<DWORD>(until, EventLoop::Now() + 20));
        }
        return true;
    }

    // Everything the compositor was sent before has been handled, and the events it
    // sent before have been dispatched.
    void Sync() {
        static const wl_callback_listener kDone = {[](void* data, wl_callback* cb, uint32_t) {
            ++*static_cast<int*>(data);
            wl_callback_destroy(cb);
        }};
        // A running number instead of a flag: a late answer to an earlier, timed-out call cannot
        // satisfy this one. The count is a member, so it outlives the call.
        int want = ++syncsAsked_;
        wl_callback_add_listener(wl_display_sync(display_), &kDone, &syncsDone_);
        ASSERT_TRUE(WaitFor([&] { return syncsDone_ >= want; }));
    }

    Child& Start(std::vector<std::string> argv, const char* stdinFile = nullptr) {
        int p[2];
        // Close-on-exec keeps the pipe's ends out of the programs started; the copy dup2 makes on
        // descriptor 1 does not inherit the flag.
        EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
        pid_t pid = fork();
        if (pid == 0) {
            // wl-copy leaves a server behind, which must hold no file of the test
            // runner's open after the test, or the runner waits for it.
            dup2(p[1], 1);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            int in = open(stdinFile ? stdinFile : "/dev/null", O_RDONLY);
            dup2(in, 0);
            std::vector<char*> args;
            for (std::string& a : argv) {
                args.push_back(a.data());
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        // The read sees the end only when every write end is closed, this one included.
        close(p[1]);
        // The handler reads until nothing is left, and the last read must fail instead of block.
        fcntl(p[0], F_SETFL, O_NONBLOCK);
        Child& child = children_.emplace_back();
        child.pid = pid;
        child.out = p[0];
        loop_.Watch(p[0], POLLIN, [this, cp = &child](short) {
            Child& c = *cp;
            char buf[4096];
            ssize_t n;
            while ((n = read(c.out, buf, sizeof buf)) > 0) {
                c.output.append(buf, static_cast<size_t>(n));
            }
            if (n == 0) {
                c.eof = true;
                // A pipe whose writers are gone stays ready, so watching it further would make
                // each turn return at once.
                loop_.Unwatch(c.out);
            }
        });
        return children_.back();
    }

    // Runs a program to its end; its exit status and output.
    std::pair<int, std::string> Run(std::vector<std::string> argv, const char* in = nullptr) {
        Child& c = Start(std::move(argv), in);
        bool ended = WaitFor([&] { return c.status >= 0; });
        EXPECT_TRUE(ended) << "still running: " << c.output;
        return {c.status, c.output};
    }

    void KillChild(Child& c) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
        // Marks it as reaped, so neither WaitFor nor TearDown waits for this pid again.
        c.status = 128;
    }

    static std::string ClientPath() {
        return std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_clip_source";
    }

    // The index of the first report at or after `from` with this text, -1 when none
    // arrives within the deadline.
    long WaitForText(const std::string& ansi, size_t from = 0, DWORD ms = 10000) {
        long found = -1;
        WaitFor(
            [&] {
                for (size_t i = from; i < reports_.size(); ++i) {
                    if (reports_[i].content.hasText && reports_[i].content.text == ansi) {
                        found = static_cast<long>(i);
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }

    std::string Describe(size_t from) const {
        std::string s = "reports:";
        for (size_t i = from; i < reports_.size(); ++i) {
            const ClipboardText& c = reports_[i].content;
            s += i > from ? ", " : " ";
            if (c.hasText) {
                s.append("'").append(c.text, 0, 40).append("'");
            } else {
                s += "(no text)";
            }
            s += c.secret ? " (secret)" : "";
        }
        return s;
    }

    // wl-paste until it reads a selection or says there is none, as it may be started
    // between an owner's end and our offer.
    std::pair<int, std::string> Paste(const std::string& type = "") {
        // timeout ends a wl-paste that hangs after 5 s, within the 10 s that Run waits; -n keeps
        // it from adding a newline.
        std::vector<std::string> argv = {"timeout", "5", "wl-paste", "-n"};
        if (!type.empty()) {
            argv.insert(argv.end(), {"-t", type});
        }
        return Run(argv);
    }

    static std::string Unique(const std::string& what) {
        // For example "one 4242.1": pid and counter tell a text from whatever earlier tests or
        // runs left on the clipboard.
        return what + " " + std::to_string(getpid()) + "." + std::to_string(++counter_);
    }

    EventLoop loop_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    std::unique_ptr<DataControlClipboard> clip_;
    std::vector<Report> reports_;
    // A deque, because Start returns references and its handler keeps a pointer, which further
    // children must not invalidate.
    std::deque<Child> children_;
    int syncsAsked_ = 0, syncsDone_ = 0;
    static inline int counter_ = 0;

  private:
    static void Global(void* data, wl_registry* reg, uint32_t name, const char* iface,
                       uint32_t version) {
        auto* t = static_cast<ClipWayland*>(data);
        if (std::strcmp(iface, wl_seat_interface.name) == 0 && !t->seat_) {
            t->seat_ = static_cast<wl_seat*>(wl_registry_bind(reg, name, &wl_seat_interface, 1));
        } else if (std::strcmp(iface, zwlr_data_control_manager_v1_interface.name) == 0) {
            // A version above the advertised one is a protocol error, so 2 is only the upper
            // bound.
            t->manager_ = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
                reg, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
        }
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
};

TEST_F(ClipWayland, CopiesOfOtherProgramsArriveInOrderWithCrLf) {
    std::vector<std::string> copied = {Unique("one"), Unique("two\nlines\n"), Unique("three")};
    std::vector<std::string> expected = copied;
    // The text is "two\nlines\n" and the unique tail: 0 to 2 are "two", the newlines stand at 3
    // and 9, and the tail starts at 10.
    expected[1] = copied[1].substr(0, 3) + "\r\nlines\r\n" + copied[1].substr(10);
    size_t from = reports_.size();
    for (size_t i = 0; i < copied.size(); ++i) {
        Run({"wl-copy", copied[i]});
        ASSERT_GE(WaitForText(expected[i], from), 0) << Describe(from);
    }
    long first = WaitForText(expected[0], from);
    std::vector<std::string> seen;
    // Everything from the first copy on must match exactly, so a duplicate or an extra report
    // fails too; what was there before it is left out.
    for (size_t i = static_cast<size_t>(first); i < reports_.size(); ++i) {
        seen.push_back(reports_[i].content.text);
    }
    EXPECT_EQ(seen, expected) << Describe(from);
}

TEST_F(ClipWayland, ContentThatIsNotTextOrTooBigIsNoText) {
    struct Case {
        size_t size;
        const char* type;
        bool hasText;
    } cases[] = {
        {kClipboardCap, "text/plain;charset=utf-8", true},
        {kClipboardCap + 1, "text/plain;charset=utf-8", false},
        {100, "image/png", false},
    };
    std::string path = testing::TempDir() + "/clip_content_" + std::to_string(getpid());
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << std::string(c.size, 'c');
        size_t from = reports_.size();
        Run({"wl-copy", "-t", c.type}, path.c_str());
        // Either outcome ends the wait, so a wrong one fails in the checks below at once and not
        // by timeout.
        ASSERT_TRUE(WaitFor([&] {
            return std::any_of(reports_.begin() + static_cast<long>(from), reports_.end(),
                               [&](const Report& r) {
                                   return !r.content.hasText || r.content.text.size() == c.size;
                               });
        })) << c.size
            << " " << c.type;
        const ClipboardText& got = reports_.back().content;
        EXPECT_EQ(got.hasText, c.hasText) << c.size << " " << c.type;
        EXPECT_EQ(got.text.size(), c.hasText ? c.size : 0) << c.size << " " << c.type;
    }
    std::remove(path.c_str());
}

TEST_F(ClipWayland, OurTextIsReadInEveryTypeAndNotReportedBack) {
    std::string big(3u << 20, 'b'); // more than a pipe holds: written as the reader reads
    // Line ends go out as a bare newline. STRING is Latin-1, so the two bytes C3 A9 become E9, and
    // the euro sign, which it lacks, becomes a question mark; TEXT uses Latin-1 where the text
    // fits and UTF-8 otherwise.
    struct Case {
        std::string ansi;
        const char* type;
        std::string read;
    } cases[] = {
        {"x\r\ny", "", "x\ny"},
        {big, "", big},
        {"caf\xc3\xa9\r\n", "text/plain;charset=utf-8", "caf\xc3\xa9\n"},
        {"caf\xc3\xa9", "text/plain", "caf\xc3\xa9"},
        {"caf\xc3\xa9", "UTF8_STRING", "caf\xc3\xa9"},
        {"caf\xc3\xa9", "STRING", "caf\xe9"},
        {"caf\xc3\xa9", "TEXT", "caf\xe9"},
        {"5 \xe2\x82\xac", "STRING", "5 ?"},
        {"5 \xe2\x82\xac", "TEXT", "5 \xe2\x82\xac"},
    };
    size_t from = reports_.size();
    for (const Case& c : cases) {
        clip_->Export(c.ansi);
        auto [status, out] = Paste(c.type);
        EXPECT_EQ(status, 0) << c.type;
        EXPECT_EQ(out.size(), c.read.size()) << c.type;
        // Compared outside EXPECT_EQ, which would print both texts, 3 MiB each in the big case.
        EXPECT_TRUE(out == c.read) << c.type << " '" << out.substr(0, 40) << "'";
    }
    // Our own selection coming back is no other program's change.
    std::string sentinel = Unique("after ours");
    Run({"wl-copy", sentinel});
    long at = WaitForText(sentinel, from);
    // An echo of any export would have been reported first and pushed the sentinel past this
    // index.
    EXPECT_EQ(at, static_cast<long>(from)) << Describe(from);
}

TEST_F(ClipWayland, TextStaysOnTheClipboardWhenItsOwnerQuits) {
    struct Case {
        const char* what;
        bool bareOwner; // else the owner's process is killed
    } cases[] = {{"owner killed", false}, {"next owner offers nothing", true}};
    for (const Case& c : cases) {
        std::string text = Unique("kept");
        size_t from = reports_.size();
        // In the foreground wl-copy itself is the owner; otherwise it leaves a server behind and
        // the kill would miss it.
        Child& owner = Start({"wl-copy", "--foreground", text});
        ASSERT_GE(WaitForText(text, from), 0) << c.what << "; " << Describe(from);
        // Taken after the text has arrived, so the sentinel below must be the very next report.
        size_t before = reports_.size();
        if (c.bareOwner) {
            Child& bare = Start({ClientPath(), "bare"});
            ASSERT_TRUE(WaitFor([&] { return bare.output == "set\n"; })) << c.what;
        } else {
            KillChild(owner);
        }

        std::pair<int, std::string> pasted;
        // Asked again and again, since a paste may fall between the owner's end and our offer;
        // each Paste turns the loop, which lets our clipboard answer.
        EXPECT_TRUE(WaitFor([&] { return (pasted = Paste()).second == text; }))
            << c.what << "; wl-paste: " << pasted.first << " '" << pasted.second << "'";
        // Our offer of it is no other program's change.
        std::string sentinel = Unique("after kept");
        Run({"wl-copy", sentinel});
        EXPECT_EQ(WaitForText(sentinel, before), static_cast<long>(before))
            << c.what << "; " << Describe(before);
    }
}

TEST_F(ClipWayland, SecretIsMarkedAndGoneWithItsOwner) {
    std::string text = Unique("password");
    size_t from = reports_.size();
    Child& owner = Start({ClientPath(), "secret", text});
    ASSERT_TRUE(WaitFor([&] { return owner.output == "set\n"; }));
    long at = WaitForText(text, from);
    ASSERT_GE(at, 0) << Describe(from);
    EXPECT_TRUE(reports_[static_cast<size_t>(at)].content.secret);
    KillChild(owner);

    // Once wl-paste finds no selection, the compositor has told us of the clear; after two
    // turns with it, any offer of ours would have been made.
    ASSERT_TRUE(WaitFor([&] { return Paste().first != 0; })) << "the secret stayed";
    Sync();
    Sync();
    auto [status, out] = Paste();
    EXPECT_NE(status, 0) << "offered again: '" << out << "'";
}

TEST_F(ClipWayland, HundredCopiesFiveMsApartAllArriveInOrder) {
    constexpr int kCopies = 100;
    size_t from = reports_.size();
    Child& client = Start({ClientPath(), "pace", std::to_string(kCopies), "5", "100"});
    auto paceReports = [&] {
        // Pointers into reports_ hold only until the next report is added, so `got` below is used
        // without turning the loop again.
        std::vector<const Report*> r;
        for (size_t i = from; i < reports_.size(); ++i) {
            if (reports_[i].content.text.rfind("pace ", 0) == 0) {
                r.push_back(&reports_[i]);
            }
        }
        return r;
    };
    // Both are needed: the reports can be complete before the client's last lines of times have
    // been read.
    bool all = WaitFor([&] {
        return paceReports().size() >= kCopies && client.output.find("end\n") != std::string::npos;
    });
    std::vector<const Report*> got = paceReports();
    ASSERT_TRUE(all) << got.size() << " of " << kCopies << "; " << Describe(from);
    ASSERT_EQ(got.size(), size_t(kCopies)) << Describe(from);
    std::vector<long long> latencyUs;
    std::istringstream sent(client.output);
    for (int i = 1; i <= kCopies; ++i) {
        const ClipboardText& c = got[static_cast<size_t>(i - 1)]->content;
        // The second space ends the number: "pace 7 ..." is cut to "pace 7", so 1 cannot pass for
        // 10.
        ASSERT_EQ(c.text.substr(0, c.text.find(' ', 5)), "pace " + std::to_string(i))
            << Describe(from);
        EXPECT_EQ(c.text.size(), 100u);
        int index = 0;
        long long us = 0;
        sent >> index >> us;
        ASSERT_EQ(index, i);
        // The difference makes sense only on one clock: the client's microseconds have to come
        // from the steady clock too, which on Linux all processes share.
        latencyUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                                got[static_cast<size_t>(i - 1)]->at.time_since_epoch())
                                .count() -
                            us);
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    std::printf("copy to capture through data control, 100 B: median %lld us, max %lld us\n",
                latencyUs[kCopies / 2], latencyUs.back());
}

TEST_F(ClipWayland, OwnerThatNeverWritesCostsOnlyItsOwnChange) {
    size_t from = reports_.size();
    std::string mute = Unique("mute");
    Child& owner = Start({ClientPath(), "mute", mute});
    ASSERT_TRUE(WaitFor([&] { return owner.output == "set\n"; }));
    std::string after = Unique("after mute");
    auto copiedAt = Clock::now();
    Run({"wl-copy", after});
    long at = WaitForText(after, from);
    // At least 1, as the mute owner's report is looked up one place before.
    ASSERT_GE(at, 1) << Describe(from);
    auto late = std::chrono::duration_cast<std::chrono::milliseconds>(
        reports_[static_cast<size_t>(at)].at - copiedAt);
    EXPECT_LT(late.count(), kClipboardTimeoutMs / 2) << "the next copy waited for the mute owner";
    // The mute owner's change still has its place in the order, directly before the next copy,
    // only without text.
    const ClipboardText& muted = reports_[static_cast<size_t>(at - 1)].content;
    EXPECT_FALSE(muted.hasText) << Describe(from);
}

} // namespace
