// The display driver interface: what user/ and gdi/ need of a screen, and how the
// screen (the real X11 desktop or the headless one of the tests) reaches them.
//
// One thread: the driver calls the EventSink only from inside Wait(), so events are
// delivered while the message loop waits and never in the middle of a message.
#pragma once

#include "win16/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win16 {
struct Surface;
struct Image;
} // namespace win16

namespace win16::display {

// A top-level surface of ours (one per top-level HWND, one per menu or drop-down).
using SurfaceId = uint32_t;
// A window of another program, as the driver names it (an X window id, a headless id).
using ForeignId = uint64_t;

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

enum class SurfaceKind : uint8_t {
    TopLevel, // a normal window (the popup, a dialog, a message box)
    PopupMenu // a menu or a drop-down list: no window manager, grabs input while shown
};

enum class ZOrder : uint8_t { Top, Bottom, Topmost, NoTopmost };

struct SurfaceParams {
    SurfaceKind kind = SurfaceKind::TopLevel;
    std::string className; // WM_CLASS on X11
    std::string title;     // ANSI bytes
    SurfaceId owner = 0;   // WM_TRANSIENT_FOR, 0 for none
    ScreenRect rect;
    bool topmost = false;
    // No sizing border: the window manager must neither resize nor maximize it.
    bool fixedSize = false;
    // A small tool on the desktop (a window of its own without a caption): kept out of
    // the taskbar and the pager.
    bool gadget = false;
};

enum MouseButton : uint8_t { ButtonLeft, ButtonMiddle, ButtonRight };

// Modifier and button state as the MK_ flags and GetKeyState want them.
struct InputState {
    bool shift = false, control = false, alt = false;
    bool left = false, middle = false, right = false;
};

struct ClipboardText {
    std::string text; // ANSI bytes, CR LF line ends, no NUL
    bool secret = false;
    // False when the new content is not text (or larger than the bridge takes): the
    // clipboard changed, but CF_TEXT is not available.
    bool hasText = true;
};

// What the driver delivers. Coordinates are screen pixels.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void MouseButton(SurfaceId s, int x, int y, MouseButton b, bool down,
                             InputState st) = 0;
    virtual void MouseMove(SurfaceId s, int x, int y, InputState st) = 0;
    virtual void MouseWheel(SurfaceId s, int x, int y, int delta, InputState st) = 0;
    // A key: the virtual key, down or up, and the ANSI bytes it types (possibly several
    // for one multi-byte character, or none).
    virtual void Key(SurfaceId s, UINT vk, bool down, const std::string& chars, InputState st) = 0;
    // The window manager or the user moved or resized one of our surfaces.
    virtual void SurfaceMoved(SurfaceId s, ScreenRect r) = 0;
    // Another program hid (unmapped) or showed one of our surfaces.
    virtual void SurfaceVisibility(SurfaceId s, bool visible) = 0;
    // Part of a surface must be shown again from its pixels.
    virtual void SurfaceExposed(SurfaceId s, ScreenRect r) = 0;
    // The window manager's close button (WM_DELETE_WINDOW).
    virtual void CloseRequested(SurfaceId s) = 0;
    // The input focus moved: to one of our surfaces (gained != 0) or away from ours; the
    // other program's window that is now or was before active, when known.
    virtual void FocusChanged(SurfaceId gained, ForeignId foreignActive) = 0;
    // Another program changed the clipboard.
    virtual void ClipboardChanged(const ClipboardText& content) = 0;
    // Files dropped on a surface that accepts them: native absolute paths, in order.
    virtual void FilesDropped(SurfaceId s, int x, int y, const std::vector<std::string>& paths) = 0;
    // Another program posted a message to one of our windows by its class.
    virtual void ForeignMessage(SurfaceId s, UINT msg, WPARAM wParam, DWORD lParam) = 0;
    // The session ends (signals, a lost display, the test desktop's request).
    virtual void EndSession() = 0;
};

struct ForeignInfo {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    std::string className;
};

