// The Wayland display driver: Zelbrim as a native client of a compositor that offers the
// layer shell and data control (wlroots-based ones, KDE's).
#pragma once

#include "display/driver.h"

#include <memory>
#include <string>

namespace win16::display::wayland {

// Connects to the compositor $WAYLAND_DISPLAY names and reads its globals. Returns null
// when WAYLAND_DISPLAY is unset, the compositor is unreachable, or it lacks the layer shell
// or data control; `error` (when given) then says why, in a form fit for standard error.
// Nothing is set up before the globals are known to suffice, so a null result is cheap and
// is itself the check of whether this driver can run here.
std::unique_ptr<Driver> Open(std::string* error = nullptr, const std::string& launchId = {});

} // namespace win16::display::wayland
