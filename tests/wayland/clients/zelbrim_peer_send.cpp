// Sends one message to the window of a class, as another program on Wayland does:
//   zelbrim_peer_send CLASS MSG WPARAM LPARAM
// Exit status 0 when it reached a program listening for the class, 1 when none listens, 2 on
// wrong arguments.
#include "../../../win16/display/wayland/peer_protocol.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace win16::display::wayland;

namespace {

bool Number(const char* text, unsigned long max, unsigned long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 0);
    return *text && !*end && errno == 0 && *value <= max;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long msg, wParam, lParam;
    if (argc != 5 || !ValidPeerClass(argv[1]) || !Number(argv[2], 0xffff, &msg) ||
        !Number(argv[3], 0xffff, &wParam) || !Number(argv[4], 0xffffffff, &lParam)) {
        std::fprintf(stderr, "usage: %s CLASS MSG WPARAM LPARAM\n", argv[0]);
        return 2;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) {
        std::fprintf(stderr, "%s: XDG_RUNTIME_DIR is not set\n", argv[0]);
        return 1;
    }
    std::string path = std::string(runtime) + "/" + kPeerDirectory + "/" + PeerSocketName(argv[1]);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "%s: %s: name too long\n", argv[0], path.c_str());
        return 1;
    }
    std::strcpy(addr.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], path.c_str(), std::strerror(errno));
        return 1;
    }
    PeerRecord r{kPeerMagic, static_cast<uint16_t>(msg), static_cast<uint16_t>(wParam),
                 static_cast<uint32_t>(lParam)};
    bool sent = send(fd, &r, sizeof r, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof r);
    close(fd);
    return sent ? 0 : 1;
}
