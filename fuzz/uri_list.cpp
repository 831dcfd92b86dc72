// The uri-list of a drop: whatever another program offers, the paths taken are absolute,
// free of NULs and line breaks, and bounded, at most the bounded number of them; and the paths
// written back as a uri-list (percent-encoded) read back the same.
#include "display/bridge.h"
#include "fail.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::Fail;

std::string Encode(const std::vector<std::string>& paths) {
    std::string list = "# written back\r\n";
    for (const std::string& p : paths) {
        list += "file://zelhost";
        for (unsigned char c : p) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            list += std::isalnum(c) || c == '/' ? std::string(1, char(c)) : escaped;
        }
        list += "\r\n";
    }
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using win16::display::UriListToPaths;
    std::string_view list(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths = UriListToPaths(list, "zelhost");
    if (paths.size() > win16::display::kDropMaxFiles)
        Fail("more files than the bound");
    for (const std::string& p : paths) {
        if (p.empty() || p[0] != '/')
            Fail("a path that is not absolute");
        if (p.size() > 4096)
            Fail("a path longer than the bound");
        if (p.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
            Fail("a NUL or a line break in a path");
    }
    if (UriListToPaths(Encode(paths), "ZELHOST") != paths)
        Fail("the paths written as a uri-list did not read back the same");
    return 0;
}
