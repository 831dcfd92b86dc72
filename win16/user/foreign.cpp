// Windows of other programs (proxy HWNDs the driver's ids stand behind) and the end of
// the session.
#include "user/state.h"

#include <cstdlib>

namespace win16::user {

bool IsForeignWindow(HWND hwnd) {
    return hwnd && S().foreign.count(hwnd) != 0;
}

display::ForeignId ForeignIdOf(HWND hwnd) {
    auto& f = S().foreign;
    auto it = f.find(hwnd);
    return it == f.end() ? 0 : it->second;
}

HWND ForeignWindowFor(display::ForeignId id) {
    if (!id)
        return 0;
    State& s = S();
    auto it = s.foreignById.find(id);
    if (it != s.foreignById.end())
        return it->second;
    HWND h = NewHandle();
    s.foreign[h] = id;
    s.foreignById[id] = h;
    return h;
}

void SetSessionEndHandler(void (*handler)()) {
    S().sessionEnd = handler;
}

// Windows asks every top-level window whether it may end; when all agree each hears that
// it ends (wParam TRUE) and the program goes down without destroying its windows. A
// refusal tells the windows asked so far that the session goes on.
void DoEndSession() {
    std::vector<HWND> z = S().zorder;
    std::vector<HWND> asked;
    bool agreed = true;
    for (HWND h : z) {
        if (!W(h))
            continue;
        asked.push_back(h);
        if (!Send(h, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    }
    for (HWND h : asked)
        if (W(h))
            Send(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    if (!agreed)
        return;
    if (S().sessionEnd) {
        S().sessionEnd();
        return;
    }
    std::exit(0);
}

} // namespace win16::user
