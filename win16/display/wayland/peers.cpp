// Other programs and other copies on Wayland, over Unix sockets in the user's
// $XDG_RUNTIME_DIR/zelbrim (0700; a runtime directory that is not ours alone is refused,
// since others could then read or plant sockets there).
//
// Each class we claim listens on <class in lower case>, a SOCK_SEQPACKET socket (0600); a
// message to that class's window is one PeerRecord (peer_protocol.h) on a connection. A
// socket file alone proves nothing, since a crash leaves it behind: a class is held while a
// connect to it works. Claiming it holds <class>.lock (flock) for as long as we listen, so
// that two copies starting together cannot both take it, and a stale socket is replaced
// only by the one that holds the lock. <program>.instance, a symbolic link to the socket of
// the first class claimed, is what copies of one program find each other by, as the X11
// driver's selection named after the program is.
//
// Others are bounded as on X11: only our own uid (SO_PEERCRED), at most kConnections at
// once, each open for kConnectionMs and for kRecords records; a packet of the wrong size or
// magic ends its connection; and only WM_COMMAND is taken from outside.
#include "display/wayland/peers.h"

#include "display/wayland/peer_protocol.h"
#include "windows.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace win16::display::wayland {

namespace {

constexpr size_t kConnections = 16;
constexpr DWORD kConnectionMs = 2000;
constexpr int kRecords = 16;
// Connections taken per wake-up, so that a flood of them cannot hold the loop.
constexpr int kAcceptsPerWake = 64;
// A peer whose backlog stays full this long is given up.
constexpr int kConnectWaitMs = 100;

const char* Me() {
    return program_invocation_short_name ? program_invocation_short_name : "zelbrim";
}

// Ours alone: a directory of our uid that no one else may enter.
const char* UnfitDirectory(const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        return "not a directory";
    }
    if (st.st_uid != geteuid()) {
        return "owned by another user";
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        return "open to other users";
    }
    return nullptr;
}

