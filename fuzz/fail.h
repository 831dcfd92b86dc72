// How a fuzz target reports an input that broke what it checks: the program's name and what
// broke on stderr, then an abort, which libFuzzer and the replay both take as the failure.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "%s: %s%s%s\n", program_invocation_short_name, what,
                 detail.empty() ? "" : " ", detail.c_str());
    std::abort();
}

} // namespace fuzz
