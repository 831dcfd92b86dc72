// The headless desktop of the tests.
#include "testing/desktop.h"

#include "kernel/charset.h"
#include "kernel/memory.h"
#include "kernel/modules.h"
#include "kernel/system.h"
#include "user/window_internal.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace win16::testing {

namespace {

// The desktop built last. Current() hands it out, and its destructor clears it.
Desktop* g_current = nullptr;

// Thrown to leave the program's loops: the script is over, or the session ended.
struct ScriptDone {};
struct SessionOver {};

// The previous instance an entry sees when another copy runs, and the own instance of the copy
// that StartSecondCopy starts.
constexpr HINSTANCE kSecondInstance = kProgramInstance + 0x10;

// Unwinds out of whatever window procedure or loop is active, up to the catch in Running or Pump.
void EndOfSession() {
    throw SessionOver{};
}

// Lets the window procedure find the Viewer behind a handle. It outlives each desktop, so the
// constructor empties it, or a reused handle could lead to a destroyed Viewer.
std::map<HWND, Viewer*>& ViewerMap() {
    static std::map<HWND, Viewer*> m;
    return m;
}

// Records the clipboard chain messages and plays a viewer's part in the chain. A window not yet in
// the map, as during its own creation, gets the default handling.
LRESULT CALLBACK ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = ViewerMap().find(hwnd);
    Viewer* v = it == ViewerMap().end() ? nullptr : it->second;
    if (v && msg == WM_DRAWCLIPBOARD) {
        v->notices.push_back(Viewer::Notice{msg, wParam, lParam});
        if (v->onDraw)
            v->onDraw(*v);
        // With passOn off the notice stops here, so viewers further down the chain do not hear of
        // the change.
        if (v->passOn && v->next)
            SendMessage(v->next, msg, wParam, lParam);
        return 0;
    }
    if (v && msg == WM_CHANGECBCHAIN) {
        v->notices.push_back(Viewer::Notice{msg, wParam, lParam});
        // wParam is the leaving window and the low word of lParam its successor. In a chain A, B,
        // C where B leaves, A finds B as its next, takes C instead and stops; for another window
        // it passes the message on.
        if (wParam == v->next)
            v->next = LOWORD(lParam);
        else if (v->next)
            SendMessage(v->next, msg, wParam, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// What a key types on a US keyboard.
std::string CharsFor(UINT vk, Mods m) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter types a control character: A gives 1, C gives 3, Z gives 26. With
        // Alt held as well the plain letter is used.
        if (m.control && !m.alt)
            return std::string(1, static_cast<char>(vk - 'A' + 1));
        return std::string(1, static_cast<char>(m.shift ? vk : vk + ('a' - 'A')));
    }
    if (vk >= '0' && vk <= '9' && !m.control)
        return std::string(1, static_cast<char>(vk));
    switch (vk) {
    case VK_RETURN:
        return "\r";
    case VK_ESCAPE:
        return "\x1b";
    case VK_BACK:
        return "\b";
    case VK_TAB:
        return m.control ? "" : "\t";
    case VK_SPACE:
        return " ";
    default:
        return "";
    }
}

} // namespace

// ---- Viewer --------------------------------------------------------------------------

void Viewer::Leave() {
    // Uses the next handle that ViewerProc keeps up to date, so the chain closes around this
    // window.
    if (hwnd)
        ChangeClipboardChain(hwnd, next);
}

int Viewer::DrawCount() const {
    int n = 0;
    for (auto& x : notices)
        n += x.msg == WM_DRAWCLIPBOARD;
    return n;
}

// ---- Desktop -------------------------------------------------------------------------

Desktop::Desktop(const DesktopOptions& o) : driver_(o.width, o.height, o.dpi) {
    user::ResetForTests();
    ViewerMap().clear();
    SelectWindowsVersion(o.windowsMajor, o.windowsMinor);
    SelectCharset(o.utf8 ? Charset::Utf8 : Charset::Windows1252);
    SetStrictMemory(o.strictMemory);
    driver_.SetAnotherInstance(o.anotherInstance);
    driver_.SetMonitors(o.monitors);
    driver_.SetIdleHandler([this](std::optional<DWORD> d, bool blocking) { OnIdle(d, blocking); });
    display::Install(&driver_);
    user::SetSessionEndHandler(EndOfSession);
    g_current = this;
}

