// Screenshots: a surface, a window or the whole screen to a PNG file (tests, the test
// desktop).
#pragma once

#include "gdi/surface.h"
#include "win16/types.h"

#include <string>

namespace win16 {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
bool SavePng(const Surface& surface, const std::string& path);
// The same as an 8-bit RGBA PNG, the surface's alpha kept (icons).
bool SavePngWithAlpha(const Surface& surface, const std::string& path);

// The pixels of a top-level window (its surface; for a child, the part of its top-level
// surface it covers), frame included.
bool CaptureWindow(HWND hwnd, Surface& out);
// The whole screen: the desktop colour, then every shown top-level window of ours from
// the bottom of the z-order up.
Surface CaptureScreen();
bool SaveWindowPng(HWND hwnd, const std::string& path);
bool SaveScreenPng(const std::string& path);

} // namespace win16
