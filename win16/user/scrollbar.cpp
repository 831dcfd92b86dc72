// The standard scroll bars of the controls: kept per window, drawn in the non-client
// area after the frame, and worked by the mouse (arrows with repeat, page areas, thumb
// drag), reported to the window itself as WM_VSCROLL / WM_HSCROLL.
#include "gdi/style.h"
#include "user/controls_internal.h"

#include <algorithm>
#include <map>

namespace win16::ctl {

namespace {

// Gives a window with WS_VSCROLL or WS_HSCROLL its working bars. ScrollOf creates the state on
// first use, Measure turns it into rectangles, and the paint helpers draw it on a window DC. Mouse
// messages enter through ScrollBarMessage, which finds the part hit, records the press in the
// single g_track and sends scroll messages to the same window. Mouse work never changes the stored
// position itself: the window has to answer with SetScrollPos. ForgetScrollBars drops a window's
// state together with a press on it.
struct Bars {
    ScrollState vert, horz;
};

std::map<HWND, Bars>& Table() {
    static std::map<HWND, Bars> table;
    return table;
}

// PaintBar passes these values as numbers to style::ScrollBar, with 0 for nothing pressed, so the
// order has to agree with that function.
enum Part { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

// One press at a time for the whole program; a default value, with hwnd 0 and part None, means
// that no press is under way.
struct Tracking {
    HWND hwnd = 0;
    int bar = SB_VERT;
    Part part = None;
    int grab = 0;     // pointer offset inside the thumb
    int trackPos = 0; // position during a thumb drag
    // Whether the pointer is still on the pressed part. While false, the part is drawn unpressed
    // and the repeat sends nothing.
    bool over = false;
} g_track;

constexpr UINT kRepeatTimer = 0xFE51;

bool HasBar(HWND hwnd, int bar) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    return (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The bar's rectangle in window coordinates.
bool BarRect(HWND hwnd, int bar, RECT& out) {
    if (!HasBar(hwnd, bar))
        return false;
    RECT win, client;
    if (!user::WindowRectInSurface(hwnd, &win) || !user::ClientRectInSurface(hwnd, &client))
        return false;
    // Both rectangles are in surface coordinates, so the window's corner is taken off. For a
    // window at (10,10) whose client area ends at x = 110, the vertical bar starts at x = 100.
    // With both bars, the corner square between them belongs to neither.
    OffsetRect(&client, -win.left, -win.top);
    if (bar == SB_VERT)
        SetRect(&out, client.right, client.top, client.right + ScrollBarWidth(), client.bottom);
    else
        SetRect(&out, client.left, client.bottom, client.right, client.bottom + ScrollBarWidth());
    return true;
}

struct Layout {
    RECT whole{}, back{}, forward{}, thumb{};
    bool hasThumb = false;
    int trackStart = 0, trackLength = 0, thumbLength = 0;
};

// Splits the bar for a given position. The track values run along the bar from its own start, not
// from the window's: a bar 100 long with arrows of 16 has trackStart 16 and trackLength 100 - 16 -
// 16 = 68.
Layout Measure(HWND hwnd, int bar, const ScrollState& s, int pos) {
    Layout l;
    BarRect(hwnd, bar, l.whole);
    bool v = bar == SB_VERT;
    style::ScrollParts p = style::LayoutScrollBar(l.whole, v, pos, s.min, s.max);
    l.back = p.arrow1;
    l.forward = p.arrow2;
    l.thumb = p.thumb;
    l.hasThumb = !IsRectEmpty(&p.thumb);
    l.trackStart = v ? p.arrow1.bottom - l.whole.top : p.arrow1.right - l.whole.left;
    int length = v ? l.whole.bottom - l.whole.top : l.whole.right - l.whole.left;
    int arrow2 = v ? p.arrow2.bottom - p.arrow2.top : p.arrow2.right - p.arrow2.left;
    l.trackLength = length - l.trackStart - arrow2;
    l.thumbLength = l.hasThumb ? (v ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left)
                               : ScrollBarWidth();
    return l;
}

void PaintBar(HWND hwnd, HDC dc, int bar, const ScrollState& s) {
    RECT whole;
    if (!BarRect(hwnd, bar, whole) || IsRectEmpty(&whole))
        return;
    // A dragged thumb is drawn at trackPos, since the window may not have stored the new position
    // yet. Any other pressed part is shown pressed only while the pointer is on it.
    bool dragging = g_track.hwnd == hwnd && g_track.bar == bar && g_track.part == Thumb;
    int pressed = g_track.hwnd == hwnd && g_track.bar == bar && g_track.over && !dragging
                      ? static_cast<int>(g_track.part)
                      : 0;
    style::ScrollBar(dc, whole, bar == SB_VERT, dragging ? g_track.trackPos : s.pos, s.min, s.max,
                     !IsWindowEnabled(hwnd) || s.max <= s.min, pressed);
}

void PaintBars(HWND hwnd) {
    auto it = Table().find(hwnd);
    if (it == Table().end())
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    if (HasBar(hwnd, SB_VERT))
        PaintBar(hwnd, dc, SB_VERT, it->second.vert);
    if (HasBar(hwnd, SB_HORZ))
        PaintBar(hwnd, dc, SB_HORZ, it->second.horz);
    ReleaseDC(hwnd, dc);
}

// Where a window point lies on the bar.
Part PartAt(HWND hwnd, int bar, POINT p) {
    ScrollState* s = ScrollOf(hwnd, bar);
    if (!s)
        return None;
    Layout l = Measure(hwnd, bar, *s, s->pos);
    if (!PtInRect(&l.whole, p))
        return None;
    if (PtInRect(&l.back, p))
        return ArrowBack;
    if (PtInRect(&l.forward, p))
        return ArrowForward;
    // Paging is decided by which side of the thumb the point lies on, so without a thumb the track
    // does nothing.
    if (!l.hasThumb)
        return None;
    if (PtInRect(&l.thumb, p))
        return Thumb;
    bool before = bar == SB_VERT ? p.y < l.thumb.top : p.x < l.thumb.left;
    return before ? PageBack : PageForward;
}

POINT WindowPoint(HWND hwnd, POINT screen) {
    RECT win;
    GetWindowRect(hwnd, &win);
    return P(screen.x - win.left, screen.y - win.top);
}

// The position travels in the low word of lParam and is cut to 16 bits, so -1 arrives as 0xFFFF.
void Send(HWND hwnd, int bar, int code, int pos) {
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
                MAKELPARAM(static_cast<WORD>(pos), 0));
}

int CodeOf(Part p) {
    switch (p) {
    case ArrowBack:
        return SB_LINEUP;
    case ArrowForward:
        return SB_LINEDOWN;
    case PageBack:
        return SB_PAGEUP;
    case PageForward:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// Turns a pointer position into a scroll position. Taking off grab keeps the thumb from jumping to
// the pointer. With a track of 68 and a thumb of 16 the span is 52; a thumb moved 26 along it in a
// range of 0 to 100 gives 26 * 100 / 52 = 50.
int ThumbPosFor(HWND hwnd, int bar, POINT windowPoint) {
    ScrollState* s = ScrollOf(hwnd, bar);
    Layout l = Measure(hwnd, bar, *s, s->pos);
    int span = l.trackLength - l.thumbLength;
    if (span <= 0)
        return s->pos;
    int at = (bar == SB_VERT ? windowPoint.y - l.whole.top : windowPoint.x - l.whole.left) -
             g_track.grab - l.trackStart;
    at = std::clamp(at, 0, span);
    return s->min + MulDiv(at, s->max - s->min, span);
}

} // namespace

ScrollState* ScrollOf(HWND hwnd, int bar) {
    if (!IsWindow(hwnd) || !HasBar(hwnd, bar))
        return nullptr;
    // Creates the entry when there is none. Map elements do not move when others are added, so the
    // pointer returned holds until ForgetScrollBars erases this window.
    Bars& b = Table()[hwnd];
    return bar == SB_VERT ? &b.vert : &b.horz;
}

void ForgetScrollBars(HWND hwnd) {
    Table().erase(hwnd);
    if (g_track.hwnd == hwnd)
        g_track = Tracking{};
}

bool ScrollBarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_NCPAINT:
        result = DefWindowProc(hwnd, msg, wParam, lParam);
        PaintBars(hwnd);
        return true;
    case WM_NCHITTEST: {
        POINT screen = PointOf(lParam);
        POINT p = WindowPoint(hwnd, screen);
        RECT r;
        if (BarRect(hwnd, SB_VERT, r) && PtInRect(&r, p)) {
            result = HTVSCROLL;
            return true;
        }
        if (BarRect(hwnd, SB_HORZ, r) && PtInRect(&r, p)) {
            result = HTHSCROLL;
            return true;
        }
        return false;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        if (wParam != HTVSCROLL && wParam != HTHSCROLL)
            return false;
        int bar = wParam == HTVSCROLL ? SB_VERT : SB_HORZ;
        POINT screen = PointOf(lParam);
        POINT p = WindowPoint(hwnd, screen);
        Part part = PartAt(hwnd, bar, p);
        result = 0;
        if (part == None)
            return true;
        ScrollState* s = ScrollOf(hwnd, bar);
        g_track = Tracking{hwnd, bar, part, 0, s->pos, true};
        if (part == Thumb) {
            Layout l = Measure(hwnd, bar, *s, s->pos);
            g_track.grab = bar == SB_VERT ? p.y - l.thumb.top : p.x - l.thumb.left;
        } else {
            Send(hwnd, bar, CodeOf(part), 0);
            // The first step has just been sent; holding the button repeats it after 400 ms.
            SetTimer(hwnd, kRepeatTimer, 400, nullptr);
        }
        SetCapture(hwnd);
        PaintBars(hwnd);
        return true;
    }
    case WM_TIMER:
        if (wParam != kRepeatTimer)
            return false;
        result = 0;
        if (g_track.hwnd == hwnd && g_track.part != Thumb && g_track.over) {
            Send(hwnd, g_track.bar, CodeOf(g_track.part), 0);
            // The same timer id replaces the long first wait with the 50 ms rate. When the pointer
            // is off the part the timer is left running, so the repeat resumes once it comes back.
            SetTimer(hwnd, kRepeatTimer, 50, nullptr);
        }
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (g_track.hwnd != hwnd || g_track.part == None)
            return false;
        POINT c = PointOf(lParam);
        ClientToScreen(hwnd, &c);
        POINT p = WindowPoint(hwnd, c);
        int bar = g_track.bar;
        result = 0;
        if (g_track.part == Thumb) {
            int pos = ThumbPosFor(hwnd, bar, p);
            if (pos != g_track.trackPos) {
                g_track.trackPos = pos;
                Send(hwnd, bar, SB_THUMBTRACK, pos);
                PaintBars(hwnd);
            }
        } else {
            Part now = PartAt(hwnd, bar, p);
            bool over = now == g_track.part;
            if (over != g_track.over) {
                g_track.over = over;
                PaintBars(hwnd);
            }
        }
        if (msg == WM_LBUTTONUP) {
            // Tracking is cleared before the final messages, so the window's handlers and the last
            // repaint see no press. The copy keeps the thumb position for SB_THUMBPOSITION, which
            // goes out before SB_ENDSCROLL.
            Tracking done = g_track;
            g_track = Tracking{};
            KillTimer(hwnd, kRepeatTimer);
            ReleaseCapture();
            if (done.part == Thumb)
                Send(hwnd, bar, SB_THUMBPOSITION, done.trackPos);
            Send(hwnd, bar, SB_ENDSCROLL, 0);
            PaintBars(hwnd);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace win16::ctl

using win16::ctl::ScrollOf;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    win16::ctl::ScrollState* s = ScrollOf(hwnd, bar);
    if (!s)
        return 0;
    int old = s->pos;
    // std::clamp needs its low bound not above its high one, hence the inner max.
    s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
    if (redraw && old != s->pos)
        win16::ctl::PaintBars(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    win16::ctl::ScrollState* s = ScrollOf(hwnd, bar);
    return s ? s->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    win16::ctl::ScrollState* s = ScrollOf(hwnd, bar);
    if (!s)
        return;
    s->min = minPos;
    s->max = std::max(minPos, maxPos);
    // A narrower range pulls the position in: 80 becomes 50 when the range becomes 0 to 50.
    s->pos = std::clamp(s->pos, s->min, s->max);
    if (redraw)
        win16::ctl::PaintBars(hwnd);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    win16::ctl::ScrollState* s = ScrollOf(hwnd, bar);
    if (minPos)
        *minPos = s ? s->min : 0;
    if (maxPos)
        *maxPos = s ? s->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (win16::ctl::ScrollState* s = ScrollOf(hwnd, bar))
        s->shown = show != 0;
}