// The clipboard is released while the driver is still installed. Then the driver pointer and the
// session handler are withdrawn, since driver_ is about to be destroyed with this object.
Desktop::~Desktop() {
    user::ReleaseClipboardForTests();
    display::Install(nullptr);
    user::SetSessionEndHandler(nullptr);
    // A desktop created later may have taken the place, and it must stay current.
    if (g_current == this)
        g_current = nullptr;
}

Desktop& Desktop::Current() {
    if (!g_current)
        throw std::logic_error("no test desktop");
    return *g_current;
}

HINSTANCE Desktop::Instance() const {
    return kProgramInstance;
}

// Runs body with running_ raised, which tells actions that a message loop will collect their
// events and they need not pump. The two private exceptions end here as flags in the result;
// `returned` stays as body left it, so it tells a normal return from an unwound one.
RunResult Desktop::Running(const std::function<void(RunResult&)>& body) {
    RunResult r;
    ++running_;
    try {
        body(r);
    } catch (const ScriptDone&) {
        r.scriptEnded = true;
    } catch (const SessionOver&) {
        r.sessionEnded = true;
        sessionEnded_ = true;
    }
    --running_;
    return r;
}

RunResult Desktop::Run(Entry entry, int show) {
    return Running([&](RunResult& r) {
        // The entry takes a writable LPSTR, so it gets a buffer of its own holding an empty
        // string.
        char cmdLine[1] = {0};
        r.exitCode =
            entry(kProgramInstance, driver_.AnotherInstance() ? kSecondInstance : 0, cmdLine, show);
        r.returned = true;
    });
}

RunResult Desktop::RunLoop() {
    return Running([&](RunResult& r) {
        MSG m;
        // GetMessage gives 0 for WM_QUIT, whose wParam carries the exit code.
        while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        r.returned = true;
        r.exitCode = static_cast<int>(m.wParam);
        quitCode_ = r.exitCode;
    });
}

// Handles what is waiting and returns without blocking for more. The result is false when WM_QUIT
// was taken; an ended session still gives true and is noted in sessionEnded_.
bool Desktop::Pump() {
    bool noQuit = true;
    try {
        for (;;) {
            MSG m;
            if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) {
                    quitCode_ = static_cast<int>(m.wParam);
                    noQuit = false;
                    break;
                }
                TranslateMessage(&m);
                DispatchMessage(&m);
                continue;
            }
            // Handling a message may have queued driver events that are not yet messages, so the
            // queue is looked at again before stopping.
            if (driver_.HasEvents())
                continue;
            break;
        }
    } catch (const ScriptDone&) {
    } catch (const SessionOver&) {
        sessionEnded_ = true;
    }
    return noQuit;
}

// Appends a step and returns the desktop for chaining. OnIdle takes the steps in order, once the
// program has run out of work.
Desktop& Desktop::Then(std::function<void()> step) {
    script_.push_back(Step{std::move(step)});
    return *this;
}

// A step without a function is a wait of ms, which OnIdle carries out by moving the virtual clock.
Desktop& Desktop::ThenAdvance(DWORD ms) {
    Step s;
    s.advance = ms;
    script_.push_back(std::move(s));
    return *this;
}

// Carries out at most one step per call, so the program handles the results of one before the next
// begins. A wait stops at each earlier timer: with the clock at 1000, a wait of 500 and a timer
// due at 1200, the first call moves to 1200 and keeps the step, and a later one with no earlier
// deadline moves to 1500 and removes it.
void Desktop::OnIdle(std::optional<DWORD> deadline, bool blocking) {
    if (!running_ || script_.empty()) {
        // With no step left a blocking wait would have nothing to wake it, so the run is ended; a
        // mere peek just returns.
        if (blocking)
            throw ScriptDone{};
        return;
    }
    Step& st = script_.front();
    if (st.fn) {
        // Taken out of the queue before the call: popping destroys st, and fn may itself append
        // steps or leave by an exception.
        auto fn = std::move(st.fn);
        script_.pop_front();
        ++inStep_;
        fn();
        --inStep_;
        return;
    }
    DWORD now = driver_.Now();
    // The target is fixed on the first visit, so stops at timers on the way do not lengthen the
    // wait.
    if (!st.started) {
        st.started = true;
        st.target = now + st.advance;
    }
    // The signed difference keeps the order right when the 32-bit clock wraps: deadline 0x10 minus
    // target 0xFFFFFFF0 is 32, so the deadline counts as later.
    if (blocking && deadline && static_cast<int32_t>(*deadline - st.target) < 0) {
        // A deadline already past leaves the clock alone, as time must not run backwards.
        if (static_cast<int32_t>(*deadline - now) > 0)
            driver_.SetNow(*deadline);
        return;
    }
    if (static_cast<int32_t>(st.target - now) > 0)
        driver_.SetNow(st.target);
    script_.pop_front();
}

