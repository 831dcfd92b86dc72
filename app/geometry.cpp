#include "app/geometry.h"
#include "app/paint.h"
#include "app/popup.h"
#include "desktop/focus.h"
#include "dialogs/dialog_state.h"
#include "store/settings.h"

int16_t PopupWidth = 0;
int16_t PopupHeight = 0;
int8_t TimerState = 0;
RECT PopupRect = {0, 0, 0, 0};
RECT DialogRect = {0, 0, 0, 0};

#define MARKER_TEENY 419 // "t" in "D", "T" in the compact template
#define MARKER_SMALL 407 // "s"
#define MARKER_BIG 408   // "b"

void FollowPopupScreen() {
    RECT m;
    GetMonitorRect(Popup, &m);
    ScreenLeft = m.left;
    ScreenTop = m.top;
    ScreenWidth = int16_t(m.right - m.left);
    ScreenHeight = int16_t(m.bottom - m.top);
}

void MeasurePopup(int how) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    BOOL information = dc != 0;
    if (!dc) {
        if (!Popup)
            return;
        dc = GetDC(Popup);
        if (!dc)
            return;
    }
    if (Settings.fontHeight == 0)
        Settings.fontHeight = int16_t(MulDiv(-8, GetDeviceCaps(dc, LOGPIXELSY), 72));

    LOGFONT lf;
    PopupLogFont(&lf);
    TEXTMETRIC tm{};
    HFONT font = CreateFontIndirect(&lf);
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        DeleteObject(font);
    } else {
        GetTextMetrics(dc, &tm);
    }
    if (tm.tmAveCharWidth == 0) {
        GetTextMetrics(dc, &tm);
        Settings.fontWidth = tm.tmAveCharWidth;
    }
    if (information)
        DeleteDC(dc);
    else
        ReleaseDC(Popup, dc);

    if (how != MEASURE_BEFORE_POPUP)
        GetWindowRect(Popup, &PopupRect);
    FollowPopupScreen();

    PopupMetrics m{tm.tmHeight, tm.tmInternalLeading, tm.tmAveCharWidth,
                   int16_t(GetSystemMetrics(SM_CXDLGFRAME)),
                   int16_t(GetSystemMetrics(SM_CYDLGFRAME))};
    BOOL fromPerMille = how == MEASURE_PER_MILLE || how == MEASURE_BEFORE_POPUP;
    PopupPlace p = ComputePopupPlace(m, ScreenWidth, ScreenHeight, fromPerMille, Settings.popupX,
                                     Settings.popupY, int16_t(PopupRect.left - ScreenLeft),
                                     int16_t(PopupRect.top - ScreenTop), Settings.PixelUpDown[1],
                                     &Settings.PixelUpDown[2]);
    PopupWidth = p.width;
    PopupHeight = p.height;
    PopupRect.left = int16_t(ScreenLeft + p.left);
    PopupRect.top = int16_t(ScreenTop + p.top);
}

namespace {
BOOL WhollyOffScreen(const RECT& r) {
    return r.bottom < ScreenTop || r.top > ScreenTop + ScreenHeight || r.right < ScreenLeft ||
           r.left > ScreenLeft + ScreenWidth;
}

void ShowKeepingActivation(HWND w, int otherwise) {
    ShowWindow(w, GetActiveWindow() == w ? SW_SHOW : otherwise);
}

// Top-left at the popup's place, own size, no z-order change.
void MoveToPopupCorner(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    UINT flags = SWP_NOZORDER;
    if (GetActiveWindow() != w)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(w, 0, PopupRect.left, PopupRect.top, r.right - r.left, r.bottom - r.top, flags);
}
} // namespace

void KeepPopupOnScreen() {
    FollowPopupScreen();
    RECT r;
    GetWindowRect(Popup, &r);
    LONG style = GetWindowLong(Popup, GWL_STYLE);
    if ((style & WS_VISIBLE) && !WhollyOffScreen(r))
        return;
    ShowKeepingActivation(Popup, SW_SHOWNOACTIVATE);
    MeasurePopup(MEASURE_PER_MILLE);
    MoveWindow(Popup, PopupRect.left, PopupRect.top, PopupWidth, PopupHeight, TRUE);

    HWND last = GetLastActivePopup(Popup);
    if (last == Popup || IsWindowVisible(last))
        return;
    ShowKeepingActivation(last, SW_SHOWNOACTIVATE);
    MoveToPopupCorner(last);

    HWND parent = GetParent(last);
    if (parent == Popup || !parent || IsWindowVisible(parent))
        return;
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    MoveToPopupCorner(parent);
}

