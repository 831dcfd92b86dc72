// How the program's screen coordinates meet the compositor's. The program lays out in
// device pixels (the DPI is 96 times the output's scale, 144 at 1.5), so a screen pixel is
// a buffer pixel; the compositor places surfaces in logical pixels, a screen coordinate
// divided by the scale. Scales are counted in 120ths, as fractional scaling counts them.
#pragma once

#include "display/driver.h"

namespace win16::display::wayland {

constexpr int kScaleUnit = 120; // a scale of 1

struct LogicalPlace {
    int left = 0, top = 0;                 // the layer surface's margins, logical pixels
    int width = 1, height = 1;             // its size, logical pixels, never 0
    int bufferWidth = 1, bufferHeight = 1; // the device pixels that size covers
};

// The scale of an output `deviceWidth` pixels across that is `logicalWidth` logical pixels
// across, to the nearest 120th; `whole` (the output's whole-number scale) when the logical
// width is not known.
int ScaleOf(int deviceWidth, int logicalWidth, int whole);

// The DPI the program lays out at on an output of the scale.
int DpiAt(int scale);

// A rectangle of screen pixels on an output of the scale: the place rounds down to a
// logical pixel, the size up, so the buffer holds every pixel of the window.
LogicalPlace ToLogical(ScreenRect r, int scale);

// A point `local` logical pixels into a surface whose top-left corner is at screen pixel
// `origin`, in screen pixels.
int ToScreen(int origin, double local, int scale);

} // namespace win16::display::wayland
