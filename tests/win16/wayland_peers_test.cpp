// Messages between programs and the single instance on Wayland: two channels in one process,
// each with its own loop, in a runtime directory of the test's own.
#include "display/wayland/peer_protocol.h"
#include "display/wayland/peers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace win16;
using namespace win16::display;
using namespace win16::display::wayland;

namespace {

// The defaulted comparison covers all four fields, so a whole list of received messages can be
// checked at once for content, order and surplus.
struct Received {
    std::string className;
    UINT msg;
    WPARAM wParam;
    DWORD lParam;
    bool operator==(const Received&) const = default;
};

// One running program. The channel comes last so that it is destroyed before the loop and the list
// it uses; resetting it plays the program's exit. The callback holds this, so a Copy has to stay
// where it was made.
struct Copy {
    EventLoop loop;
    std::vector<Received> received;
    std::unique_ptr<PeerChannel> channel;
    Copy()
        : channel(std::make_unique<PeerChannel>(
              loop, [this](const std::string& c, UINT m, WPARAM w, DWORD l) {
                  received.push_back({c, m, w, l});
              })) {}
};

// All copies live on one thread, and a channel handles its connections only while its own loop
// runs. Until a test runs the first copy's loop, whatever was sent to it just waits in the kernel.
class PeerChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the name into the array, so it cannot be a literal. It makes the
        // directory with mode 0700, which the channel insists on. The variable is set before a
        // test body builds its copies.
        char pattern[] = "/tmp/zelbrim-peers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a directory already gone does not
        // disturb the teardown.
        std::filesystem::remove_all(runtime, ec);
    }
    // Socket files are named after the class in lower case, so callers pass "zelbrimfenwold" for
    // the class ZelbrimFenwold.
    std::string Socket(const std::string& name) const { return runtime + "/zelbrim/" + name; }

    // Runs the copy's loop until `done`, for 10 s at most.
    static bool RunUntil(Copy& c, const std::function<bool()>& done) {
        DWORD end = EventLoop::Now() + 10000;
        while (!done()) {
            // The signed difference still orders the two times after the 32-bit clock wraps.
            if (static_cast<int32_t>(EventLoop::Now() - end) >= 0) {
                return false;
            }
            // The wait is cut into 10 ms steps because done() may depend on things that do not
            // wake this loop, such as the far end of a connection or a child's exit.
            c.loop.RunOnce(EventLoop::Now() + 10, -1, nullptr);
        }
        return true;
    }

    // A raw connection to a socket of the directory, as any program could make.
    int Connect(const std::string& name) const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = Socket(name);
        // The path has to fit sun_path, 108 bytes on Linux: 25 for the directory, 9 for
        // "/zelbrim/", 14 for the name and the NUL make 49.
        std::strcpy(addr.sun_path, path.c_str());
        // Sequenced packets keep their boundaries, so a record that is too short or too long
        // arrives as one packet of the wrong length and does not run into the next.
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        // This succeeds as soon as the connection is queued at the listener, before it is
        // accepted. A valid descriptor says nothing yet about being served.
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // True once the other end has closed: recv gives 0 at the end of the connection. Nothing here
    // waits. A close with packets still unread can make the first recv fail with ECONNRESET, so
    // tests expecting a hang-up ask repeatedly through RunUntil.
    static bool HungUp(int fd) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) &&
               recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    }

    static void SendRecord(int fd, WPARAM wParam) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program.
        PeerRecord r{kPeerMagic, WM_COMMAND, wParam, 0};
        ASSERT_EQ(send(fd, &r, sizeof r, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof r));
    }

    std::string runtime;
};

} // namespace

