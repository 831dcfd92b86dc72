// The Linux start-up's own options, read before the program's entry runs (the program
// itself takes no command line): -h or --help, --version and --autostart on|off.
#pragma once

#include <string>

namespace win16::startup {

// What the command line asks for: start the program, or end at once with `exitCode`.
struct Outcome {
    bool run = true;
    int exitCode = 0;
};

// Carries out an option (printing to stdout, errors to stderr); touches no display.
Outcome ReadCommandLine(int argc, char** argv);

// The id of the launch that started this copy, for the startup notification: the
// launcher's DESKTOP_STARTUP_ID, else the XDG_ACTIVATION_TOKEN of a Wayland launcher (the two
// are one kind of id). Both leave the environment, as the protocols ask, so that nothing
// started from here later takes them for its own.
std::string TakeLaunchId();

} // namespace win16::startup