// Takes every event and does nothing: the sink of a driver until user/ gives its own.
class NullSink final : public EventSink {
  public:
    void MouseButton(SurfaceId, int, int, display::MouseButton, bool, InputState) override {}
    void MouseMove(SurfaceId, int, int, InputState) override {}
    void MouseWheel(SurfaceId, int, int, int, InputState) override {}
    void Key(SurfaceId, UINT, bool, const std::string&, InputState) override {}
    void SurfaceMoved(SurfaceId, ScreenRect) override {}
    void SurfaceVisibility(SurfaceId, bool) override {}
    void SurfaceExposed(SurfaceId, ScreenRect) override {}
    void CloseRequested(SurfaceId) override {}
    void FocusChanged(SurfaceId, ForeignId) override {}
    void ClipboardChanged(const ClipboardText&) override {}
    void FilesDropped(SurfaceId, int, int, const std::vector<std::string>&) override {}
    void ForeignMessage(SurfaceId, UINT, WPARAM, DWORD) override {}
    void EndSession() override {}
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual void SetSink(EventSink* sink) = 0;

    // Screen.
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual int Dpi() = 0;
    // The monitors, the primary one first. Their union need not fill the screen: with
    // monitors of different sizes, parts of it are shown by none. One monitor, the whole
    // screen, when the desktop tells of none.
    virtual std::vector<ScreenRect> Monitors() { return {{0, 0, ScreenWidth(), ScreenHeight()}}; }

    // Surfaces.
    virtual SurfaceId CreateSurface(const SurfaceParams& p) = 0;
    virtual void DestroySurface(SurfaceId s) = 0;
    virtual void MoveSurface(SurfaceId s, ScreenRect r) = 0;
    virtual void ShowSurface(SurfaceId s, bool show) = 0;
    virtual void Restack(SurfaceId s, ZOrder z) = 0;
    virtual void SetTitle(SurfaceId s, const std::string& title) = 0;
    // On every virtual desktop (workspace), or back on the current one only.
    virtual void SetEveryDesktop(SurfaceId s, bool every) {
        (void)s;
        (void)every;
    }
    // Show part of a surface's pixels (surface coordinates).
    virtual void Present(SurfaceId s, const Surface& pixels, ScreenRect dirty) = 0;
    // Give one of our surfaces the input focus (SetActiveWindow on our own windows).
    virtual void Activate(SurfaceId s) = 0;
    // Menus and drop-down lists take the pointer and the keyboard while open.
    virtual void GrabInput(SurfaceId s, bool grab) = 0;
    virtual void AcceptFiles(SurfaceId s, bool accept) = 0;

    // Cursor and bell.
    enum class Cursor : uint8_t { Arrow, Wait, Program };
    virtual void SetCursor(Cursor c) = 0;
    // The picture that Cursor::Program shows from now on (the program's own cursor).
    virtual void SetProgramCursor(const win16::Image& image) { (void)image; }
    virtual void Bell() = 0;
    virtual void CursorPos(int& x, int& y) = 0;
    virtual InputState Input() = 0;

    // The loop: deliver pending events to the sink; when none is pending, wait for one
    // until the deadline (a tick of Now()), or without limit when there is none.
    // Returns after at least one event or at the deadline.
    virtual void Wait(std::optional<DWORD> deadline) = 0;
    // Deliver what is pending without waiting.
    virtual void Poll() = 0;
    // False once the display is gone (a lost X connection): nothing can be shown or
    // answered any more, so modal loops such as message boxes should return at once.
    virtual bool Connected() { return true; }
    // Milliseconds, 32 bits, as GetTickCount.
    virtual DWORD Now() = 0;

    // Clipboard bridge: our content, now owned by us on the desktop.
    virtual void ExportClipboard(const std::string& ansiText) = 0;
    // Another program holds the clipboard open (OpenClipboard must fail meanwhile).
    virtual bool ClipboardBusy() = 0;

    // Other programs.
    virtual ForeignId FindForeign(const std::string& className) = 0;
    virtual ForeignInfo QueryForeign(ForeignId w) = 0;
    virtual bool ActivateForeign(ForeignId w) = 0;
    virtual bool PostForeign(ForeignId w, UINT msg, WPARAM wParam, DWORD lParam) = 0;
    // The other program's window that was active last, as far as the driver knows: at
    // the start, the one the user was in when the program started. 0 when none.
    virtual ForeignId LastActiveForeign() { return 0; }
    // Another copy of the program runs (the entry's hPrevInstance).
    virtual bool AnotherInstance() = 0;
    // Claim the single-instance token for this copy, for the class name given.
    virtual void ClaimInstance(const std::string& className) = 0;
};

// The driver in use; set by the entry (X11) or by the test desktop (headless).
Driver& Current();
void Install(Driver* driver);
// Whether a driver is installed; until then Current() is a driver without a screen
// (640 x 480 at 96 DPI, nothing shown, the steady clock).
bool Installed();

} // namespace win16::display
