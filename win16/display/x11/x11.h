// The X11 display driver: Zelbrim on the user's real desktop and clipboard.
#pragma once

#include "display/driver.h"

#include <memory>
#include <string>

namespace win16::display::x11 {

// Connects to $DISPLAY. Returns null when no display is reachable; `error` (when given)
// then says why, in a form fit for standard error. `launchId` is the startup-notification
// id the launcher gave this copy, empty for none.
std::unique_ptr<Driver> Open(std::string* error = nullptr, const std::string& launchId = {});

} // namespace win16::display::x11
