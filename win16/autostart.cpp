// The autostart entry follows the XDG autostart and desktop entry formats.
#include "autostart.h"

#include "kernel/files.h"
#include "kernel/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace win16::startup {

namespace {

// The running program, so that the entry starts this build wherever it lies.
std::string ProgramPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n))
                                                        : "";
}

// The path as the entry's Exec key: quoted when it holds a character the format reserves,
// with field codes and the string value's backslashes escaped. False for control
// characters, which an entry cannot carry.
bool ExecValue(const std::string& path, std::string& out) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = path.find_first_of(kReserved) != std::string::npos;
    std::string arg;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            arg += '\\';
        arg += c;
    }
    if (quote)
        arg = '"' + arg + '"';
    out.clear();
    for (char c : arg) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return true;
}

} // namespace

std::string AutostartPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directories say.
    std::string base = config && config[0] == '/' ? config : "";
    if (base.empty()) {
        std::string home = HomeDirectory();
        if (home.empty())
            return "";
        base = home + "/.config";
    }
    return base + "/autostart/zelbrim.desktop";
}

int SetAutostart(bool on) {
    std::string path = AutostartPath();
    if (path.empty()) {
        std::fprintf(stderr, "zelbrim: no home directory to keep the autostart entry in\n");
        return 1;
    }
    if (!on) {
        if (unlink(path.c_str()) == 0) {
            std::printf("Zelbrim will no longer start at login: removed %s\n", path.c_str());
            return 0;
        }
        if (errno == ENOENT) {
            std::printf("Zelbrim was not set to start at login: %s does not exist\n", path.c_str());
            return 0;
        }
        std::fprintf(stderr, "zelbrim: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::string exec;
    if (!ExecValue(ProgramPath(), exec) || exec.empty()) {
        std::fprintf(stderr, "zelbrim: cannot name this program's path in an autostart entry\n");
        return 1;
    }
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Zelbrim\n"
                        "GenericName=Clipboard stack\n"
                        "Comment=Keep every text you copy on a stack\n"
                        "Exec=" +
                        exec +
                        "\n"
                        "Icon=zelbrim\n"
                        "Terminal=false\n"
                        "StartupNotify=false\n";
    std::string dir = path.substr(0, path.rfind('/'));
    if (!MakeDirectories(dir) || !ReplaceFileContents(path, entry, 0644)) {
        std::fprintf(stderr, "zelbrim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("Zelbrim will start at login: wrote %s\n", path.c_str());
    return 0;
}

} // namespace win16::startup
