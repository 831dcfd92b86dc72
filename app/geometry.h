// The popup's size and place, the timer that keeps it on the screen, and the stack
// dialog's place at the popup. All geometry is in signed 16-bit screen pixels.
#pragma once

#include <windows.h>

// The popup's window size.
extern int16_t PopupWidth;
extern int16_t PopupHeight;

// 0 no timer; 1, 2, 3 running with its first ticks still skipped; 4 checking every tick.
extern int8_t TimerState;

// ---- The arithmetic, without platform calls -------------------------------------------

// What the measuring reads of the popup font and the frame metrics.
struct PopupMetrics {
    int16_t tmHeight;
    int16_t tmInternalLeading;
    int16_t tmAveCharWidth;
    int16_t cxDlgFrame; // SM_CXDLGFRAME
    int16_t cyDlgFrame; // SM_CYDLGFRAME
};

struct PopupPlace {
    int16_t left, top;
    int16_t width, height;
};

// The popup's left and top edges from its per-mille position, with the first clamps.
void PopupEdgesFromPerMille(int16_t x, int16_t y, int16_t screenW, int16_t screenH,
                            const PopupMetrics& m, int16_t* left, int16_t* top);
// The height adjustment raised to its floor, -((tmHeight - 2 * tmInternalLeading) / 2).
int16_t FloorHeightAdjustment(int16_t adjustment, const PopupMetrics& m);
// The popup's size from the metrics and the width and (floored) height adjustments.
void PopupSize(const PopupMetrics& m, int16_t widthEighths, int16_t heightAdjustment,
               int16_t* width, int16_t* height);
// Keeps at least a quarter of the popup on the screen (three quarters may go above it).
void KeepPartOnScreen(int16_t screenW, int16_t screenH, int16_t width, int16_t height,
                      int16_t* left, int16_t* top);
// The whole computation: the position from the per-mille values when fromPerMille is
// set, else from the given left and top; heightAdjustment is raised to its floor.
PopupPlace ComputePopupPlace(const PopupMetrics& m, int16_t screenW, int16_t screenH,
                             BOOL fromPerMille, int16_t x, int16_t y, int16_t presentLeft,
                             int16_t presentTop, int16_t widthEighths, int16_t* heightAdjustment);
// The stack dialog's top-left corner: on the popup's, shifted only as far as it takes to
// fit on the screen, never more than 5 pixels beyond the left or top edge; on the screen's
// left or top edge when the dialog is wider or taller than the screen.
void DialogCornerAtPopup(int16_t screenW, int16_t screenH, int16_t popupLeft, int16_t popupTop,
                         int16_t width, int16_t height, int16_t* left, int16_t* top);

// ---- The popup's and the dialog's windows --------------------------------------------

// The popup's window rectangle as last read or computed; left and top are where it goes.
extern RECT PopupRect;
// Where the stack dialog was last placed or closed; a placement also sets right and
// bottom from its width and height.
extern RECT DialogRect;

// The screen follows the popup: ScreenLeft, ScreenTop, ScreenWidth and ScreenHeight
// become those of the monitor that holds it (the primary one while there is none). The
// per-mille position and every clamp are relative to that monitor.
void FollowPopupScreen();

#define MEASURE_PRESENT 0      // CMD_SHOW_POPUP
#define MEASURE_PER_MILLE 1    // KeepPopupOnScreen
#define MEASURE_RELOAD 2       // CMD_RELOAD_SETTINGS
#define MEASURE_BEFORE_POPUP 3 // start-up, the popup does not exist yet

void MeasurePopup(int how);
void KeepPopupOnScreen();
void PopupTimerTick();
void PopupMoved();
// The window steps of CMD_SHOW_POPUP and CMD_RELOAD_SETTINGS.
void ShowPopupSteps();
// On every workspace while the avoid-virtual-desktops option is on.
void KeepPopupOnWorkspaces();
void ReloadSettingsWindowSteps();
// Starts or stops timer 1 as the options now ask; TimerState 1 when a start is granted.
void UpdateTimer();
// The stack dialog right after it is filled: sized by ViewMode, placed at the popup.
void PlaceDialog(HWND dialog);
// Compact view only: expanded (flag set) or collapsed size, placed at the popup.
void FitCompactDialog(HWND dialog, BOOL expand);