TEST_F(PeerChannelTest, ASecondCopyFindsTheFirstAndItsCommandsArriveInOrder) {
    Copy first, second;
    EXPECT_FALSE(second.channel->AnotherInstance());
    first.channel->Claim("ZelbrimFenwold");
    struct stat st;
    ASSERT_EQ(stat(Socket("zelbrimfenwold").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: the owner alone may
    // use the socket and enter the directory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((runtime + "/zelbrim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_FALSE(first.channel->AnotherInstance()) << "the first copy's own token";
    EXPECT_EQ(first.channel->Find("ZelbrimFenwold"), 0u) << "our own class is no other program";
    EXPECT_TRUE(second.channel->AnotherInstance());
    // A copy that claims the class all the same takes nothing from the first.
    second.channel->Claim("ZelbrimFenwold");

    ForeignId peer = second.channel->Find("zelbrimFENWOLD"); // classes compare without case
    ASSERT_NE(peer, 0u);
    ForeignInfo info = second.channel->Query(peer);
    EXPECT_TRUE(info.exists && info.visible && info.enabled);
    EXPECT_EQ(second.channel->Find("ZelvanesTASKMAN"), 0u);

    // Post reports only that the record went out. This message is missing from the received list
    // although two later ones arrive, so it was dropped and is not merely late.
    EXPECT_TRUE(second.channel->Post(peer, 0x0010, 0, 0)) << "sent, though not taken";
    EXPECT_TRUE(second.channel->Post(peer, WM_COMMAND, 417, 0xdeadbeef));
    EXPECT_TRUE(second.channel->Post(peer, WM_COMMAND, 117, 0));
    // Waiting for at least two, not exactly two, lets a surplus message show up in the comparison
    // below.
    ASSERT_TRUE(RunUntil(first, [&] { return first.received.size() >= 2; }));
    EXPECT_EQ(first.received,
              (std::vector<Received>{{"ZelbrimFenwold", WM_COMMAND, 417, 0xdeadbeef},
                                     {"ZelbrimFenwold", WM_COMMAND, 117, 0}}));
    EXPECT_TRUE(second.received.empty());

    // The exit removes the socket file. The id that second still holds goes stale, and must then
    // answer as gone instead of failing in some other way.
    first.channel.reset();
    EXPECT_FALSE(std::filesystem::exists(Socket("zelbrimfenwold")));
    EXPECT_FALSE(second.channel->AnotherInstance());
    EXPECT_FALSE(second.channel->Query(peer).exists);
    EXPECT_FALSE(second.channel->Post(peer, WM_COMMAND, 417, 0));
}

// A crash leaves the socket file and the mark behind: no copy listens there, and the next
// one to claim the class takes it over.
TEST_F(PeerChannelTest, AStaleSocketIsNoInstanceAndAClaimReplacesIt) {
    std::filesystem::create_directory(runtime + "/zelbrim");
    // The mode create_directory gives depends on the umask, while the channel accepts only a
    // directory closed to others.
    chmod((runtime + "/zelbrim").c_str(), 0700);
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, Socket("zelbrimfenwold").c_str());
        int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        // Closing a bound socket does not remove its file, so the path stays and connections to it
        // are refused, as after a crash.
        close(fd);
    }
    // The mark is a symbolic link named after the program, whose target is the socket name of the
    // class it claimed.
    std::string mark = Socket(std::string(program_invocation_short_name) + ".instance");
    ASSERT_EQ(symlink("zelbrimfenwold", mark.c_str()), 0);

    Copy first, second;
    EXPECT_FALSE(second.channel->AnotherInstance());
    EXPECT_EQ(second.channel->Find("ZelbrimFenwold"), 0u);
    first.channel->Claim("ZelbrimFenwold");
    // The claim has to replace both the dead socket and the old mark, or second would still find
    // no one here.
    EXPECT_TRUE(second.channel->AnotherInstance());
    ASSERT_TRUE(second.channel->Post(second.channel->Find("ZelbrimFenwold"), WM_COMMAND, 417, 0));
    EXPECT_TRUE(RunUntil(first, [&] { return first.received.size() == 1; }));
}