DWORD Desktop::Now() {
    return driver_.Now();
}

// Inside a running loop this just sets the clock, and that loop finds the timers due. Otherwise it
// goes from timer to timer: advancing 250 from 0 with timers due at 100 and 200 pumps at 100, at
// 200 and finally at 250, so each handler sees its own due time.
void Desktop::Advance(DWORD ms) {
    DWORD target = driver_.Now() + ms;
    if (running_ || inStep_) {
        driver_.SetNow(target);
        return;
    }
    // Input already waiting is handled at the old time, and may start or stop timers before the
    // first due time is read.
    Pump();
    for (;;) {
        auto due = user::NextTimerDue();
        if (!due || static_cast<int32_t>(*due - target) > 0)
            break;
        // An overdue timer is pumped at the current time.
        if (static_cast<int32_t>(*due - driver_.Now()) > 0)
            driver_.SetNow(*due);
        Pump();
    }
    driver_.SetNow(target);
    Pump();
}

// Puts the event in the driver's queue instead of performing it, so input reaches the program
// through its message loop and in the order given.
void Desktop::Act(std::function<void()> event) {
    driver_.Queue([event = std::move(event)](display::EventSink&) { event(); });
}

// Outside a loop the queued events are handled before the action returns, so a test can check the
// result on the next line. Inside one, pumping here would nest a second loop.
void Desktop::AfterAction() {
    if (!running_ && !inStep_)
        Pump();
}

// Each key goes down with the state built up so far: for Shift+Control the first event has Shift
// alone, the second both. The last step sets the full state even when no modifier is asked for,
// clearing any left over.
void Desktop::PressMods(Mods m) {
    auto& d = driver_;
    if (m.shift)
        Act([&d] { d.SetModifiers(true, false, false), d.KeyEvent(VK_SHIFT, true, ""); });
    if (m.control)
        Act([&d, m] { d.SetModifiers(m.shift, true, false), d.KeyEvent(VK_CONTROL, true, ""); });
    if (m.alt)
        Act([&d, m] { d.SetModifiers(m.shift, m.control, true), d.KeyEvent(VK_MENU, true, ""); });
    Act([&d, m] { d.SetModifiers(m.shift, m.control, m.alt); });
}

// Goes in the reverse order of PressMods, and each key comes up with its own modifier already
// cleared.
void Desktop::ReleaseMods(Mods m) {
    auto& d = driver_;
    if (m.alt)
        Act([&d, m] { d.SetModifiers(m.shift, m.control, false), d.KeyEvent(VK_MENU, false, ""); });
    if (m.control)
        Act([&d, m] { d.SetModifiers(m.shift, false, false), d.KeyEvent(VK_CONTROL, false, ""); });
    if (m.shift)
        Act([&d] { d.SetModifiers(false, false, false), d.KeyEvent(VK_SHIFT, false, ""); });
}

static display::MouseButton ToButton(Button b) {
    return b == Button::Left    ? display::ButtonLeft
           : b == Button::Right ? display::ButtonRight
                                : display::ButtonMiddle;
}

// Two separate presses never read as a double click: the clock moves past the
// double-click time when needed.
void Desktop::SpaceClicks() {
    // The unsigned difference holds across a clock wrap. With a double-click time of 500 and the
    // last click at 1000, a press at 1500 would still pair up, so the clock goes to 1501.
    if (clicked_ && driver_.Now() - lastClickTime_ <= static_cast<DWORD>(user::kDoubleClickTime))
        driver_.SetNow(lastClickTime_ + user::kDoubleClickTime + 1);
    clicked_ = true;
    lastClickTime_ = driver_.Now();
}

