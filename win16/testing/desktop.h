// The headless desktop: how a test acts as the user and as the rest of the desktop while
// the program (or a piece of it) runs on the Win16 layer.
//
// One Desktop per test (each test runs in its own process). Constructing it installs the
// headless display driver, resets the window manager, and sets the Windows version, the
// ANSI character set and the kernel's strict memory mode.
//
// Time is virtual: Now() starts at 1000 ms and moves only when a test advances it
// (Advance, ThenAdvance) — then due WM_TIMERs are dispatched on the way — or when Click
// keeps two separate clicks from reading as a double click.
//
// Two ways to drive the program:
//
//  1. Scripted: queue steps with Then()/ThenAdvance(), then Run(WinMain) (or RunLoop()
//     for windows the test made itself). Each step runs when the program's message loop,
//     the main one or any nested one (a dialog, a modal wait, a window drag), has nothing
//     left to do: no posted or input message, no window to paint, no timer due (also a
//     loop that only peeks: each PeekMessage that finds nothing runs one step, so a
//     message-pumping wait sees the steps queued while it runs). Actions
//     called inside a step (Click, Type, SetClipboard ...) are queued and reach the
//     program one event at a time once the step returns. When the last step has run and
//     the program waits again, Run returns with scriptEnded set (the program's loops are
//     left by an exception; its windows stay as they are, for the test to inspect).
//
//       Desktop desk;
//       desk.Then([&] { desk.SetClipboard("abc"); })
//           .Then([&] { EXPECT_EQ(StackCount(), 1); desk.DoubleClick(20, 20); })
//           .Then([&] { EXPECT_NE(GetLastActivePopup(Popup), Popup); });  // dialog is open
//       auto r = desk.Run(WinMain);
//       EXPECT_TRUE(r.scriptEnded);
//
//  2. Direct: make windows in the test body and call actions there; outside Run every
//     action is followed by Pump(), which dispatches until nothing is ready.
//
//       HWND w = CreateWindow("Probe", ...);
//       desk.Click(30, 30);            // WM_LBUTTONDOWN/UP are dispatched before it returns
//       desk.Advance(5000);            // WM_TIMERs due within 5 s are dispatched
//
// Coordinates are screen pixels unless said otherwise; the screen is 640 x 480 unless the
// options say otherwise.
//
// Reading the program's state: call the Win16 API directly (GetWindowRect,
// GetWindowLong(GWL_STYLE), IsWindowVisible, GetActiveWindow, GetFocus,
// GetLastActivePopup, FindWindow, OpenClipboard/GetClipboardData ...); it is the same
// process. Desktop::Clipboard() is what other programs would read.
//
// Other parts of the desktop live beside this header: message boxes and dialogs (reading
// and answering them) in win16/testing/desktop_dialogs.h, screenshots with the drawing
// layer; memory faults in win16/kernel/memory_faults.h, SHELL.DLL faults in
// win16/kernel/modules.h.
//
// Events reach the program one at a time, each when its loop next waits; a step that
// queues several (a drag: press, moves, release) sees them all handled before the next
// step runs. The program's own HWNDs for other programs' windows come from WindowOf().
#pragma once

#include "display/headless/headless.h"
#include "win16/user.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win16::testing {

using display::ForeignId;
using display::headless::Posted;

struct DesktopOptions {
    int width = 640;
    int height = 480;
    int dpi = 96;
    // The monitors within the screen, the primary one first; none: one, the whole screen.
    // Desktop::Driver().SetMonitors changes them while the program runs.
    std::vector<display::ScreenRect> monitors;
    BYTE windowsMajor = 3;
    BYTE windowsMinor = 10; // 0 for Windows 3.0
    bool utf8 = true;       // the ANSI set: UTF-8, or Windows-1252 when false
    bool strictMemory = true;
    bool anotherInstance = false; // the entry gets a non-zero hPrevInstance
};

