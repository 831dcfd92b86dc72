// The one message queue: sent and posted messages, WM_PAINT and WM_TIMER generation,
// the order in which GetMessage and PeekMessage hand them out, and painting bookkeeping.
#include "user/state.h"

#include "kernel/memory.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win16::user {

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = Keep(hwnd);
    if (!w || !w->proc)
        return 0;
    State& s = S();
    s.originStack.push_back(false);
    ++s.sendDepth;
    LRESULT r = w->proc(hwnd, msg, wParam, lParam);
    --s.sendDepth;
    s.originStack.pop_back();
    return r;
}

static DWORD Now() {
    return display::Current().Now();
}

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD extra) {
    State& s = S();
    if (extra == static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM)) {
        Window* w = W(hwnd);
        if (!w || !w->fromOtherPrograms || !w->fromOtherPrograms(msg, wParam))
            return;
    }
    MSG m{hwnd, msg, wParam, lParam, Now(), s.cursor, extra};
    s.queue.push_back(m);
}

static bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

// A window that wants WM_PAINT: parents before their children, top-level windows in
// z-order. Windows whose frame needs painting get WM_NCPAINT on the way.
static HWND FindPaint(Window* w, HWND filter) {
    if (!(w->style & WS_VISIBLE))
        return 0;
    if (w->ncDirty && w->created && (!filter || filter == w->hwnd || IsChild(filter, w->hwnd))) {
        w->ncDirty = false;
        HWND h = w->hwnd;
        Send(h, WM_NCPAINT, 1, 0);
        if (!(w = W(h)))
            return 0;
    }
    if (w->hasUpdate && w->created && (!filter || filter == w->hwnd || IsChild(filter, w->hwnd)))
        return w->hwnd;
    std::vector<HWND> kids = w->children;
    for (HWND h : kids)
        if (Window* c = W(h))
            if (HWND p = FindPaint(c, filter))
                return p;
    return 0;
}

static HWND NextPaint(HWND filter) {
    std::vector<HWND> z = S().zorder;
    for (HWND h : z)
        if (Window* w = W(h))
            if (HWND p = FindPaint(w, filter))
                return p;
    return 0;
}

static Timer* DueTimer(HWND filter, DWORD now) {
    Timer* best = nullptr;
    for (Timer& t : S().timers) {
        if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd))
            continue;
        if (static_cast<int32_t>(now - t.due) < 0)
            continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0)
            best = &t;
    }
    return best;
}

std::optional<DWORD> NextTimerDue() {
    std::optional<DWORD> d;
    for (Timer& t : S().timers)
        if (!d || static_cast<int32_t>(t.due - *d) < 0)
            d = t.due;
    return d;
}

// One look at everything ready, in the order posted/input, paint, timer, quit.
static bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    State& s = S();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!Matches(*it, filter, first, last))
            continue;
        *out = *it;
        if (remove) {
            s.queue.erase(it);
            auto keys = s.keysOfMessage.find(out->lPrivate);
            if (IsKeyMessage(out->message) && keys != s.keysOfMessage.end()) {
                s.keys = keys->second;
                s.keysOfMessage.erase(keys);
            }
        }
        return true;
    }
    if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
        if (HWND h = NextPaint(filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, Now(), s.cursor, 0};
            return true;
        }
    }
    if (first == 0 && last == 0 ? true : (WM_TIMER >= first && WM_TIMER <= last)) {
        DWORD now = Now();
        if (Timer* t = DueTimer(filter, now)) {
            *out = MSG{t->hwnd,
                       WM_TIMER,
                       static_cast<WPARAM>(t->id),
                       reinterpret_cast<LPARAM>(t->proc),
                       now,
                       s.cursor,
                       0};
            // Never piles up: the next tick is one interval after this one is taken.
            if (remove)
                t->due = now + t->elapse;
            return true;
        }
    }
    if (s.quit && (first == 0 && last == 0 ? true : (WM_QUIT >= first && WM_QUIT <= last))) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, Now(), s.cursor, 0};
        if (remove)
            s.quit = false;
        return true;
    }
    return false;
}

} // namespace win16::user

using namespace win16;
using namespace win16::user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> z = S().zorder;
        for (HWND h : z)
            Send(h, msg, wParam, lParam);
        return 0;
    }
    if (W(hwnd))
        return Send(hwnd, msg, wParam, lParam);
    if (IsForeignWindow(hwnd)) {
        // Another program cannot be called directly: the message is passed on, unanswered.
        display::Current().PostForeign(ForeignIdOf(hwnd), msg, wParam, static_cast<DWORD>(lParam));
    }
    return 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    DWORD extra = s.actingAsOtherProgram ? static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM) : 0;
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : s.zorder)
            Post(h, msg, wParam, lParam, extra);
        return TRUE;
    }
    if (hwnd == 0) {
        Post(0, msg, wParam, lParam, extra);
        return TRUE;
    }
    if (W(hwnd)) {
        Post(hwnd, msg, wParam, lParam, extra);
        return TRUE;
    }
    if (IsForeignWindow(hwnd))
        return display::Current().PostForeign(ForeignIdOf(hwnd), msg, wParam,
                                              static_cast<DWORD>(lParam))
                   ? TRUE
                   : FALSE;
    return FALSE;
}