void Desktop::Click(int x, int y, Mods mods, Button b) {
    SpaceClicks();
    auto& d = driver_;
    auto btn = ToButton(b);
    PressMods(mods);
    // The pointer moves first, so the program sees a move to the spot before the button goes down.
    Act([&d, x, y] { d.MouseMoveTo(x, y); });
    Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, true); });
    Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, false); });
    ReleaseMods(mods);
    AfterAction();
}

// Spaces itself from earlier clicks once, before the pair; the two presses are queued with no
// clock change between them, so they can count as a double click.
void Desktop::DoubleClick(int x, int y, Mods mods, Button b) {
    SpaceClicks();
    auto& d = driver_;
    auto btn = ToButton(b);
    PressMods(mods);
    Act([&d, x, y] { d.MouseMoveTo(x, y); });
    for (int i = 0; i < 2; ++i) {
        Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, true); });
        Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, false); });
    }
    ReleaseMods(mods);
    AfterAction();
}

void Desktop::Press(int x, int y, Button b) {
    SpaceClicks();
    auto& d = driver_;
    auto btn = ToButton(b);
    Act([&d, x, y] { d.MouseMoveTo(x, y); });
    Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, true); });
    AfterAction();
}

// Needs no spacing, since it is presses that pair into double clicks.
void Desktop::Release(int x, int y, Button b) {
    auto& d = driver_;
    auto btn = ToButton(b);
    Act([&d, x, y] { d.MouseMoveTo(x, y); });
    Act([&d, x, y, btn] { d.MouseButtonAt(x, y, btn, false); });
    AfterAction();
}

void Desktop::MoveMouse(int x, int y) {
    auto& d = driver_;
    Act([&d, x, y] { d.MouseMoveTo(x, y); });
    AfterAction();
}

void Desktop::Drag(int x0, int y0, int x1, int y1, Mods mods) {
    SpaceClicks();
    auto& d = driver_;
    PressMods(mods);
    Act([&d, x0, y0] { d.MouseMoveTo(x0, y0); });
    Act([&d, x0, y0] { d.MouseButtonAt(x0, y0, display::ButtonLeft, true); });
    // Moves in quarters so the program sees movement with the button held. From 0 to 10 the stops
    // are 2, 5, 7 and 10; multiplying before dividing makes the last one exact.
    for (int i = 1; i <= 4; ++i) {
        int x = x0 + (x1 - x0) * i / 4, y = y0 + (y1 - y0) * i / 4;
        Act([&d, x, y] { d.MouseMoveTo(x, y); });
    }
    Act([&d, x1, y1] { d.MouseButtonAt(x1, y1, display::ButtonLeft, false); });
    ReleaseMods(mods);
    AfterAction();
}

// POINT holds 16-bit coordinates here, hence the narrowing. The conversion uses the window's
// position at the time of the call, before any waiting event has moved it.
POINT Desktop::ClientToScreenPoint(HWND hwnd, int x, int y) {
    POINT p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    ClientToScreen(hwnd, &p);
    return p;
}

void Desktop::ClickClient(HWND hwnd, int x, int y, Mods mods, Button b) {
    POINT p = ClientToScreenPoint(hwnd, x, y);
    Click(p.x, p.y, mods, b);
}

void Desktop::DoubleClickClient(HWND hwnd, int x, int y, Button b) {
    POINT p = ClientToScreenPoint(hwnd, x, y);
    DoubleClick(p.x, p.y, {}, b);
}

// Sets the modifier state without key events for the modifiers themselves, and leaves it set. The
// caller supplies the typed text, which may be empty.
void Desktop::KeyDown(UINT vk, Mods mods, const std::string& chars) {
    auto& d = driver_;
    Act([&d, vk, mods, chars] {
        d.SetModifiers(mods.shift, mods.control, mods.alt);
        d.KeyEvent(vk, true, chars);
    });
    AfterAction();
}

void Desktop::KeyUp(UINT vk, Mods mods) {
    auto& d = driver_;
    Act([&d, vk, mods] {
        d.SetModifiers(mods.shift, mods.control, mods.alt);
        d.KeyEvent(vk, false, "");
    });
    AfterAction();
}

