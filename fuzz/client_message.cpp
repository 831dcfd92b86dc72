// The decoder of ClientMessages from other clients. Each 42 bytes of input are one message:
// its type (one of ours, or any atom), its format and its five longs. Whatever arrives, a
// command is only our WM_COMMAND in our format, with a 16-bit wParam and a 32-bit lParam;
// drag positions are 16-bit coordinates; nothing else is taken.
#include "display/x11/x11_driver.h"
#include "fail.h"

#include <cstdint>
#include <cstring>

namespace {

using fuzz::Fail;
using namespace win16::display::x11;

Atoms Fixed() {
    Atoms a{};
    Atom next = 300;
    for (Atom* atom : {&a.wmProtocols, &a.wmDelete, &a.wmTakeFocus, &a.xdndEnter, &a.xdndPosition,
                       &a.xdndLeave, &a.xdndDrop, &a.message, &a.uriList})
        *atom = next++;
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Atoms atoms = Fixed();
    const Atom types[] = {atoms.wmProtocols, atoms.xdndEnter, atoms.xdndPosition,
                          atoms.xdndLeave,   atoms.xdndDrop,  atoms.message};
    constexpr size_t kMessage = 2 + 5 * 8;
    for (; size >= kMessage; data += kMessage, size -= kMessage) {
        XClientMessageEvent cm{};
        cm.type = ClientMessage;
        cm.message_type = data[0] < 6 * 40 ? types[data[0] % 6] : data[0];
        cm.format = data[1] < 200 ? 32 : data[1] % 40;
        for (int i = 0; i < 5; ++i) {
            int64_t v;
            std::memcpy(&v, data + 2 + 8 * i, 8);
            cm.data.l[i] = static_cast<long>(v);
        }
        ClientRequest rq = DecodeClientMessage(cm, atoms);
        if (rq.kind != ClientRequest::Ignored && cm.format != 32)
            Fail("a message of another format was taken");
        switch (rq.kind) {
        case ClientRequest::Command:
            if (cm.message_type != atoms.message || cm.data.l[3] != kProtocolMagic ||
                cm.data.l[0] != static_cast<long>(kWmCommand) || rq.msg != kWmCommand)
                Fail("a command that is not our WM_COMMAND");
            if (rq.wParam != (cm.data.l[1] & 0xffff) ||
                rq.lParam != static_cast<DWORD>(cm.data.l[2] & 0xffffffff))
                Fail("a command's parameters beyond their widths");
            break;
        case ClientRequest::DragPosition:
            if (rq.x < 0 || rq.x > 0xffff || rq.y < 0 || rq.y > 0xffff)
                Fail("a drag position beyond 16 bits");
            break;
        case ClientRequest::Close:
        case ClientRequest::TakeFocus:
            if (cm.message_type != atoms.wmProtocols)
                Fail("a window manager's request from another type");
            break;
        default:
            break;
        }
    }
    return 0;
}