void PostQuitMessage(int exitCode) {
    S().quit = true;
    S().quitCode = exitCode;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg)
        return FALSE;
    State& s = S();
    for (;;) {
        if (Take(msg, hwnd, first, last, true)) {
            s.current = *msg;
            // A long run of queued messages (a flood from another program) still lets the
            // display tell now and then what cannot wait: the end of the session.
            if (++s.takenWithoutWaiting % 1024 == 0)
                display::Current().Poll();
            return msg->message != WM_QUIT;
        }
        s.takenWithoutWaiting = 0;
        PresentAll();
        display::Current().Wait(NextTimerDue());
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg)
        return FALSE;
    bool take = (remove & PM_REMOVE) != 0;
    if (Take(msg, hwnd, first, last, take)) {
        if (take)
            S().current = *msg;
        return TRUE;
    }
    // Nothing ready: let the rest of the desktop run, then look once more.
    PresentAll();
    display::Current().Poll();
    if (Take(msg, hwnd, first, last, take)) {
        if (take)
            S().current = *msg;
        return TRUE;
    }
    return FALSE;
}

void WaitMessage() {
    MSG m;
    if (Take(&m, 0, 0, 0, false))
        return;
    PresentAll();
    display::Current().Wait(NextTimerDue());
}

BOOL TranslateMessage(const MSG FAR* msg) {
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    State& s = S();
    auto it = s.chars.find(msg->lPrivate);
    if (it == s.chars.end())
        return FALSE;
    std::string bytes = it->second;
    s.chars.erase(it);
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters come next, before any later input.
    for (auto b = bytes.rbegin(); b != bytes.rend(); ++b) {
        MSG m{
            msg->hwnd, charMsg, static_cast<WPARAM>(static_cast<BYTE>(*b)), msg->lParam, msg->time,
            msg->pt,   0};
        s.queue.push_front(m);
    }
    return TRUE;
}

LONG DispatchMessage(const MSG FAR* msg) {
    if (!msg)
        return 0;
    // Movable memory really moves between messages, so a pointer kept past its unlock is
    // caught at once.
    RelocateUnlockedBlocks();
    State& s = S();
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
        return 0;
    }
    auto w = Keep(msg->hwnd);
    if (!w || !w->proc)
        return 0;
    s.originStack.push_back(msg->lPrivate == static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM));
    LRESULT r = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    s.originStack.pop_back();
    return r;
}

BOOL InSendMessage() {
    return S().sendDepth > 0;
}
LONG GetMessageTime() {
    return static_cast<LONG>(S().current.time);
}
DWORD GetMessagePos() {
    const POINT& p = S().current.pt;
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}
LONG GetMessageExtraInfo() {
    // lPrivate also carries the typed characters of key messages; only the marker is told.
    return S().current.lPrivate == static_cast<DWORD>(MSGEXTRA_OTHER_PROGRAM)
               ? MSGEXTRA_OTHER_PROGRAM
               : 0;
}
BOOL InSendMessageFromOtherProgram() {
    auto& o = S().originStack;
    return !o.empty() && o.back();
}

void AcceptFromOtherPrograms(HWND hwnd, OTHERPROGRAMFILTER filter) {
    if (Window* w = W(hwnd))
        w->fromOtherPrograms = filter;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name)
        return 0;
    auto& m = S().windowMessages;
    std::string key(name);
    for (auto& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = m.find(key);
    if (it != m.end())
        return it->second;
    UINT id = static_cast<UINT>(0xC000 + 0x800 + m.size());
    m[key] = id;
    return id;
}

// ---- Timers -------------------------------------------------------------------------

