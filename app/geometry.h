// The popup's size and place, the timer that keeps it on the screen, and the stack
// dialog's place at the popup. All geometry is in signed 16-bit screen pixels.
#pragma once

#include <windows.h>

// The popup's window size.
extern int16_t PopupWidth;
extern int16_t PopupHeight;

// 0 no timer; 1, 2, 3 running with its first ticks still skipped; 4 checking every tick.
extern int8_t TimerState;
