// A dropped text/uri-list to the native paths of the files it names.
#include "display/bridge.h"

#include <cctype>
#include <strings.h>

namespace win16::display {

namespace {

constexpr size_t kMaxPath = 4096;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The path of one file URI, or empty when the entry is not a usable local file. The path
// is taken whole, percent-decoded once: a "?" or "#" that a source left unencoded is part
// of the file's name, as a file URI has no use for a query or a fragment.
std::string FileUriPath(std::string_view uri, std::string_view hostname) {
    if (uri.size() < 5 || strncasecmp(uri.data(), "file:", 5) != 0) {
        return {};
    }
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return {};
        }
        std::string_view host = rest.substr(0, slash);
        auto same = [](std::string_view a, std::string_view b) {
            return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
        };
        if (!host.empty() && !same(host, "localhost") && !same(host, hostname)) {
            return {}; // a file of another machine
        }
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') {
        return {};
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size()) {
                return {};
            }
            int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) {
                return {};
            }
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Encoded or not, a line break is no part of a name we hand on: it would split the
        // CR LF list of names, and start a command in a terminal; a NUL would cut the name.
        if (c == '\0' || c == '\r' || c == '\n') {
            return {};
        }
        path += c;
        if (path.size() > kMaxPath) {
            return {};
        }
    }
    return path;
}

} // namespace

std::vector<std::string> UriListToPaths(std::string_view list, std::string_view hostname) {
    std::vector<std::string> paths;
    size_t pos = 0;
    while (pos < list.size() && paths.size() < kDropMaxFiles) {
        size_t end = list.find('\n', pos);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view line = list.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string p = FileUriPath(line, hostname);
        if (!p.empty()) {
            paths.push_back(std::move(p));
        }
    }
    return paths;
}

} // namespace win16::display