struct Mods {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
// A modifier held alone.
inline constexpr Mods kAlt{.alt = true}, kCtrl{.control = true}, kShift{.shift = true};

enum class Button { Left, Right, Middle };

// The program's entry: WinMain's signature.
using Entry = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

struct RunResult {
    bool returned = false; // the entry returned (exitCode holds its result)
    int exitCode = 0;
    bool scriptEnded = false;  // the script ran out while the program waited
    bool sessionEnded = false; // the session ended (EndSession) and took the program down
};

// A clipboard viewer of another program that sits in the chain (it joined before ours
// when added before the program starts). It logs each notice, passes each on as a good
// viewer does, and can leave the chain.
class Viewer {
  public:
    struct Notice {
        UINT msg; // WM_DRAWCLIPBOARD or WM_CHANGECBCHAIN
        WPARAM wParam;
        LPARAM lParam;
    };
    HWND hwnd = 0;
    HWND next = 0; // the viewer behind it
    std::vector<Notice> notices;
    // Called on each WM_DRAWCLIPBOARD before it is passed on (a viewer that does
    // something odd inside the notice: reads the clipboard, leaves the chain ...).
    std::function<void(Viewer&)> onDraw;
    // Passes WM_DRAWCLIPBOARD on (true) or swallows it (a broken viewer).
    bool passOn = true;

