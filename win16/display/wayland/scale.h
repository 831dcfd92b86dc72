// How the program's screen coordinates meet the compositor's. The program lays out in
// device pixels (the DPI is 96 times the output's integer scale), so a screen pixel is a
// buffer pixel; the compositor places surfaces in logical pixels, a screen coordinate
// divided by the scale.
#pragma once

#include "display/driver.h"

namespace win16::display::wayland {

struct LogicalPlace {
    int left = 0, top = 0;                 // the layer surface's margins, logical pixels
    int width = 1, height = 1;             // its size, logical pixels, never 0
    int bufferWidth = 1, bufferHeight = 1; // a whole number of logical pixels, in pixels
};

// A rectangle of screen pixels on an output of the scale: the place rounds down to a
// logical pixel, the size up, so the buffer holds every pixel of the window.
LogicalPlace ToLogical(ScreenRect r, int scale);

// A point `local` logical pixels into a surface whose top-left corner is at screen pixel
// `origin`, in screen pixels.
int ToScreen(int origin, double local, int scale);

} // namespace win16::display::wayland
