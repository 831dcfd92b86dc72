// Drive mapping and case-insensitive resolution of DOS paths.
#include "kernel/paths.h"

#include "win16/kernel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win16 {
namespace {

struct Drives {
    bool ready = false;
    std::string c, h, z;
    std::string cwd; // full DOS form
};

Drives& State() {
    static Drives drives;
    return drives;
}

// The pieces of text between separators; a separator at the very end starts no piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(separator, i);
        if (j == std::string_view::npos)
            j = text.size();
        pieces.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return pieces;
}

// Lexical clean-up of an absolute host path: no "." or "..", no doubled or trailing '/'.
std::string CleanHostPath(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::string_view part : Split(path, '/')) {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string out;
    for (auto p : parts) {
        out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

} // namespace

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return CleanHostPath(home);
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return CleanHostPath(pw->pw_dir);
    return "";
}

bool MakeDirectories(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = EEXIST; // as mkdir says of a name that is taken
        return false;
    }
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
        return false;
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

void Compute() {
    Drives& d = State();
    d = Drives{};
    d.ready = true;
    d.h = HomeDirectory();
    d.z.assign(1, '/'); // not = "/": GCC 12 warns falsely (-Wrestrict) at -O2
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        data = CleanHostPath(xdg);
    else if (!d.h.empty())
        data = d.h == "/" ? "/.local/share" : d.h + "/.local/share";
    if (!data.empty()) {
        std::string home = data == "/" ? "/zelvanes" : data + "/zelvanes";
        if (MakeDirectories(home))
            d.c = home;
    }
    d.cwd = "C:\\";
}

Drives& Ready() {
    if (!State().ready)
        Compute();
    return State();
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool ValidComponentChar(unsigned char c) {
    return c >= 0x20 && !std::strchr("<>:\"|?*\\/", c);
}

bool ValidComponent(std::string_view part) {
    if (part.empty() || part == "." || part == "..")
        return false;
    for (unsigned char c : part)
        if (!ValidComponentChar(c))
            return false;
    return true;
}

// Splits the part of a full DOS path behind "X:\".
std::vector<std::string> Components(std::string_view full) {
    std::vector<std::string> parts;
    for (std::string_view part : Split(full.substr(3), '\\'))
        parts.emplace_back(part);
    return parts;
}

// The entry of `dir` that matches `name`: the exact name when it exists, else the first
// case-insensitive match in byte order; empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    std::string exact = (dir == "/" ? "" : dir) + "/" + name;
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    std::string best;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string_view entry = e->d_name;
            if (SameNameIgnoringCase(entry, name) && (best.empty() || entry < best))
                best = entry;
        }
        closedir(d);
    }
    return best;
}

} // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    bool ascii = true;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] | b[i]) & 0x80)
            ascii = false;
        else if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    if (ascii)
        return true;
    if (a.size() > 0xFFFF)
        return a == b;
    // The case mappings keep every character's length, so the folded forms line up.
    std::string fa(a), fb(b);
    AnsiUpperBuff(fa.data(), UINT(fa.size()));
    AnsiUpperBuff(fb.data(), UINT(fb.size()));
    return fa == fb;
}

std::string DriveRoot(char letter) {
    Drives& d = Ready();
    switch (UpperAscii(letter)) {
    case 'C':
        return d.c;
    case 'H':
        return d.h;
    case 'Z':
        return d.z;
    default:
        return "";
    }
}

bool IsBareFileName(std::string_view path) {
    return !path.empty() && path.find_first_of("\\/:") == std::string_view::npos;
}