bool SocketAddress(const std::string& path, sockaddr_un* addr) {
    *addr = {};
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connection to the listener at `path`, or -1 when none listens there.
int ConnectTo(const std::string& path) {
    sockaddr_un addr;
    if (!SocketAddress(path, &addr)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A connect waits only while the listener's backlog is full.
    timeval wait{0, kConnectWaitMs * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Listening(const std::string& path) {
    int fd = ConnectTo(path);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

} // namespace

struct PeerChannel::State {
    struct Listener {
        std::string className;
        std::string path;
        int fd = -1;
        int lockFd = -1;
    };
    struct Connection {
        std::string className;
        int records = 0;
        EventLoop::TimerId timer = 0;
    };

    EventLoop& loop;
    MessageHandler received;
    std::string runtimeDir; // empty when unfit
    bool refused = false;   // our directory in it was found unfit
    std::vector<Listener> listeners;
    std::map<int, Connection> connections;
    std::vector<std::string> found; // Find's classes: the ForeignId is the index + 1

    State(EventLoop& l, MessageHandler r) : loop(l), received(std::move(r)) {}

    std::string Dir() const { return runtimeDir + "/" + kPeerDirectory; }
    std::string InstancePath() const { return Dir() + "/" + Me() + ".instance"; }
    std::string SocketPath(const std::string& className) const {
        return Dir() + "/" + PeerSocketName(className);
    }

    // Whether our directory is there and fit, made first when `create`.
    bool DirReady(bool create) {
        if (runtimeDir.empty() || refused) {
            return false;
        }
        std::string dir = Dir();
        if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "%s: no messages from other programs: cannot make %s: %s\n", Me(),
                         dir.c_str(), std::strerror(errno));
            return false;
        }
        struct stat st;
        if (lstat(dir.c_str(), &st) != 0) {
            return false;
        }
        if (const char* why = UnfitDirectory(st)) {
            std::fprintf(stderr, "%s: no messages from other programs: %s is %s\n", Me(),
                         dir.c_str(), why);
            refused = true;
            return false;
        }
        return true;
    }

    const Listener* Ours(const std::string& className) const {
        for (const Listener& l : listeners) {
            if (PeerSocketName(l.className) == PeerSocketName(className)) {
                return &l;
            }
        }
        return nullptr;
    }

    void Accept(int listenFd, const std::string& className) {
        for (int i = 0; i < kAcceptsPerWake; ++i) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            ucred cred{};
            socklen_t len = sizeof cred;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
                cred.uid != geteuid() || connections.size() >= kConnections) {
                close(fd);
                continue;
            }
            Connection& c = connections[fd];
            c.className = className;
            c.timer = loop.At(EventLoop::Now() + kConnectionMs, [this, fd] { End(fd, false); });
            loop.Watch(fd, POLLIN, [this, fd](short) { Read(fd); });
        }
    }

    void Read(int fd) {
        for (;;) {
            auto it = connections.find(fd);
            if (it == connections.end()) {
                return;
            }
            unsigned char packet[sizeof(PeerRecord) + 1]; // one more: a longer one is cut
            ssize_t n = recv(fd, packet, sizeof packet, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                return;
            }
            PeerRecord r{};
            if (n == sizeof r) {
                std::memcpy(&r, packet, sizeof r);
            }
            if (n != sizeof r || r.magic != kPeerMagic) {
                End(fd, true); // the end of the connection, or no record of ours
                return;
            }
            std::string className = it->second.className;
            if (++it->second.records >= kRecords) {
                End(fd, true);
            }
            if (r.msg == WM_COMMAND) {
                received(className, r.msg, r.wParam, r.lParam);
            }
        }
    }

    void End(int fd, bool cancelTimer) {
        auto it = connections.find(fd);
        if (it == connections.end()) {
            return;
        }
        if (cancelTimer) {
            loop.Cancel(it->second.timer);
        }
        loop.Unwatch(fd);
        close(fd);
        connections.erase(it);
    }

    // The first class names us to later copies.
    void MarkInstance(const std::string& className) {
        std::string link = InstancePath();
        std::string staged = link + "." + std::to_string(getpid());
        unlink(staged.c_str());
        if (symlink(PeerSocketName(className).c_str(), staged.c_str()) != 0 ||
            rename(staged.c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot mark %s for later copies: %s\n", Me(), link.c_str(),
                         std::strerror(errno));
            unlink(staged.c_str());
        }
    }
};

PeerChannel::PeerChannel(EventLoop& loop, MessageHandler received)
    : state_(std::make_unique<State>(loop, std::move(received))) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    std::string why;
    if (!dir || dir[0] != '/') {
        why = "XDG_RUNTIME_DIR is not set";
    } else if (stat(dir, &st) != 0) {
        why = std::string("XDG_RUNTIME_DIR ") + dir + ": " + std::strerror(errno);
    } else if (const char* unfit = UnfitDirectory(st)) {
        why = std::string("XDG_RUNTIME_DIR ") + dir + " is " + unfit;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "%s: no messages from other programs and no single instance: %s\n",
                     Me(), why.c_str());
        return;
    }
    state_->runtimeDir = dir;
}

PeerChannel::~PeerChannel() {
    State& s = *state_;
    while (!s.connections.empty()) {
        s.End(s.connections.begin()->first, true);
    }
    for (const State::Listener& l : s.listeners) {
        s.loop.Unwatch(l.fd);
        close(l.fd);
        // Still under its lock: the socket is ours to remove, and so is the mark that
        // points at it.
        unlink(l.path.c_str());
        char target[kPeerClassMax + 1];
        std::string link = s.InstancePath();
        ssize_t n = readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, n) == PeerSocketName(l.className)) {
            unlink(link.c_str());
        }
        close(l.lockFd);
    }
}

