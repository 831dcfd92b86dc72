// Starting at login: the XDG autostart entry that makes the desktop start Zelbrim.
#pragma once

#include <string>

namespace win16::startup {

// ${XDG_CONFIG_HOME:-~/.config}/autostart/zelbrim.desktop; empty when there is no home.
std::string AutostartPath();

// Writes (atomically) or removes the entry and says what it did; returns the exit code.
int SetAutostart(bool on);

} // namespace win16::startup
