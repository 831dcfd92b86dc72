// What gdi/, the controls and the drivers' glue need to know about our windows, beyond
// the public API. One thread; every call takes an HWND and fails softly (false, 0,
// nullptr) when it is not one of our windows.
#pragma once

#include "display/driver.h"
#include "gdi/surface.h"
#include "win16/user.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win16::user {

// Mouse timing and distance of a double click.
inline constexpr int kDoubleClickTime = 500;   // ms
inline constexpr int kDoubleClickDistance = 2; // each way: SM_CXDOUBLECLK (4) centred

// An extended-style bit of this platform: the top-level window is a menu or a drop-down
// list (a PopupMenu surface: never activated, no window manager).
inline constexpr DWORD kExPopupMenu = 0x01000000L;

// The top-level window whose surface hwnd draws into (hwnd itself when top-level).
HWND TopLevelOf(HWND hwnd);
// The pixels of that top-level window, sized to its window rectangle.
Surface* WindowSurface(HWND hwnd);
display::SurfaceId WindowSurfaceId(HWND hwnd);
// Rectangles of hwnd in its top-level surface's coordinates and on the screen.
bool WindowRectInSurface(HWND hwnd, RECT* out);
bool ClientRectInSurface(HWND hwnd, RECT* out);
bool WindowRectOnScreen(HWND hwnd, RECT* out);
bool ClientRectOnScreen(HWND hwnd, RECT* out);

DWORD WindowStyle(HWND hwnd);
DWORD WindowExStyle(HWND hwnd);
HBRUSH ClassBackground(HWND hwnd);
UINT ClassStyle(HWND hwnd);
HCURSOR ClassCursor(HWND hwnd);
// Visible itself and every ancestor.
bool IsShown(HWND hwnd);
// The caption shows the active colours (the last WM_NCACTIVATE state).
bool IsFrameActive(HWND hwnd);
// WM_SETREDRAW state (FALSE: painting suppressed).
bool RedrawEnabled(HWND hwnd);

// The update region as a bounding rectangle in client coordinates. TakeUpdate returns it
// with the erase flag and validates the window (what BeginPaint does); false when the
// window has nothing to paint (out is then empty).
bool PeekUpdate(HWND hwnd, RECT* out, bool* erase);
bool TakeUpdate(HWND hwnd, RECT* out, bool* erase);
// The non-client area needs painting (set by show, resize, activation changes).
bool NeedsFramePaint(HWND hwnd);

// Pixels changed in a top-level surface (surface coordinates): shown through the driver
// when the message loop next goes idle.
void MarkDirty(HWND topLevel, const RECT& surfaceRect);
// Show every dirty rectangle now.
void PresentAll();

// The menu bar of a top-level window (what CreateWindow got as hMenu); the client area
// shrinks by a menu bar line while it is non-zero.
HMENU WindowMenu(HWND hwnd);
void SetWindowMenu(HWND hwnd, HMENU menu);

// Per-window data of the platform's own classes (dialogs, controls), destroyed with the
// window after WM_NCDESTROY.
struct WindowExtra {
    virtual ~WindowExtra() = default;
};
void SetWindowExtra(HWND hwnd, std::unique_ptr<WindowExtra> extra);
WindowExtra* GetWindowExtra(HWND hwnd);

// Replaces a window's procedure (subclassing; GWL_WNDPROC cannot hold a pointer here).
WNDPROCFN SetWindowProc(HWND hwnd, WNDPROCFN proc);
WNDPROCFN GetWindowProc(HWND hwnd);

// Registers the system's own classes (BUTTON, EDIT, LISTBOX ...) and installs the hooks
// below. The first CreateWindow calls it once; the controls define it.
void RegisterSystemClasses();

// DefWindowProc hands the system menu (WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU) to
// this handler when one is installed; it returns TRUE when it took it. SC_MOVE it runs
// itself: a drag from HTCAPTION, or a move by the arrow keys (Enter keeps it, Esc puts
// it back) when the menu's Move sends it.
using SystemMenuHandler = BOOL (*)(HWND hwnd, WPARAM wParam, LPARAM lParam);
void SetSystemMenuHandler(SystemMenuHandler handler);

// Cursors and icons: the resource name behind a program's handle ("" for the system's
// own), or the IDC_/IDI_ number of a system one (0 for the program's).
std::string CursorResourceName(HCURSOR cursor);
WORD SystemCursorId(HCURSOR cursor);
std::string IconResourceName(HICON icon);
WORD SystemIconId(HICON icon);

// Every MessageBeep since the start, by its type.
const std::vector<UINT>& Beeps();

// Files dropped on a window that accepts them (WS_EX_ACCEPTFILES): the HDROP that
// WM_DROPFILES carries (0 when none could be made; the drop is then lost). The shell
// defines it, with the drop point in the window's client coordinates.
HANDLE MakeDropHandle(HWND hwnd, int screenX, int screenY, const std::vector<std::string>& paths);

// A window of another program (a proxy HWND).
bool IsForeignWindow(HWND hwnd);
display::ForeignId ForeignIdOf(HWND hwnd);
HWND ForeignWindowFor(display::ForeignId id);

// What happens once every top-level window has seen WM_ENDSESSION(TRUE): by default the
// process exits with code 0; the test desktop ends its run instead.
void SetSessionEndHandler(void (*handler)());

// When the next timer falls due (none: no timer runs).
std::optional<DWORD> NextTimerDue();
// Tests: SetTimer fails while refused, as when Windows has no timer left.
void RefuseTimers(bool refuse);
// While set, what PostMessage posts counts as posted by another program (a second copy
// of the program run by the test desktop).
void SetActingAsOtherProgram(bool on);

// Frees the clipboard's blocks (the test desktop, when it goes away).
void ReleaseClipboardForTests();

// Reset every user-layer table (the test desktop starts from nothing).
void ResetForTests();

} // namespace win16::user
