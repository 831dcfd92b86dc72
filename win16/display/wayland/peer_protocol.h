// What another program writes to send a message to one of our windows on Wayland: one
// record per packet on a SOCK_SEQPACKET connection to the socket of the window's class,
// $XDG_RUNTIME_DIR/zelbrim/<class name in lower case>, as the X11 driver's ClientMessage
// carries it. Standalone, so that small tools can speak it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace win16::display::wayland {

constexpr char kPeerDirectory[] = "zelbrim";
constexpr uint32_t kPeerMagic = 0x5a4c4250; // "ZLBP"

struct PeerRecord {
    uint32_t magic;
    uint16_t msg;
    uint16_t wParam;
    uint32_t lParam;
};
static_assert(sizeof(PeerRecord) == 12);

// Class names become file names: short, and of letters, digits, '_' and '-' only.
constexpr size_t kPeerClassMax = 64;
inline bool ValidPeerClass(std::string_view name) {
    return !name.empty() && name.size() <= kPeerClassMax &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

// Classes compare without case, as FindWindow does.
inline std::string PeerSocketName(std::string_view className) {
    std::string name(className);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return name;
}

} // namespace win16::display::wayland
