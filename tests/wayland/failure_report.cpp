// A failing Wayland test says what the desktop looked like when it failed: sway's windows
// with their places and focus and its outputs (KWin shows none), the program's standard
// error, and a screenshot saved for a person to look at.
#include "wayland/wayland_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using wltest::Shell;

// One line a node of sway's tree (swaymsg prints JSON, one member a line): its type, name,
// place and whether it has the focus.
const std::string kTreeSummary = R"awk(
  { gsub(/,$/, "") }
  /^ *"type":/ { type = $2 }
  /^ *"focused":/ { focused = $2 }
  /^ *"rect": \{/ { inrect = 1; n = 0 }
  inrect && /"(x|y|width|height)":/ { v[n++] = $2 }
  inrect && /^ *\}/ { inrect = 0; rect = v[2] "x" v[3] " at " v[0] "," v[1] }
  /^ *"name":/ {
    sub(/^ *"name": /, "")
    print "    " type " " $0 " " rect (focused == "true" ? " focused" : "")
  })awk";

std::string DesktopReport(const std::string& test) {
    std::string out;
    // KWin offers no tree of its windows to a client.
    if (!wltest::OnKwin()) {
        out += "  sway's tree:\n" + Shell("swaymsg -t get_tree 2>&1 | awk '" + kTreeSummary + "'");
        out += "  outputs:\n" + Shell("swaymsg -p -t get_outputs 2>&1 | sed 's/^/    /'");
    }
    for (const std::string& f : wltest::FilesToReport())
        out += "  " + f + ":\n" + Shell("sed 's/^/    /' '" + f + "' 2>&1");
    out += "  screenshot: " + wltest::SaveScreenshot("failed_" + test) + "\n";
    return out;
}

class DesktopOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        reported_ = false;
        test_ = std::string(info.test_suite_name()) + "." + info.name();
    }
    // At the first failure of a test, while the desktop is as the assertion saw it.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || reported_ || wltest::TestCompositor() == wltest::Compositor::None)
            return;
        reported_ = true;
        std::printf("The desktop at the failure (%s:%d):\n%s",
                    result.file_name() ? result.file_name() : "?", result.line_number(),
                    DesktopReport(test_).c_str());
        std::fflush(stdout);
    }
    bool reported_ = false;
    std::string test_;
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DesktopOnFailure);
    return true;
}();

} // namespace
