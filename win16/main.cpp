// The program's start-up code: reads its own options, opens the display (Wayland when the
// compositor offers what the driver needs, else X11; with the launch that started it, for
// the startup notification), calls the program's entry as Windows' start-up code would,
// and returns its exit code.
#include <windows.h>

#include "display/driver.h"
#include "display/wayland/wayland.h"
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

// The driver asked for, or the one the desktop offers; null after telling why on stderr.
std::unique_ptr<win16::display::Driver> OpenDisplay(win16::startup::DisplayChoice choice,
                                                    const std::string& launchId) {
    using win16::startup::DisplayChoice;
    std::string error;
    if (choice != DisplayChoice::X11) {
        if (auto driver = win16::display::wayland::Open(&error, launchId))
            return driver;
        if (choice == DisplayChoice::Wayland) {
            std::fprintf(stderr, "zelbrim: --display=wayland: %s\n", error.c_str());
            return nullptr;
        }
    }
    std::string x11Error;
    if (auto driver = win16::display::x11::Open(&x11Error, launchId))
        return driver;
    if (x11Error.empty())
        x11Error = "cannot open the display";
    if (choice == DisplayChoice::X11)
        std::fprintf(stderr, "zelbrim: --display=x11: %s\n", x11Error.c_str());
    else
        std::fprintf(stderr, "zelbrim: %s\n", x11Error.c_str());
    return nullptr;
}
} // namespace

int main(int argc, char** argv) {
    win16::startup::Outcome options = win16::startup::ReadCommandLine(argc, argv);
    if (!options.run)
        return options.exitCode;
    // Every argument is the start-up's own, so the entry's command line is empty.
    char commandLine[] = "";
    std::unique_ptr<win16::display::Driver> driver =
        OpenDisplay(options.display, win16::startup::TakeLaunchId());
    if (!driver)
        return 1;
    win16::display::Install(driver.get());
    HINSTANCE previous = driver->AnotherInstance() ? kPreviousInstance : 0;
    int code = WinMain(win16::kProgramInstance, previous, commandLine, SW_SHOWNORMAL);
    win16::display::Install(nullptr);
    return code;
}