// A whole stroke: modifiers down, key down with the text CharsFor gives, key up, modifiers up.
void Desktop::Key(UINT vk, Mods mods) {
    auto& d = driver_;
    std::string chars = CharsFor(vk, mods);
    PressMods(mods);
    Act([&d, vk, chars] { d.KeyEvent(vk, true, chars); });
    Act([&d, vk] { d.KeyEvent(vk, false, ""); });
    ReleaseMods(mods);
    AfterAction();
}

void Desktop::Type(const std::string& text) {
    auto& d = driver_;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        // A whole UTF-8 character is one key.
        if (c >= 0xC0 && c < 0xF8) {
            // The lead byte tells the length: 0xC3 starts 2 bytes, 0xE2 starts 3, 0xF0 starts 4.
            // The next line cuts it to what is left, should the text end within a character.
            len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            len = std::min(len, text.size() - i);
        }
        std::string chars = text.substr(i, len);
        i += len;
        // Characters with no key below keep 0 and arrive by their text alone, with no Shift state.
        UINT vk = 0;
        bool shift = false;
        // The 0x80 limit keeps UTF-8 lead bytes out, which isalpha may accept in some locales. 'h'
        // and 'H' share the key 'H' and differ in shift.
        if (std::isalpha(c) && c < 0x80) {
            vk = static_cast<UINT>(std::toupper(c));
            shift = std::isupper(c) != 0;
        } else if (std::isdigit(c)) {
            vk = c;
        } else if (c == ' ') {
            vk = VK_SPACE;
        } else if (c == '\r' || c == '\n') {
            vk = VK_RETURN;
            chars.assign(1, '\r'); // GCC 12 takes `= "\r"` here for an overlapping copy
        } else if (c == '\t') {
            vk = VK_TAB;
        } else if (c == 8) {
            vk = VK_BACK;
        }
        // One event for each character, holding press, release and the return to no modifiers, so
        // no other event comes between them.
        Act([&d, vk, chars, shift] {
            d.SetModifiers(shift, false, false);
            d.KeyEvent(vk, true, chars);
            d.KeyEvent(vk, false, "");
            d.SetModifiers(false, false, false);
        });
    }
    AfterAction();
}

void Desktop::DropFiles(int x, int y, const std::vector<std::string>& paths) {
    auto& d = driver_;
    Act([&d, x, y, paths] { d.DropAt(x, y, paths); });
    AfterAction();
}

// ---- Other programs --------------------------------------------------------------------

ForeignId Desktop::OpenOther(const std::string& className, const std::string& title, RECT rect,
                             bool activate) {
    display::headless::OtherWindow w;
    w.className = className;
    w.title = title;
    w.rect = display::ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
    // Opened inactive; activation then goes through the event queue, so our program is told of it
    // like any other change of focus.
    ForeignId id = driver_.OpenOther(w, false);
    if (activate)
        ActivateOther(id);
    return id;
}

ForeignId Desktop::OpenOtherActiveAtStart(const std::string& className) {
    ForeignId id = OpenOther(className, "", RECT{300, 300, 500, 400}, false);
    driver_.ActiveBeforeStart(id);
    return id;
}

void Desktop::ActivateOther(ForeignId id) {
    auto& d = driver_;
    Act([&d, id] { d.ActivateOther(id); });
    AfterAction();
}

// Changes the rectangle at once, without an event, so our program learns of it when it next asks.
// An unknown id does nothing.
void Desktop::MoveOther(ForeignId id, RECT rect) {
    if (auto* w = driver_.Other(id))
        w->rect = display::ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}
void Desktop::HideOther(ForeignId id) {
    driver_.ShowOther(id, false);
}
void Desktop::ShowOther(ForeignId id) {
    driver_.ShowOther(id, true);
}
void Desktop::EnableOther(ForeignId id, bool enable) {
    if (auto* w = driver_.Other(id))
        w->enabled = enable;
}
void Desktop::CloseOther(ForeignId id) {
    driver_.CloseOther(id);
}

void Desktop::HideOurs(HWND hwnd) {
    auto& d = driver_;
    // The surface is looked up now, while the window exists; the event keeps just the id.
    display::SurfaceId s = user::WindowSurfaceId(hwnd);
    Act([&d, s] { d.HideOurs(s); });
    AfterAction();
}

