// Screenshots: a surface, a window or the whole screen to a PNG file (tests, the test
// desktop).
#pragma once

#include "gdi/surface.h"
#include "win16/types.h"

#include <string>

namespace win16 {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
bool SavePng(const Surface& surface, const std::string& path);

} // namespace win16
