// The headless desktop driver.
#include "display/headless/headless.h"

#include <algorithm>
#include <stdexcept>
#include <strings.h>

namespace win16::display::headless {

// Simulates a desktop in memory, so the program's windows and other programs' windows can be
// driven by calls instead of a real screen. Both kinds of window share one stack, front entry on
// top, with topmost windows ahead of the rest; hit testing and class searches walk it from the
// front. Simulated mouse, key and clipboard calls reach the sink directly, while queued events go
// out one at a time from Wait or Poll. Without a sink, input still updates the stored pointer and
// button state but is delivered to nobody.
HeadlessDriver::HeadlessDriver(int width, int height, int dpi)
    : width_(width), height_(height), dpi_(dpi) {}

// The record goes into ours_ before Raise, which reads the topmost flag from there to choose the
// place in the stack.
SurfaceId HeadlessDriver::CreateSurface(const SurfaceParams& p) {
    SurfaceId id = nextSurface_++;
    OurSurface s;
    s.params = p;
    s.rect = p.rect;
    s.topmost = p.topmost;
    ours_[id] = s;
    Raise(false, id);
    return id;
}

// Map and stack must lose the surface together, because At looks up each stack entry with a
// throwing at(). Clearing the press, focus and grab keeps later input from being sent to a dead
// id; focus passes to no other surface.
void HeadlessDriver::DestroySurface(SurfaceId s) {
    ours_.erase(s);
    Remove(false, s);
    if (pressed_ == s)
        pressed_ = 0;
    if (activeOurs_ == s)
        activeOurs_ = 0;
    if (grab_ == s)
        grab_ = 0;
}

void HeadlessDriver::MoveSurface(SurfaceId s, ScreenRect r) {
    if (auto it = ours_.find(s); it != ours_.end())
        it->second.rect = r;
}

void HeadlessDriver::ShowSurface(SurfaceId s, bool show) {
    if (auto it = ours_.find(s); it != ours_.end())
        it->second.visible = show;
}

void HeadlessDriver::SetEveryDesktop(SurfaceId s, bool every) {
    if (auto it = ours_.find(s); it != ours_.end())
        it->second.everyDesktop = every;
}

void HeadlessDriver::Restack(SurfaceId s, ZOrder z) {
    auto it = ours_.find(s);
    if (it == ours_.end())
        return;
    // The flag changes before the surface is placed, since Raise sorts by it. With A and B topmost
    // above C, NoTopmost on A gives B, A, C: A leaves the topmost group but stays ahead of the
    // ordinary windows.
    if (z == ZOrder::Topmost)
        it->second.topmost = true;
    if (z == ZOrder::NoTopmost || z == ZOrder::Bottom)
        it->second.topmost = false;
    if (z == ZOrder::Bottom) {
        Remove(false, s);
        stack_.push_back(Entry{false, s});
    } else {
        Raise(false, s);
    }
}

void HeadlessDriver::SetTitle(SurfaceId s, const std::string& title) {
    if (auto it = ours_.find(s); it != ours_.end())
        it->second.params.title = title;
}

void HeadlessDriver::Present(SurfaceId, const Surface&, ScreenRect) {}

// Moves the focus silently: the sink gets no FocusChanged and the stacking order stays as it was.
void HeadlessDriver::Activate(SurfaceId s) {
    if (!ours_.count(s))
        return;
    activeOurs_ = s;
    activeOther_ = 0;
}

void HeadlessDriver::GrabInput(SurfaceId s, bool grab) {
    if (grab)
        grab_ = s;
    else if (grab_ == s)
        grab_ = 0;
}

void HeadlessDriver::AcceptFiles(SurfaceId s, bool accept) {
    if (auto it = ours_.find(s); it != ours_.end())
        it->second.acceptsFiles = accept;
}

bool HeadlessDriver::DeliverOne() {
    if (events_.empty() || !sink_)
        return false;
    // The event leaves the queue before it runs, so a handler that queues more or enters Wait
    // again does not meet the same event twice.
    auto ev = std::move(events_.front());
    events_.pop_front();
    ev(*sink_);
    return true;
}

void HeadlessDriver::Wait(std::optional<DWORD> deadline) {
    if (DeliverOne())
        return;
    // The idle hook comes before the simulated clock and replaces it: when one is set, this
    // function neither moves now_ nor throws. Its second argument is true from Wait and false from
    // Poll.
    if (idle_) {
        idle_(deadline, true);
        return;
    }
    // With no event, hook or deadline nothing could ever wake the loop, so this throws instead of
    // hanging.
    if (!deadline)
        throw std::runtime_error("headless desktop: the program waits for nothing");
    // The signed difference keeps the order right across the 32-bit wrap: from 0xFFFFFFF0 to 0x10
    // is +32, so the clock jumps ahead, while a deadline of 90 at time 100 gives -10 and time
    // never runs backwards.
    if (static_cast<int32_t>(*deadline - now_) > 0)
        now_ = *deadline;
}

void HeadlessDriver::Poll() {
    if (DeliverOne())
        return;
    if (idle_)
        idle_(std::nullopt, false);
}

// The sink is not told, as ClipboardChanged is for other programs' changes. Each export is also
// appended to exports, so earlier texts remain after clipboard_ is overwritten.
void HeadlessDriver::ExportClipboard(const std::string& ansiText) {
    clipboard_ = ClipboardText{ansiText, false};
    clipboardOurs_ = true;
    exports.push_back(ansiText);
}

// The topmost match wins, letter case is ignored, and hidden windows count too.
ForeignId HeadlessDriver::FindForeign(const std::string& className) {
    for (const Entry& e : stack_) {
        if (!e.other)
            continue;
        const OtherWindow& w = others_[e.id];
        if (w.exists && strcasecmp(w.className.c_str(), className.c_str()) == 0)
            return e.id;
    }
    return 0;
}

ForeignInfo HeadlessDriver::QueryForeign(ForeignId id) {
    auto it = others_.find(id);
    if (it == others_.end() || !it->second.exists)
        return ForeignInfo{};
    return ForeignInfo{true, it->second.visible, it->second.enabled, it->second.className};
}

// True means the switch was queued, not that it has happened. ActivateOther checks the window
// again on delivery, so one closed in the meantime is passed over.
bool HeadlessDriver::ActivateForeign(ForeignId id) {
    auto it = others_.find(id);
    if (it == others_.end() || !it->second.exists)
        return false;
    // The switch reaches the program as a focus change, as the X server's would.
    Queue([this, id](EventSink&) { ActivateOther(id); });
    return true;
}

bool HeadlessDriver::PostForeign(ForeignId id, UINT msg, WPARAM wParam, DWORD lParam) {
    auto it = others_.find(id);
    if (it == others_.end() || !it->second.exists)
        return false;
    // Nothing handles the message; it is kept in order on the window's record, which Other
    // returns.
    it->second.posted.push_back(Posted{msg, wParam, lParam});
    return true;
}

void HeadlessDriver::SetModifiers(bool shift, bool control, bool alt) {
    input_.shift = shift;
    input_.control = control;
    input_.alt = alt;
}

void HeadlessDriver::MouseMoveTo(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    if (!sink_)
        return;
    if (grab_) {
        sink_->MouseMove(grab_, x, y, input_);
        return;
    }
    // While a button is down the surface it went down on keeps the pointer (X's
    // implicit grab).
    if (pressed_ && ours_.count(pressed_)) {
        sink_->MouseMove(pressed_, x, y, input_);
        return;
    }
    auto hit = At(x, y);
    if (hit && !hit->other)
        sink_->MouseMove(static_cast<SurfaceId>(hit->id), x, y, input_);
}

void HeadlessDriver::MouseButtonAt(int x, int y, MouseButton b, bool down) {
    mouseX_ = x;
    mouseY_ = y;
    // The button state is updated before dispatch, so a left press already carries left = true in
    // the state the sink receives.
    bool& state = b == ButtonLeft ? input_.left : b == ButtonRight ? input_.right : input_.middle;
    state = down;
    if (!sink_)
        return;
    if (grab_) {
        sink_->MouseButton(grab_, x, y, b, down, input_);
        return;
    }
    bool anyDown = input_.left || input_.right || input_.middle;
    if (pressed_ && ours_.count(pressed_)) {
        SurfaceId s = pressed_;
        // The surface keeps the pointer until the last button is up: after left down, right down,
        // left up it still holds, and right up frees it. It is freed before the sink call, so the
        // handler already sees the press as over.
        if (!anyDown)
            pressed_ = 0;
        sink_->MouseButton(s, x, y, b, down, input_);
        return;
    }
    auto hit = At(x, y);
    if (!hit)
        return;
    // A press on another program's window only activates that window; its release does nothing.
    if (hit->other) {
        if (down)
            ActivateOther(hit->id);
        return;
    }
    // Recorded before the sink call, so that a handler destroying the surface also clears the
    // press through DestroySurface.
    if (down)
        pressed_ = static_cast<SurfaceId>(hit->id);
    sink_->MouseButton(static_cast<SurfaceId>(hit->id), x, y, b, down, input_);
}

void HeadlessDriver::KeyEvent(UINT vk, bool down, const std::string& chars) {
    if (!sink_)
        return;
    // Keys go to whatever has the focus; another program's window keeps its own.
    SurfaceId s = grab_ ? grab_ : activeOurs_;
    // An active window of another program blocks keys even when one of our surfaces holds the
    // grab.
    if (!s || activeOther_)
        return;
    sink_->Key(s, vk, down, chars, input_);
}

// Only the uppermost visible window under the point counts: another program's window there makes
// the drop fail even if one of ours lies beneath.
bool HeadlessDriver::DropAt(int x, int y, const std::vector<std::string>& paths) {
    auto hit = At(x, y);
    if (!hit || hit->other || !sink_)
        return false;
    sink_->FilesDropped(static_cast<SurfaceId>(hit->id), x, y, paths);
    return true;
}

ForeignId HeadlessDriver::OpenOther(const OtherWindow& w, bool activate) {
    ForeignId id = nextOther_++;
    others_[id] = w;
    others_[id].exists = true;
    Raise(true, id);
    if (activate)
        ActivateOther(id);
    return id;
}

OtherWindow* HeadlessDriver::Other(ForeignId id) {
    auto it = others_.find(id);
    return it == others_.end() ? nullptr : &it->second;
}

// The new state is in place before the sink hears of it, so a handler that queries the driver sees
// the switch as done.
void HeadlessDriver::ActivateOther(ForeignId id) {
    OtherWindow* w = Other(id);
    if (!w || !w->exists)
        return;
    ActiveBeforeStart(id);
    if (sink_)
        sink_->FocusChanged(0, id);
}

// Does the switch without an event, for a window that was active before the program could be
// listening. The id must come from OpenOther, since Raise reads its record.
void HeadlessDriver::ActiveBeforeStart(ForeignId id) {
    Raise(true, id);
    activeOther_ = lastOther_ = id;
    activeOurs_ = 0;
}

// The record stays with exists = false, so Other still finds it while queries and posts treat the
// window as gone. Only the stack entry is removed, and no focus event follows.
void HeadlessDriver::CloseOther(ForeignId id) {
    OtherWindow* w = Other(id);
    if (!w)
        return;
    w->exists = false;
    w->visible = false;
    Remove(true, id);
    if (activeOther_ == id)
        activeOther_ = 0;
}

void HeadlessDriver::ShowOther(ForeignId id, bool show) {
    if (OtherWindow* w = Other(id))
        w->visible = show;
}

SurfaceId HeadlessDriver::FindOurs(const std::string& className) const {
    for (const Entry& e : stack_) {
        if (e.other)
            continue;
        auto it = ours_.find(static_cast<SurfaceId>(e.id));
        if (it != ours_.end() &&
            strcasecmp(it->second.params.className.c_str(), className.c_str()) == 0)
            return it->first;
    }
    return 0;
}

// Unlike ShowSurface, which carries out the program's own request, this reports the change to the
// sink as another program's doing.
void HeadlessDriver::HideOurs(SurfaceId s) {
    auto it = ours_.find(s);
    if (it == ours_.end())
        return;
    it->second.visible = false;
    if (sink_)
        sink_->SurfaceVisibility(s, false);
}

const OurSurface* HeadlessDriver::Ours(SurfaceId s) const {
    auto it = ours_.find(s);
    return it == ours_.end() ? nullptr : &it->second;
}

void HeadlessDriver::SetClipboardFromOther(const std::string& text, bool secret, bool hasText) {
    clipboard_ = ClipboardText{text, secret, hasText};
    clipboardOurs_ = false;
    if (sink_)
        sink_->ClipboardChanged(clipboard_);
}

void HeadlessDriver::RequestEndSession() {
    if (sink_)
        sink_->EndSession();
}

void HeadlessDriver::Raise(bool other, uint64_t id) {
    // Taking the old entry out first keeps one entry per window, and makes this serve for both new
    // and already stacked windows.
    Remove(other, id);
    bool topmost = other ? others_[id].topmost : ours_[static_cast<SurfaceId>(id)].topmost;
    auto it = stack_.begin();
    // A topmost window goes to the very front; an ordinary one goes just behind the leading run of
    // topmost windows.
    if (!topmost) {
        while (it != stack_.end()) {
            bool t =
                it->other ? others_[it->id].topmost : ours_[static_cast<SurfaceId>(it->id)].topmost;
            if (!t)
                break;
            ++it;
        }
    }
    stack_.insert(it, Entry{other, id});
}

void HeadlessDriver::Remove(bool other, uint64_t id) {
    // The id alone is not enough to match, because our surfaces and other windows are numbered by
    // separate counters.
    std::erase_if(stack_, [&](const Entry& e) { return e.other == other && e.id == id; });
}

std::optional<HeadlessDriver::Entry> HeadlessDriver::At(int x, int y) const {
    for (const Entry& e : stack_) {
        ScreenRect r;
        bool visible;
        if (e.other) {
            const OtherWindow& w = others_.at(e.id);
            r = w.rect;
            visible = w.visible && w.exists;
        } else {
            const OurSurface& s = ours_.at(static_cast<SurfaceId>(e.id));
            r = s.rect;
            visible = s.visible;
        }
        // Right and bottom edges are outside: a window from 0 to 10 takes x = 9 but not x = 10, so
        // windows side by side never share a pixel. Hidden windows let the point through to those
        // below.
        if (visible && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return e;
    }
    return std::nullopt;
}

} // namespace win16::display::headless