// A packet that is no record of ours ends its connection, unread; other connections are
// served as before.
TEST_F(PeerChannelTest, AMalformedRecordEndsItsConnectionAndOthersAreStillServed) {
    Copy first, second;
    first.channel->Claim("ZelbrimFenwold");
    struct Case {
        const char* what;
        std::string bytes;
    };
    PeerRecord good{kPeerMagic, WM_COMMAND, 417, 0};
    // A single flipped bit in an otherwise good record, so only the check of the magic can refuse
    // it.
    PeerRecord wrongMagic{kPeerMagic ^ 1, WM_COMMAND, 417, 0};
    std::string record(reinterpret_cast<const char*>(&good), sizeof good);
    // The lengths lie one byte to either side of the right one. The empty packet is a real packet
    // on this kind of socket, though recv returns 0 for it just as for a closed connection.
    const Case cases[] = {
        {"short", record.substr(0, sizeof good - 1)},
        {"long", record + "x"},
        {"wrong magic", std::string(reinterpret_cast<const char*>(&wrongMagic), sizeof good)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = Connect("zelbrimfenwold");
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.bytes.size()));
        // The listener's loop has not run since Connect, so the connection is still open and this
        // send cannot fail. The record is valid: had it been read, it would turn up in
        // first.received.
        SendRecord(fd, 417); // behind it on the same connection: never read
        EXPECT_TRUE(RunUntil(first, [&] { return HungUp(fd); }));
        close(fd);
    }
    EXPECT_TRUE(first.received.empty());
    // 200 is used nowhere above, so its arrival can only come from this Post.
    ASSERT_TRUE(second.channel->Post(second.channel->Find("ZelbrimFenwold"), WM_COMMAND, 200, 3));
    ASSERT_TRUE(RunUntil(first, [&] { return !first.received.empty(); }));
    EXPECT_EQ(first.received[0].wParam, 200u);
}