    void Leave(); // ChangeClipboardChain(hwnd, next)
    int DrawCount() const;
};

class Desktop {
  public:
    explicit Desktop(const DesktopOptions& options = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    static Desktop& Current(); // the desktop of the running test
    display::headless::HeadlessDriver& Driver() { return driver_; }

    // ---- Running the program ------------------------------------------------------
    // Calls the entry with the program's instance, the previous instance (non-zero when
    // another copy runs), an empty command line and the show command.
    RunResult Run(Entry entry, int show = SW_SHOWNORMAL);
    // A plain GetMessage/TranslateMessage/DispatchMessage loop until WM_QUIT, the end of
    // the script or of the session.
    RunResult RunLoop();
    // Dispatches until nothing is ready (no clock movement, no script steps). Returns
    // false when it saw WM_QUIT (then QuitCode() holds the exit code).
    bool Pump();
    int QuitCode() const { return quitCode_; }
    HINSTANCE Instance() const;

    // ---- The script ---------------------------------------------------------------
    Desktop& Then(std::function<void()> step);
    // The clock moves by ms, stopping at each timer that falls due so its WM_TIMER is
    // dispatched at its time.
    Desktop& ThenAdvance(DWORD ms);
    size_t StepsLeft() const { return script_.size(); }
    bool InStep() const { return inStep_ > 0; }

    // ---- The clock ----------------------------------------------------------------
    DWORD Now();
    // Outside a run: advances, dispatching each WM_TIMER when it falls due. Inside a
    // step: the clock jumps at once and due timers fire when the step returns.
    void Advance(DWORD ms);

    // ---- Mouse and keyboard -------------------------------------------------------
    // Modifiers are pressed (as key events) before and released after the action. Two
    // separate clicks (Click, Press, Drag) never make a double click: when needed the
    // clock moves on past the double-click time first.
    void Click(int x, int y, Mods mods = {}, Button b = Button::Left);
    void DoubleClick(int x, int y, Mods mods = {}, Button b = Button::Left);
    void Press(int x, int y, Button b = Button::Left);
    void Release(int x, int y, Button b = Button::Left);
    void MoveMouse(int x, int y);
    // Press at the start, move in a few steps, release at the end.
    void Drag(int x0, int y0, int x1, int y1, Mods mods = {});
    // The same in the client coordinates of one of our windows.
    void ClickClient(HWND hwnd, int x, int y, Mods mods = {}, Button b = Button::Left);
    void DoubleClickClient(HWND hwnd, int x, int y, Button b = Button::Left);
    // A key pressed and released, typing what that key types (letters, digits, Enter
    // "\r", Esc, Tab, Backspace, space; Ctrl+letter its control character).
    void Key(UINT vk, Mods mods = {});
    void KeyDown(UINT vk, Mods mods = {}, const std::string& chars = "");
    void KeyUp(UINT vk, Mods mods = {});
    // Types text (ANSI bytes; "\r" or "\n" as Enter); one key per character.
    void Type(const std::string& text);

    // Files dragged from the file manager and dropped at a screen point (native paths);
    // the window there gets WM_DROPFILES when it accepts files.
    void DropFiles(int x, int y, const std::vector<std::string>& paths);

    // ---- Other programs -----------------------------------------------------------
    // Opens a window of another program; by default it becomes the active window (so
    // our program is deactivated, as when the user clicks into another program).
    ForeignId OpenOther(const std::string& className, const std::string& title = "",
                        RECT rect = RECT{300, 300, 500, 400}, bool activate = true);
    // The same before the program starts: the user was in that window when the program
    // was started, and the program heard nothing of it.
    ForeignId OpenOtherActiveAtStart(const std::string& className);
    void ActivateOther(ForeignId id); // the user switches to it
    void MoveOther(ForeignId id, RECT rect);
    void HideOther(ForeignId id);
    void ShowOther(ForeignId id);
    void EnableOther(ForeignId id, bool enable);
    void CloseOther(ForeignId id);
    // Another program hides one of our top-level windows (a virtual desktop switch): the
    // program only hears that it is hidden.
    void HideOurs(HWND hwnd);
    // What our program posted to it (WM_COMMAND 194 ...), in order.
    const std::vector<Posted>& PostedTo(ForeignId id);
    // The HWND our program sees for it.
    HWND WindowOf(ForeignId id);
    // The other program's window that is active now, 0 while ours is.
    ForeignId ActiveOther();
    // Another program posts a message to our top-level window of this class (as
    // FindWindow would find it); the program sees it marked as from another program.
    // With times > 1, a burst: all of them reach the queue together, as a display
    // driver takes what is waiting in one pass.
    void PostFromOther(const std::string& className, UINT msg, WPARAM wParam, DWORD lParam,
                       int times = 1);
    // Runs the entry as a second copy of the program (hPrevInstance non-zero; what it
    // posts counts as another program's). Returns its exit code.
    int StartSecondCopy(Entry entry);

    // ---- The clipboard ------------------------------------------------------------
    // Another program puts text on the clipboard (optionally marked secret).
    void SetClipboard(const std::string& text, bool secret = false);
    // Another program puts something that is not text on the clipboard (an image).
    void SetClipboardNotText();
    // What another program would read from the clipboard now.
    std::string Clipboard();
    bool ClipboardSecret();
    // Another program holds the clipboard open (OpenClipboard fails) until released.
    void HoldClipboard(bool held);
    // A viewer in the chain; added before the program joins, it is the one behind ours.
    Viewer& AddViewer();

    // ---- What the user sees and hears ---------------------------------------------
    const std::vector<UINT>& Beeps(); // MessageBeep types, in order
    HCURSOR Cursor();                 // the cursor set last (SetCursor)
    display::Driver::Cursor CursorShape();

    // ---- The session --------------------------------------------------------------
    // Another copy runs (the next Run's entry gets hPrevInstance != 0).
    void SetAnotherInstance(bool running);
    // The session ends: WM_QUERYENDSESSION and WM_ENDSESSION to our top-level windows,
    // then the program is taken down (Run returns with sessionEnded) unless one refused.
    void EndSession();
    bool SessionEnded() const { return sessionEnded_; }

    // ---- Faults -------------------------------------------------------------------
    // SetTimer fails while refused. Memory faults: win16/kernel/memory_faults.h.
    void RefuseTimers(bool refuse);

  private:
    // Runs the program or a loop until it returns, the script ends or the session ends.
    RunResult Running(const std::function<void(RunResult&)>& body);
    struct Step {
        std::function<void()> fn;
        DWORD advance = 0;
        bool started = false;
        DWORD target = 0;
    };
    void OnIdle(std::optional<DWORD> deadline, bool blocking);
    void Act(std::function<void()> event); // queue, then pump when outside a run
    void AfterAction();
    void SpaceClicks();
    void PressMods(Mods m);
    void ReleaseMods(Mods m);
    POINT ClientToScreenPoint(HWND hwnd, int x, int y);

    display::headless::HeadlessDriver driver_;
    std::deque<Step> script_;
    std::deque<Viewer> viewers_;
    int running_ = 0;
    int inStep_ = 0;
    int quitCode_ = 0;
    bool sessionEnded_ = false;
    DWORD lastClickTime_ = 0;
    bool clicked_ = false;
};

} // namespace win16::testing