std::optional<std::string> FullDosPath(std::string_view path) {
    if (path.empty() || path.size() > 4 * kMaxDosPath)
        return std::nullopt;
    std::string p(path);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    Drives& d = Ready();
    char drive = d.cwd[0];
    std::string_view rest = p;
    if (p.size() >= 2 && p[1] == ':') {
        drive = UpperAscii(p[0]);
        rest = std::string_view(p).substr(2);
    }
    if (DriveRoot(drive).empty())
        return std::nullopt;

    std::vector<std::string> parts;
    if (rest.empty() || rest[0] != '\\') {
        if (drive == d.cwd[0])
            parts = Components(d.cwd);
    } else {
        rest.remove_prefix(1);
    }
    for (std::string_view part : Split(rest, '\\')) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!ValidComponent(part)) {
            return std::nullopt;
        } else {
            parts.emplace_back(part);
        }
    }
    std::string full{drive, ':', '\\'};
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            full += '\\';
        full += parts[k];
    }
    if (full.size() > kMaxDosPath)
        return std::nullopt;
    return full;
}

std::optional<ResolvedPath> ResolveDosPath(std::string_view path) {
    auto full = FullDosPath(path);
    if (!full)
        return std::nullopt;
    ResolvedPath out;
    out.host = DriveRoot((*full)[0]);
    out.dos = full->substr(0, 3);
    out.exists = true;
    bool first = true;
    for (const std::string& part : Components(*full)) {
        std::string name = part;
        if (out.exists) {
            std::string found = FindEntry(out.host, part);
            if (found.empty())
                out.exists = false;
            else
                name = found;
        }
        if (out.host != "/")
            out.host += '/';
        out.host += name;
        if (!first)
            out.dos += '\\';
        out.dos += name;
        first = false;
    }
    if (out.exists) {
        struct stat st;
        out.exists = stat(out.host.c_str(), &st) == 0 || lstat(out.host.c_str(), &st) == 0;
    }
    return out;
}

std::optional<std::string> DosToHostPath(std::string_view path) {
    auto r = ResolveDosPath(path);
    if (!r)
        return std::nullopt;
    return r->host;
}

std::optional<std::string> HostToDosPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath[0] != '/')
        return std::nullopt;
    std::string clean = CleanHostPath(hostPath);
    Drives& d = Ready();
    auto under = [&](const std::string& root) {
        if (root.empty())
            return false;
        if (root == "/")
            return true;
        return clean == root ||
               (clean.size() > root.size() && clean.compare(0, root.size(), root) == 0 &&
                clean[root.size()] == '/');
    };
    char drive;
    std::string root;
    if (under(d.c)) {
        drive = 'C';
        root = d.c;
    } else if (under(d.h)) {
        drive = 'H';
        root = d.h;
    } else {
        drive = 'Z';
        root = "/";
    }
    std::string rest =
        root == "/" ? clean.substr(1) : clean.substr(std::min(clean.size(), root.size() + 1));
    std::string out{drive, ':', '\\'};
    bool first = true;
    for (std::string_view part : Split(rest, '/')) {
        if (!ValidComponent(part))
            return std::nullopt;
        if (!first)
            out += '\\';
        out += part;
        first = false;
    }
    return out;
}

std::string DosCurrentDirectory() {
    return Ready().cwd;
}

bool SetDosCurrentDirectory(std::string_view path) {
    auto r = ResolveDosPath(path);
    if (!r || !r->exists)
        return false;
    struct stat st;
    if (stat(r->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    Ready().cwd = r->dos;
    return true;
}

void ResetDrives() {
    Compute();
}

} // namespace win16

UINT GetStateDirectory(LPCSTR name, LPSTR buffer, UINT size) {
    using namespace win16;
    if (!name || !*name || !buffer || std::strpbrk(name, "/\\:"))
        return 0;
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        state = CleanHostPath(xdg);
    else if (std::string home = HomeDirectory(); !home.empty())
        state = home == "/" ? "/.local/state" : home + "/.local/state";
    else
        return 0;
    std::string dir = (state == "/" ? "" : state) + "/" + name;
    if (!MakeDirectories(dir))
        return 0;
    auto dos = HostToDosPath(dir);
    if (!dos)
        return 0;
    if (dos->back() != '\\')
        *dos += '\\';
    if (dos->size() >= size)
        return 0;
    std::memcpy(buffer, dos->c_str(), dos->size() + 1);
    return UINT(dos->size());
}