// Others may not hold us up: a connection takes a bounded number of records and stays a
// bounded time, and there are only so many at once.
TEST_F(PeerChannelTest, ConnectionsAreBoundedInNumberRecordsAndTime) {
    Copy first;
    first.channel->Claim("ZelbrimFenwold");

    int chatty = Connect("zelbrimfenwold");
    ASSERT_GE(chatty, 0);
    // All twenty are queued before the listener runs. It takes sixteen, 431 to 446, and hangs up
    // on the other four.
    for (int i = 0; i < 20; ++i) {
        SendRecord(chatty, static_cast<WPARAM>(431 + i));
    }
    ASSERT_TRUE(RunUntil(first, [&] { return HungUp(chatty); }));
    close(chatty);
    EXPECT_EQ(first.received.size(), 16u);
    EXPECT_EQ(first.received.back().wParam, 431u + 15);
    first.received.clear();

    std::vector<int> idle;
    // Sixteen connections that send nothing fill every place. That they connected shows only that
    // they are queued; they are accepted once the loop runs below.
    for (int i = 0; i < 16; ++i) {
        idle.push_back(Connect("zelbrimfenwold"));
        ASSERT_GE(idle.back(), 0);
    }
    // Taken in the order they came: the one beyond the bound is the last.
    int beyond = Connect("zelbrimfenwold");
    ASSERT_GE(beyond, 0);
    EXPECT_TRUE(RunUntil(first, [&] { return HungUp(beyond); })) << "refused";
    close(beyond);
    // Refusing the seventeenth must not cost the others their places, and their time is not up
    // yet.
    for (int fd : idle) {
        EXPECT_FALSE(HungUp(fd));
    }

    // Taken after the idle connections were accepted, so the time measured from here is a little
    // shorter than the time they really had.
    DWORD start = EventLoop::Now();
    EXPECT_TRUE(RunUntil(first, [&] {
        for (int fd : idle) {
            if (!HungUp(fd)) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_GE(EventLoop::Now() - start, 1000u) << "the idle ones were given their time";
    for (int fd : idle) {
        close(fd);
    }
    // Once the idle ones are dropped their places are free again, and a newcomer is served as
    // usual.
    int late = Connect("zelbrimfenwold");
    ASSERT_GE(late, 0);
    SendRecord(late, 417);
    EXPECT_TRUE(RunUntil(first, [&] { return first.received.size() == 1; }));
    close(late);
}

// A program that listens but never takes its connections must not hold us up.
TEST_F(PeerChannelTest, APeerThatNeverAcceptsIsGivenUpAtOnce) {
    Copy first, second;
    first.channel->Claim("ZelbrimFenwold"); // makes the directory
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, Socket("zelvanestaskman").c_str());
    int stuck = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(stuck, 0), 0);
    // The listening socket is enough for Find, which does not need the other program to accept
    // anything.
    ForeignId peer = second.channel->Find("ZelvanesTASKMAN");
    ASSERT_NE(peer, 0u);
    std::vector<int> waiting; // until its backlog is full
    for (int i = 0; i < 64; ++i) {
        // Non-blocking, so that the connect which finds the backlog full fails at once and ends
        // the loop; a blocking one would hang the test.
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            break;
        }
        // Kept open because each one occupies a place in the backlog, which has to stay full while
        // Post is tried.
        waiting.push_back(fd);
    }
    DWORD start = EventLoop::Now();
    // With the backlog full, a Post that waited for a place would never return, since nobody
    // accepts.
    EXPECT_FALSE(second.channel->Post(peer, WM_COMMAND, 194, 0));
    EXPECT_LT(EventLoop::Now() - start, 1000u);
    for (int fd : waiting) {
        close(fd);
    }
    close(stuck);
}

TEST_F(PeerChannelTest, APeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to connect as another user";
    }
    Copy first;
    first.channel->Claim("ZelbrimFenwold");
    // The child inherits a copy of first. It leaves through _exit, so no destructor runs there
    // that could remove the parent's socket file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user by its effective uid, which the listener sees; the file system
        // still lets it through the directories, as a user the mode does not keep out.
        if (setresuid(65534, 65534, 0) != 0) {
            _exit(3);
        }
        // Allowed because the saved uid was kept at 0. It must follow setresuid, which sets the
        // file system uid along with the effective one.
        setfsuid(0);
        int fd = Connect("zelbrimfenwold");
        if (fd < 0) {
            _exit(4);
        }
        PeerRecord r{kPeerMagic, WM_COMMAND, 417, 0};
        send(fd, &r, sizeof r, MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        // 0 means the listener hung up within ten seconds, whether or not the record had been sent
        // before that.
        _exit(poll(&p, 1, 10000) == 1 && (p.revents & POLLHUP) ? 0 : 5);
    }
    int status = 0;
    // The parent has to keep running the loop while it waits, because that is what refuses the
    // child; WNOHANG makes each look at the child return at once.
    ASSERT_TRUE(RunUntil(first, [&] { return waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3, 4: could not connect as another user; 5: not closed";
    // One more pass, so that a record wrongly let in would have its chance to be delivered before
    // the list is checked.
    first.loop.RunOnce(EventLoop::Now(), -1, nullptr);
    EXPECT_TRUE(first.received.empty());
}

// A runtime directory that others may enter, or none: nothing listens and no copy is found.
TEST_F(PeerChannelTest, AnUnfitRuntimeDirectoryIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"unset", [](const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }},
        {"open to all", [](const std::string& dir) { chmod(dir.c_str(), 0777); }},
        {"open to the group", [](const std::string& dir) { chmod(dir.c_str(), 0750); }},
        {"our directory open to all",
         [](const std::string& dir) {
             // The chmod sets the mode whether mkdir made the directory or the first copy already
             // had, and no umask narrows it.
             mkdir((dir + "/zelbrim").c_str(), 0700);
             chmod((dir + "/zelbrim").c_str(), 0777);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Copy first;
        first.channel->Claim("ZelbrimFenwold");
        c.spoil(runtime);
        Copy second;
        second.channel->Claim("ZelbrimFenwold");
        // The surroundings are made good again before the checks, while first is still listening.
        // That second finds nothing even now shows that it keeps to what it saw when it was built
        // or claimed the class.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        chmod(runtime.c_str(), 0700);
        chmod((runtime + "/zelbrim").c_str(), 0700);
        EXPECT_FALSE(second.channel->AnotherInstance());
        EXPECT_EQ(second.channel->Find("ZelbrimFenwold"), 0u);
        // With first gone, anything that third found could only belong to second.
        first.channel.reset();
        Copy third;
        EXPECT_FALSE(third.channel->AnotherInstance()) << "the second copy listens nowhere";
        // The next case must start without leftovers from this one.
        std::filesystem::remove_all(runtime + "/zelbrim");
    }
}
