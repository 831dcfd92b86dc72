// The user layer's tables, shared by its source files only.
#pragma once

#include "user/window_internal.h"
#include "win16/kernel.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win16::user {

// RECT and POINT hold 16-bit coordinates; these build them from ints.
inline RECT MakeRect(int l, int t, int r, int b) {
    RECT x;
    x.left = static_cast<int16_t>(l);
    x.top = static_cast<int16_t>(t);
    x.right = static_cast<int16_t>(r);
    x.bottom = static_cast<int16_t>(b);
    return x;
}
inline POINT MakePt(int x, int y) {
    POINT p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    return p;
}

struct Class {
    std::string name;
    WNDCLASS wc{};
    std::string menuName;
    ATOM atom = 0;
    std::vector<BYTE> extra;
};

struct Window {
    HWND hwnd = 0;
    std::shared_ptr<Class> cls;
    WNDPROCFN proc = nullptr;
    HWND parent = 0; // 0 for top-level windows
    HWND owner = 0;
    DWORD style = 0, exStyle = 0;
    RECT rect{}; // in the parent's client coordinates; on the screen for top-level
    std::string text;
    WORD id = 0;
    HINSTANCE instance = 0;
    HMENU menu = 0;
    std::vector<BYTE> extra;
    std::vector<HWND> children; // top of the z-order first
    bool alive = true;
    bool destroying = false;
    bool created = false;
    // Painting.
    bool hasUpdate = false;
    RECT update{};
    bool erase = false;
    bool ncDirty = false;
    bool redraw = true;
    bool frameActive = false;
    // Top-level windows.
    display::SurfaceId surface = 0;
    Surface pixels;
    bool dirty = false;
    RECT dirtyRect{};
    bool topmost = false;
    HWND lastActive = 0;
    std::unique_ptr<WindowExtra> extraData;
    // What other programs may post to it (none when unset).
    OTHERPROGRAMFILTER fromOtherPrograms = nullptr;
};

struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

struct ClipboardState {
    bool open = false;
    HWND openBy = 0;
    HWND owner = 0;
    bool changed = false;
    std::map<UINT, HANDLE> formats;
    std::vector<UINT> order; // formats in the order they were set
    HWND viewer = 0;         // head of the viewer chain
    int noticeDepth = 0;
    std::vector<std::pair<UINT, std::string>> registered; // 0xC000 + index
    bool pendingForeign = false;
    display::ClipboardText foreignText;
};

// A key's press or release (not the characters it types).
inline bool IsKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

struct State {
    std::map<HWND, std::shared_ptr<Window>> windows;
    std::map<HWND, display::ForeignId> foreign;
    std::map<display::ForeignId, HWND> foreignById;
    std::vector<std::shared_ptr<Class>> classes;
    ATOM nextAtom = 0xC100;
    std::vector<HWND> zorder; // top-level windows, top first
    HWND nextHandle = 0x4000;

    std::deque<MSG> queue;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT nextTimerId = 0x100;
    MSG current{};                 // the message last retrieved
    std::vector<bool> originStack; // true: the procedure handles another program's message
    int sendDepth = 0;

    HWND focus = 0, active = 0, capture = 0;
    HWND lastForeignActive = 0;
    bool appActive = false;
    // The keys as input reports them, and as they were when the key message last taken
    // was made: GetKeyState tells the latter while key messages still wait, so a handler
    // sees its own key down even when its release has arrived already.
    using KeyStates = std::array<BYTE, 256>;
    KeyStates asyncKeys{};
    KeyStates keys{};
    std::map<DWORD, KeyStates> keysOfMessage; // key message token -> the keys it was made with
    POINT cursor{};
    std::map<DWORD, std::string> chars; // key-down token -> typed bytes
    DWORD nextKeyToken = 1;
    // Double-click detection.
    HWND lastClickWindow = 0;
    UINT lastClickButton = 0xFF;
    DWORD lastClickTime = 0;
    POINT lastClickPos{};
    bool lastClickWasDouble = false;
    // The top-level window under the pointer at the last press, and the releases of the
    // presses that were ignored (a bit per button).
    HWND lastPressTop = 0;
    DWORD lastPressTime = 0;
    POINT lastPressPos{};
    UINT ignoredReleases = 0;

    HCURSOR cursorHandle = 0;
    std::vector<std::string> cursorNames; // the program's cursors: 0x7C00 + index
    std::vector<std::string> iconNames;   // the program's icons: 0x7D00 + index
    int cursorShow = 0;
    std::vector<UINT> beeps;
    SystemMenuHandler systemMenu = nullptr;
    bool systemClassesRegistered = false;

    ClipboardState clip;
    bool actingAsOtherProgram = false;
    unsigned takenWithoutWaiting = 0; // messages GetMessage returned since it last waited
    bool refuseTimers = false;
    bool instanceClaimed = false;
    bool altAlone = false; // Alt went down and nothing else came since
    void (*sessionEnd)() = nullptr;
    std::map<std::string, UINT> windowMessages;
};

State& S();

// Lookups: nullptr when hwnd is not a live window of ours.
Window* W(HWND hwnd);
std::shared_ptr<Window> Keep(HWND hwnd);
HWND NewHandle();

// Messages to a live window of ours (0 otherwise).
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD extra = 0);

// Geometry.
POINT ClientOriginOnScreen(Window* w);
RECT ClientRectOf(Window* w); // in window coordinates (0,0 = window's top-left)
Window* TopOf(Window* w);
void InvalidateWhole(Window* w, bool erase, bool children);
void RestackTop(HWND hwnd, HWND after);

// Focus and activation.
void Activate(HWND hwnd, WORD how);
void DeactivateToForeign(HWND foreignProxy);
void OnWindowGone(Window* w);

// Input events from the driver.
display::EventSink& TheSink();
void ApplyForeignClipboard(const display::ClipboardText& content);
void NotifyViewers();
// A window destroyed with the clipboard open closes it (its change is kept, unannounced).
void CloseClipboardOfGoneWindow();
void DoEndSession();

// DefWindowProc's move loop: dragged by the mouse from the caption, or moved by the
// arrow keys after the system menu's Move.
void MoveLoop(HWND hwnd, LPARAM screenPoint, bool byKeys);

} // namespace win16::user