// An unknown or closed id gives a shared empty list, so the returned reference stays valid.
const std::vector<Posted>& Desktop::PostedTo(ForeignId id) {
    static const std::vector<Posted> none;
    auto* w = driver_.Other(id);
    return w ? w->posted : none;
}

HWND Desktop::WindowOf(ForeignId id) {
    return user::ForeignWindowFor(id);
}
ForeignId Desktop::ActiveOther() {
    return driver_.ActiveOther();
}

void Desktop::PostFromOther(const std::string& className, UINT msg, WPARAM wParam, DWORD lParam,
                            int times) {
    auto& d = driver_;
    Act([&d, className, msg, wParam, lParam, times] {
        // The window is looked up by class when the event runs, so one created by an earlier event
        // is found. Without a match nothing is sent; otherwise all the copies go out in one
        // delivery.
        display::SurfaceId s = d.FindOurs(className);
        if (s)
            d.Deliver([&](display::EventSink& sink) {
                for (int i = 0; i < times; ++i)
                    sink.ForeignMessage(s, msg, wParam, lParam);
            });
    });
    AfterAction();
}

// Calls the entry directly, in this process, with the first copy as its previous instance. While
// it runs, the window layer treats the caller as another program; both settings go back before the
// pump, so the first copy handles what it was sent as itself.
int Desktop::StartSecondCopy(Entry entry) {
    bool before = driver_.AnotherInstance();
    driver_.SetAnotherInstance(true);
    user::SetActingAsOtherProgram(true);
    char cmdLine[1] = {0};
    int code = entry(kSecondInstance, kProgramInstance, cmdLine, SW_SHOWNORMAL);
    user::SetActingAsOtherProgram(false);
    driver_.SetAnotherInstance(before);
    AfterAction();
    return code;
}

// ---- Clipboard --------------------------------------------------------------------------

void Desktop::SetClipboard(const std::string& text, bool secret) {
    auto& d = driver_;
    Act([&d, text, secret] { d.SetClipboardFromOther(text, secret); });
    AfterAction();
}

void Desktop::SetClipboardNotText() {
    auto& d = driver_;
    // The empty string is a placeholder; the last argument says that the new content is not text.
    Act([&d] { d.SetClipboardFromOther(std::string(), false, false); });
    AfterAction();
}

std::string Desktop::Clipboard() {
    return driver_.Clipboard().text;
}
bool Desktop::ClipboardSecret() {
    return driver_.Clipboard().secret;
}
void Desktop::HoldClipboard(bool held) {
    driver_.SetClipboardBusy(held);
}

Viewer& Desktop::AddViewer() {
    static bool registered = false;
    WNDCLASS existing;
    // The flag outlives a desktop but the class may not, so it is also looked up before being
    // relied on.
    if (!registered || !GetClassInfo(0, "DesktopViewer", &existing)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ViewerProc;
        wc.lpszClassName = "DesktopViewer";
        RegisterClass(&wc);
        registered = true;
    }
    viewers_.emplace_back();
    Viewer& v = viewers_.back();
    v.hwnd = CreateWindow("DesktopViewer", "viewer", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The map keeps a pointer into viewers_, so a Viewer must not move while its window lives. It
    // is entered before the window joins the chain, so a notice sent during SetClipboardViewer is
    // recorded.
    ViewerMap()[v.hwnd] = &v;
    v.next = SetClipboardViewer(v.hwnd);
    return v;
}

// ---- What the user sees -----------------------------------------------------------------

const std::vector<UINT>& Desktop::Beeps() {
    return user::Beeps();
}
HCURSOR Desktop::Cursor() {
    return GetCursor();
}
display::Driver::Cursor Desktop::CursorShape() {
    return driver_.CursorShape();
}

void Desktop::SetAnotherInstance(bool running) {
    driver_.SetAnotherInstance(running);
}

void Desktop::EndSession() {
    auto& d = driver_;
    // The end request travels as an event. When the session handler then throws, Running or Pump
    // catches it and sets sessionEnded_.
    Act([&d] { d.RequestEndSession(); });
    AfterAction();
}

void Desktop::RefuseTimers(bool refuse) {
    user::RefuseTimers(refuse);
}

} // namespace win16::testing
