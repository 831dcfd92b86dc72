// The program's start-up code: reads its own options, opens the display (with the launch
// that started it, for the startup notification), calls the program's entry as Windows'
// start-up code would, and returns its exit code.
#include <windows.h>

#include "display/driver.h"
#include "display/x11/x11.h"
#include "kernel/modules.h"
#include "startup_options.h"

#include <cstdio>
#include <memory>
#include <string>

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {
// What the entry gets as hPrevInstance when another copy runs: any non-zero handle.
constexpr HINSTANCE kPreviousInstance = win16::kProgramInstance + 0x10;
} // namespace

int main(int argc, char** argv) {
    win16::startup::Outcome options = win16::startup::ReadCommandLine(argc, argv);
    if (!options.run)
        return options.exitCode;
    // Every argument is the start-up's own, so the entry's command line is empty.
    char commandLine[] = "";
    std::string error;
    std::unique_ptr<win16::display::Driver> driver =
        win16::display::x11::Open(&error, win16::startup::TakeLaunchId());
    if (!driver) {
        std::fprintf(stderr, "zelbrim: %s\n",
                     error.empty() ? "cannot open the display" : error.c_str());
        return 1;
    }
    win16::display::Install(driver.get());
    HINSTANCE previous = driver->AnotherInstance() ? kPreviousInstance : 0;
    int code = WinMain(win16::kProgramInstance, previous, commandLine, SW_SHOWNORMAL);
    win16::display::Install(nullptr);
    return code;
}
