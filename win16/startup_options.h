// The Linux start-up's own options, read before the program's entry runs (the program
// itself takes no command line): -h or --help, --version, --autostart on|off and
// --display=wayland|x11.
#pragma once

#include <string>

namespace win16::startup {

// Which display driver to start: the one the desktop offers, or the one asked for.
enum class DisplayChoice { Auto, Wayland, X11 };

// What the command line asks for: start the program (on `display`), or end at once with
// `exitCode`.
struct Outcome {
    bool run = true;
    int exitCode = 0;
    DisplayChoice display = DisplayChoice::Auto;
};

// Carries out an option (printing to stdout, errors to stderr); touches no display.
Outcome ReadCommandLine(int argc, char** argv);

// The id of the launch that started this copy, for the startup notification: the
// launcher's DESKTOP_STARTUP_ID, else the XDG_ACTIVATION_TOKEN of a Wayland launcher (the two
// are one kind of id). Both leave the environment, as the protocols ask, so that nothing
// started from here later takes them for its own.
std::string TakeLaunchId();

} // namespace win16::startup
