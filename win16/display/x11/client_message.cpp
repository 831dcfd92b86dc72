// Reading a ClientMessage that another client sent to one of our windows: the window
// manager's protocols, the steps of an XDND drop and our own WM_COMMAND between programs.
// Only the fields are read here, without the server, so that any 20 bytes a client can
// send are checked in one place.
#include "display/x11/x11_driver.h"

namespace win16::display::x11 {

ClientRequest DecodeClientMessage(const XClientMessageEvent& cm, const Atoms& a) {
    ClientRequest rq;
    if (cm.format != 32) {
        return rq;
    }
    const long* l = cm.data.l;
    Atom t = cm.message_type;
    if (t == a.wmProtocols) {
        Atom what = static_cast<Atom>(l[0]);
        if (what == a.wmDelete) {
            rq.kind = ClientRequest::Close;
        } else if (what == a.wmTakeFocus) {
            rq.kind = ClientRequest::TakeFocus;
            rq.time = static_cast<Time>(l[1]);
        }
    } else if (t == a.xdndEnter || t == a.xdndPosition || t == a.xdndLeave || t == a.xdndDrop) {
        // Every step of a drop names its source first.
        rq.source = static_cast<Window>(l[0]);
        if (t == a.xdndEnter) {
            rq.kind = ClientRequest::DragEnter;
            rq.version = (l[1] >> 24) & 0xff;
            rq.typeList = (l[1] & 1) != 0;
            for (int i = 0; i < 3; ++i) {
                rq.types[i] = static_cast<Atom>(l[i + 2]);
            }
        } else if (t == a.xdndPosition) {
            rq.kind = ClientRequest::DragPosition;
            rq.x = static_cast<int>((l[2] >> 16) & 0xffff);
            rq.y = static_cast<int>(l[2] & 0xffff);
        } else if (t == a.xdndLeave) {
            rq.kind = ClientRequest::DragLeave;
        } else {
            rq.kind = ClientRequest::DragDrop;
            rq.time = static_cast<Time>(l[2]);
        }
    } else if (t == a.message && l[3] == kProtocolMagic && l[0] == static_cast<long>(kWmCommand)) {
        // From outside only WM_COMMAND is taken, and only in our own format.
        rq.kind = ClientRequest::Command;
        rq.msg = kWmCommand;
        rq.wParam = static_cast<WPARAM>(l[1] & 0xffff);
        rq.lParam = static_cast<DWORD>(l[2] & 0xffffffffL);
        rq.launchFrom = static_cast<Window>(l[4] & 0xffffffffL);
    }
    return rq;
}

} // namespace win16::display::x11
