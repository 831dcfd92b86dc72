/*
 * Remembers the last outside window to lose the activation and gives it the focus back, unless the
 * companion is found, which is then asked to do it. ReturnFocus checks the remembered handle
 * again, since that window may have closed since. ModalWait stands apart and shares WaitStop with
 * the message handlers.
 */
#include "desktop/focus.h"
#include "app/popup.h"
#include "store/settings.h"

HWND TaskManagerCompanion = 0;
HWND FocusReturnWindow = 0;
BYTE WaitRunning = 0;
BYTE WaitStop = 1;

namespace {
// Climbs the owner chain from hwnd itself, so a box owned by a dialog of the popup counts too.
BOOL IsProgramWindow(HWND hwnd) {
    for (HWND w = hwnd; w; w = GetWindow(w, GW_OWNER))
        if (w == Popup)
            return TRUE;
    return FALSE;
}
} // namespace

void NoteFocusReturnWindow(HWND deactivated) {
    if (deactivated && IsWindow(deactivated) && !IsProgramWindow(deactivated))
        FocusReturnWindow = deactivated;
}

BOOL FindCompanion() {
    TaskManagerCompanion = FindWindow(COMPANION_CLASS, nullptr);
    return TaskManagerCompanion != 0;
}

void ReturnFocus() {
    if (FindCompanion()) {
        PostMessage(TaskManagerCompanion, WM_COMMAND, COMPANION_RETURN_FOCUS, COMPANION_MARKER);
        return;
    }
    if (FocusReturnWindow && IsWindow(FocusReturnWindow) &&
        (GetWindowLong(FocusReturnWindow, GWL_STYLE) & WS_VISIBLE) &&
        IsWindowEnabled(FocusReturnWindow)) {
        SwitchToThisWindow(FocusReturnWindow, FALSE);
        return;
    }
    FocusReturnWindow = 0;
}

void ModalWait(DWORD duration) {
    WaitRunning = 1;
    WaitStop = 0;
    DWORD deadline = GetTickCount() + duration;
    DWORD budget = duration + 10;
    while (!WaitStop) {
        MSG msg;
        while (!WaitStop && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // Past the deadline the message is still dispatched, because PM_REMOVE has already
            // taken it off the queue.
            if (GetTickCount() > deadline)
                WaitStop = 1;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (WaitStop)
            break;
        // Bounds the passes whatever the clock says: a duration of 100 starts at 110, and the
        // 106th pass leaves 4 and ends the wait.
        if (--budget < 5)
            break;
        if (GetTickCount() > deadline) {
            if (--budget < 5)
                WaitStop = 1;
        }
    }
    WaitRunning = 0;
    WaitStop = 1;
}

void NotifyCompanionKeepOnTop() {
    if (IsWindows30 && FindCompanion())
        PostMessage(TaskManagerCompanion, WM_COMMAND, COMPANION_KEEP_ON_TOP, Settings.keepOnTop);
}