bool PeerChannel::AnotherInstance() {
    State& s = *state_;
    if (!s.DirReady(false)) {
        return false;
    }
    std::string link = s.InstancePath();
    char target[kPeerClassMax + 1];
    ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) > kPeerClassMax) {
        return false;
    }
    std::string className(target, n);
    if (!ValidPeerClass(className) || s.Ours(className) || !Listening(s.SocketPath(className))) {
        return false; // left by a copy that has ended
    }
    std::fprintf(stderr, "%s: another copy is running (it listens at %s); handing over to it\n",
                 Me(), s.SocketPath(className).c_str());
    return true;
}

void PeerChannel::Claim(const std::string& className) {
    State& s = *state_;
    if (s.Ours(className) || !s.DirReady(true)) {
        return;
    }
    if (!ValidPeerClass(className)) {
        std::fprintf(stderr,
                     "%s: no messages from other programs to class \"%s\": not a name "
                     "of letters, digits, '_' and '-' up to %zu long\n",
                     Me(), className.c_str(), kPeerClassMax);
        return;
    }
    State::Listener l;
    l.className = className;
    l.path = s.SocketPath(className);
    std::string lock = l.path + ".lock";
    l.lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (l.lockFd < 0) {
        std::fprintf(stderr, "%s: no messages from other programs: cannot open %s: %s\n", Me(),
                     lock.c_str(), std::strerror(errno));
        return;
    }
    if (flock(l.lockFd, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "%s: another program listens at %s; messages to \"%s\" go there\n",
                     Me(), l.path.c_str(), className.c_str());
        close(l.lockFd);
        return;
    }
    sockaddr_un addr;
    l.fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A socket file left by a copy that ended without removing it.
    unlink(l.path.c_str());
    // The directory keeps others out until the mode is set.
    if (l.fd < 0 || !SocketAddress(l.path, &addr) ||
        bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(l.path.c_str(), 0600) != 0 || listen(l.fd, static_cast<int>(kConnections)) != 0) {
        std::fprintf(stderr, "%s: no messages from other programs: cannot listen at %s: %s\n", Me(),
                     l.path.c_str(), std::strerror(errno));
        if (l.fd >= 0) {
            close(l.fd);
            unlink(l.path.c_str());
        }
        close(l.lockFd);
        return;
    }
    int fd = l.fd;
    s.loop.Watch(fd, POLLIN, [&s, fd, className](short) { s.Accept(fd, className); });
    if (s.listeners.empty()) {
        s.MarkInstance(className);
    }
    s.listeners.push_back(std::move(l));
}

ForeignId PeerChannel::Find(const std::string& className) {
    State& s = *state_;
    if (!ValidPeerClass(className) || s.Ours(className) || !s.DirReady(false) ||
        !Listening(s.SocketPath(className))) {
        return 0;
    }
    for (size_t i = 0; i < s.found.size(); ++i) {
        if (PeerSocketName(s.found[i]) == PeerSocketName(className)) {
            return i + 1;
        }
    }
    s.found.push_back(className);
    return s.found.size();
}

ForeignInfo PeerChannel::Query(ForeignId peer) {
    State& s = *state_;
    ForeignInfo info;
    if (peer == 0 || peer > s.found.size() || !s.DirReady(false) ||
        !Listening(s.SocketPath(s.found[peer - 1]))) {
        return info;
    }
    info.exists = info.visible = info.enabled = true;
    info.className = s.found[peer - 1];
    return info;
}

bool PeerChannel::Post(ForeignId peer, UINT msg, WPARAM wParam, DWORD lParam) {
    State& s = *state_;
    if (peer == 0 || peer > s.found.size() || !s.DirReady(false)) {
        return false;
    }
    int fd = ConnectTo(s.SocketPath(s.found[peer - 1]));
    if (fd < 0) {
        return false;
    }
    PeerRecord r{kPeerMagic, static_cast<uint16_t>(msg), wParam, lParam};
    bool sent = send(fd, &r, sizeof r, MSG_DONTWAIT | MSG_NOSIGNAL) == sizeof r;
    close(fd);
    return sent;
}

} // namespace win16::display::wayland
