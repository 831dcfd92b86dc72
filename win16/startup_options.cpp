#include "startup_options.h"

#include "autostart.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win16::startup {

namespace {

constexpr const char* kUsage =
    "Usage: zelbrim [--help | --version | --autostart on|off | --display=wayland|x11]\n";

constexpr const char* kHelp =
    "Zelbrim keeps every text copied to the clipboard on a stack.\n"
    "\n"
    "Without an option it shows its popup \"  Clip  \" at the top of the screen;\n"
    "double-click the popup, or press Enter on it, to open the stack. Run while\n"
    "Zelbrim is already running, it opens the running copy's stack instead, so a\n"
    "desktop keyboard shortcut bound to 'zelbrim' opens the stack from anywhere.\n"
    "Quit from the popup's system menu (F10 or Alt on the popup, then Close) or with\n"
    "Alt+F4 on it; the stack and the saved list are kept for the next start.\n"
    "\n"
    "Options:\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "  --autostart on    start Zelbrim at every login\n"
    "  --autostart off   no longer start it at login\n"
    "  --display=wayland run as a Wayland program (needs a compositor with the layer\n"
    "                    shell and data control, as sway and KDE offer)\n"
    "  --display=x11     run as an X11 program (through XWayland on a Wayland desktop)\n"
    "\n"
    "Without --display, Zelbrim runs as a Wayland program when WAYLAND_DISPLAY names a\n"
    "compositor that offers both, and on X11 ($DISPLAY) otherwise.\n"
    "The autostart entry is ${XDG_CONFIG_HOME:-~/.config}/autostart/zelbrim.desktop.\n";

Outcome Finish(int code) {
    return {false, code};
}

// arg is a view without a sure NUL at its end, hence the explicit length in the format.
Outcome Refuse(const char* what, std::string_view arg) {
    std::fprintf(stderr, "zelbrim: %s '%.*s'\n", what, static_cast<int>(arg.size()), arg.data());
    std::fputs(kUsage, stderr);
    return Finish(2);
}

} // namespace

Outcome ReadCommandLine(int argc, char** argv) {
    if (argc <= 1)
        return {};
    std::string_view option = argv[1];
    std::string_view value;
    bool hasValue = false;
    int used = 1;
    if (size_t eq = option.find('='); option.starts_with("--") && eq != std::string_view::npos) {
        value = option.substr(eq + 1);
        option = option.substr(0, eq);
        hasValue = true;
    }
    if ((option == "--autostart" || option == "--display") && !hasValue && argc > 2) {
        value = argv[2];
        hasValue = true;
        used = 2;
    }
    if (argc > used + 1)
        return Refuse("unexpected argument", argv[used + 1]);

    if ((option == "--help" || option == "-h") && !hasValue) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return Finish(0);
    }
    if (option == "--version" && !hasValue) {
        std::puts("zelbrim " ZELBRIM_VERSION);
        return Finish(0);
    }
    if (option == "--autostart") {
        if (value == "on" || value == "off")
            return Finish(SetAutostart(value == "on"));
        if (!hasValue)
            return Refuse("missing on or off after", option);
        return Refuse("--autostart takes on or off, not", value);
    }
    if (option == "--display") {
        if (value == "wayland")
            return {true, 0, DisplayChoice::Wayland};
        if (value == "x11")
            return {true, 0, DisplayChoice::X11};
        if (!hasValue)
            return Refuse("missing wayland or x11 after", option);
        return Refuse("--display takes wayland or x11, not", value);
    }
    if (option.starts_with("-"))
        return Refuse("unknown option", argv[1]);
    return Refuse("unexpected argument", argv[1]);
}

std::string TakeLaunchId() {
    std::string id;
    for (const char* name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        if (const char* value = std::getenv(name); value && id.empty()) {
            id = value;
        }
        unsetenv(name);
    }
    return id;
}

} // namespace win16::startup