void PopupTimerTick() {
    if (TimerState >= 1 && TimerState <= 3) {
        ++TimerState;
        return;
    }
    KeepPopupOnScreen();
    if (IsWindows30 && Settings.keepOnTop && !FindCompanion()) {
        HWND last = GetLastActivePopup(Popup);
        if (last != GetActiveWindow())
            SetWindowPos(last, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

void PopupMoved() {
    // Off the monitor nearest to it is off every monitor.
    FollowPopupScreen();
    RECT r;
    GetWindowRect(Popup, &r);
    if (WhollyOffScreen(r))
        MoveWindow(Popup, PopupRect.left, PopupRect.top, PopupWidth, PopupHeight, TRUE);
    HWND last = GetLastActivePopup(Popup);
    if (last && last != Popup) {
        RECT d;
        GetWindowRect(last, &d);
        MoveWindow(last, DialogRect.left, DialogRect.top, d.right - d.left, d.bottom - d.top, TRUE);
    }
    GetWindowRect(Popup, &PopupRect);
}

void KeepPopupOnWorkspaces() {
    // A workspace switch then never hides it: on desktops of several workspaces the timer
    // alone cannot bring it back, as the window manager keeps it on its own workspace.
    SetWindowOnEveryDesktop(Popup, Settings.avoidVirtualDesktops);
}

void ShowPopupSteps() {
    MeasurePopup(MEASURE_PRESENT);
    HWND place;
    if (IsWindows30)
        place = HWND_TOP;
    else
        place = Settings.keepOnTop ? HWND_TOPMOST : HWND_BOTTOM;
    UINT flags = SWP_SHOWWINDOW;
    if (GetFocus() != Popup)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(Popup, place, PopupRect.left, PopupRect.top, PopupWidth, PopupHeight, flags);
    KeepPopupOnWorkspaces();
    InvalidateRect(Popup, nullptr, TRUE);
    UpdateWindow(Popup);
    NotifyCompanionKeepOnTop();
}

void ReloadSettingsWindowSteps() {
    MeasurePopup(MEASURE_RELOAD);
    MoveWindow(Popup, PopupRect.left, PopupRect.top, PopupWidth, PopupHeight, TRUE);
    InvalidateRect(Popup, nullptr, TRUE);
    UpdateWindow(Popup);
    ShowPopupSteps();
}

static BOOL PopupTimerWanted() {
    return Settings.avoidVirtualDesktops || (IsWindows30 && Settings.keepOnTop);
}

void UpdateTimer() {
    BOOL running = TimerState > 0;
    if (PopupTimerWanted() == running)
        return;
    if (TimerState == 0) {
        TimerState = SetTimer(Popup, POPUP_TIMER_ID, POPUP_TIMER_PERIOD, nullptr) ? 1 : 0;
    } else {
        KillTimer(Popup, POPUP_TIMER_ID);
        TimerState = 0;
    }
}

namespace {
RECT ChildRect(HWND dialog, int id) {
    RECT r{0, 0, 0, 0};
    HWND control = GetDlgItem(dialog, id);
    if (control)
        GetWindowRect(control, &r);
    return r;
}

void MoveDialogAtPopup(HWND dialog, int16_t width, int16_t height, BOOL repaint) {
    FollowPopupScreen();
    int16_t left, top;
    DialogCornerAtPopup(ScreenWidth, ScreenHeight, int16_t(PopupRect.left - ScreenLeft),
                        int16_t(PopupRect.top - ScreenTop), width, height, &left, &top);
    left = int16_t(ScreenLeft + left);
    top = int16_t(ScreenTop + top);
    MoveWindow(dialog, left, top, width, height, repaint);
    DialogRect.left = left;
    DialogRect.top = top;
}
} // namespace

void PlaceDialog(HWND dialog) {
    RECT window;
    GetWindowRect(dialog, &window);
    int16_t width = int16_t(window.right - window.left);
    int16_t height = int16_t(window.bottom - window.top);
    if (ViewMode != 0) {
        RECT big = ChildRect(dialog, MARKER_BIG);
        RECT own = ChildRect(dialog, ViewMode == 1 ? MARKER_TEENY : MARKER_SMALL);
        width = int16_t(ViewMode <= 2 ? own.right - own.left : big.right - big.left);
        height = int16_t((ViewMode >= 10 ? big.top : own.top) - window.top);
    }
    MoveDialogAtPopup(dialog, width, height, FALSE);
    DialogRect.right = DialogRect.left + width;
    DialogRect.bottom = DialogRect.top + height;
    SetDialogCaption(FALSE);
}

void FitCompactDialog(HWND dialog, BOOL expand) {
    if (ViewMode != 0)
        return;
    RECT window;
    GetWindowRect(dialog, &window);
    RECT marker = ChildRect(dialog, expand ? MARKER_BIG : MARKER_TEENY);
    int16_t width = int16_t(marker.right - marker.left);
    int16_t height = int16_t(marker.bottom - window.top);
    MoveDialogAtPopup(dialog, width, height, IsWindowVisible(dialog));
    if (!expand)
        SetDialogCaption(FALSE);
}