namespace win16::user {
void RefuseTimers(bool refuse) {
    S().refuseTimers = refuse;
}
void SetActingAsOtherProgram(bool on) {
    S().actingAsOtherProgram = on;
}
} // namespace win16::user

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    State& s = S();
    if (s.refuseTimers)
        return 0;
    if (hwnd && !W(hwnd))
        return 0;
    if (!hwnd && !proc)
        return 0;
    if (elapse == 0)
        elapse = 1;
    if (!hwnd)
        id = s.nextTimerId++;
    DWORD due = Now() + elapse;
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = due;
            t.proc = proc;
            return id ? id : 1;
        }
    if (s.timers.size() >= 32)
        return 0; // as scarce as Windows' timers
    s.timers.push_back(Timer{hwnd, id, elapse, due, proc});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& t = S().timers;
    auto it = std::find_if(t.begin(), t.end(),
                           [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    // A tick already queued is not delivered after the kill.
    std::erase_if(S().queue, [&](const MSG& m) {
        return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id;
    });
    return TRUE;
}

// ---- Painting bookkeeping -----------------------------------------------------------

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (hwnd == 0) {
        for (auto& [h, w] : S().windows)
            if (w->alive)
                InvalidateWhole(w.get(), erase, false);
        return;
    }
    Window* w = W(hwnd);
    if (!w)
        return;
    RECT c;
    GetClientRect(hwnd, &c);
    RECT r = c;
    if (rect && !IntersectRect(&r, rect, &c))
        return;
    if (IsRectEmpty(&r))
        return;
    if (w->hasUpdate) {
        UnionRect(&w->update, &w->update, &r);
    } else {
        w->update = r;
        w->hasUpdate = true;
    }
    if (erase)
        w->erase = true;
    // Without WS_CLIPCHILDREN the children under the rectangle are painted again too.
    if (!(w->style & WS_CLIPCHILDREN))
        for (HWND h : w->children)
            if (Window* ch = W(h)) {
                RECT cr = ch->rect, part;
                if (IntersectRect(&part, &cr, &r)) {
                    OffsetRect(&part, -cr.left, -cr.top);
                    InvalidateRect(h, &part, erase);
                }
            }
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = W(hwnd);
    if (!w || !w->hasUpdate)
        return;
    if (!rect) {
        w->hasUpdate = false;
        w->erase = false;
        w->update = MakeRect(0, 0, 0, 0);
        return;
    }
    // The region is kept as a bounding box: it empties only when fully covered.
    RECT u = w->update;
    if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right &&
        rect->bottom >= u.bottom) {
        w->hasUpdate = false;
        w->erase = false;
        w->update = MakeRect(0, 0, 0, 0);
    }
}

static void UpdateTree(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !IsShown(hwnd))
        return;
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = W(hwnd)))
            return;
    }
    if (w->hasUpdate) {
        Send(hwnd, WM_PAINT, 0, 0);
        if (!(w = W(hwnd)))
            return;
    }
    std::vector<HWND> kids = w->children;
    for (HWND h : kids)
        UpdateTree(h);
}

void UpdateWindow(HWND hwnd) {
    UpdateTree(hwnd);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = W(hwnd);
    if (!w) {
        if (rect)
            SetRectEmpty(rect);
        return FALSE;
    }
    if (rect)
        *rect = w->hasUpdate ? w->update : MakeRect(0, 0, 0, 0);
    if (erase && w->hasUpdate && w->erase) {
        w->erase = false;
        Send(hwnd, WM_ERASEBKGND, 0, 0);
    }
    if (Window* again = W(hwnd))
        return again->hasUpdate;
    return FALSE;
}

namespace win16::user {

bool PeekUpdate(HWND hwnd, RECT* out, bool* erase) {
    Window* w = W(hwnd);
    if (out)
        *out = w && w->hasUpdate ? w->update : MakeRect(0, 0, 0, 0);
    if (erase)
        *erase = w && w->hasUpdate && w->erase;
    return w && w->hasUpdate;
}

bool TakeUpdate(HWND hwnd, RECT* out, bool* erase) {
    bool had = PeekUpdate(hwnd, out, erase);
    if (Window* w = W(hwnd)) {
        w->hasUpdate = false;
        w->erase = false;
        w->update = MakeRect(0, 0, 0, 0);
    }
    return had;
}

void MarkDirty(HWND topLevel, const RECT& surfaceRect) {
    Window* w = W(topLevel);
    if (!w || w->parent)
        return;
    RECT bounds = MakeRect(0, 0, w->pixels.width, w->pixels.height), r;
    if (!IntersectRect(&r, &surfaceRect, &bounds))
        return;
    if (w->dirty) {
        UnionRect(&w->dirtyRect, &w->dirtyRect, &r);
    } else {
        w->dirtyRect = r;
        w->dirty = true;
    }
}

void PresentAll() {
    for (auto& [h, w] : S().windows) {
        if (!w->alive || !w->dirty || !w->surface)
            continue;
        w->dirty = false;
        const RECT& r = w->dirtyRect;
        display::Current().Present(w->surface, w->pixels,
                                   display::ScreenRect{r.left, r.top, r.right, r.bottom});
    }
}

} // namespace win16::user
