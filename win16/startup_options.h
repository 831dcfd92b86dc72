// The Linux start-up's own options, read before the program's entry runs (the program
// itself takes no command line): --help, --version and --autostart on|off.
#pragma once

namespace win16::startup {

// What the command line asks for: start the program, or end at once with `exitCode`.
struct Outcome {
    bool run = true;
    int exitCode = 0;
};

// Carries out an option (printing to stdout, errors to stderr); touches no display.
Outcome ReadCommandLine(int argc, char** argv);

} // namespace win16::startup
