// The real zelbrim on the headless sway or KWin that scripts/test provides (named in
// ZELBRIM_TEST_COMPOSITOR): its start in a home of its own, what the screen shows (grim, or
// KWin's screenshots), the clipboard of Wayland programs (wl-copy and wl-paste), a persistent
// keyboard and pointer (zelbrim_input, zelbrim_kwin_input) and a window of another program
// to come from and go back to (zelbrim_focus_window).
#pragma once

#include <gtest/gtest.h>

#include "common/program_process.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace wltest {

using namespace std::chrono_literals;
using programtest::ReadFile;
using programtest::Shell;
using programtest::StackFile;
using programtest::Trim;
using programtest::WaitUntil;
namespace fs = std::filesystem;

enum class Compositor { None, Sway, Kwin };

// The compositor the tests run on: ZELBRIM_TEST_COMPOSITOR=sway|kwin, or sway where only its
// socket is given.
inline Compositor TestCompositor() {
    if (!std::getenv("WAYLAND_DISPLAY"))
        return Compositor::None;
    const char* named = std::getenv("ZELBRIM_TEST_COMPOSITOR");
    std::string name = named ? named : std::getenv("SWAYSOCK") ? "sway" : "";
    return name == "sway" ? Compositor::Sway : name == "kwin" ? Compositor::Kwin : Compositor::None;
}
inline bool OnKwin() {
    return TestCompositor() == Compositor::Kwin;
}

// The colour of the focus window, which the compositor shows over the whole screen: what is not
// this colour is ours (or the pointer).
constexpr uint32_t kFocusWindowColour = 0x336699;

constexpr uint32_t kBlack = 0x000000, kActiveCaption = 0x000080, kButtonFace = 0xC0C0C0;

// A screenshot's pixels, 0xRRGGBB, in the output's pixels (twice the layout's at scale 2).
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFF000000; // no colour of the screen's
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The command that writes the whole screen as a binary PPM, which is quick to read.
inline std::string ScreenshotCommand() {
    return OnKwin() ? "timeout 30 " + std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_kwin_screenshot"
                    : "grim -t ppm -";
}

// The whole screen now.
inline Image Screenshot() {
    Image img;
    FILE* p = popen((ScreenshotCommand() + " 2>/dev/null").c_str(), "r");
    if (!p)
        return img;
    int maxval = 0;
    if (std::fscanf(p, "P6 %d %d %d", &img.width, &img.height, &maxval) == 3 && maxval == 255 &&
        std::fgetc(p) != EOF) {
        std::vector<unsigned char> rgb(static_cast<size_t>(img.width) *
                                       static_cast<size_t>(img.height) * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), p) == rgb.size()) {
            img.pixels.resize(rgb.size() / 3);
            for (size_t i = 0; i < img.pixels.size(); ++i)
                img.pixels[i] =
                    uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        } else {
            img = {};
        }
    } else {
        img = {};
    }
    pclose(p);
    return img;
}

// Saves the screen as a PNG for a person to look at, KWin's beside sway's; its path.
inline std::string SaveScreenshot(const std::string& name) {
    std::string dir = std::string(ZELBRIM_BINARY_DIR) + "/screenshots";
    fs::create_directories(dir);
    std::string path = dir + "/" + name + (OnKwin() ? "_kwin" : "") + ".png";
    if (OnKwin())
        Shell(ScreenshotCommand() + " 2>/dev/null | convert ppm:- 'png:" + path + "' 2>/dev/null");
    else
        Shell("grim '" + path + "' 2>/dev/null");
    return path;
}

// The screen once `holds` is true of it, or the last one seen at the deadline.
inline Image WaitForPixels(const std::function<bool(const Image&)>& holds,
                           std::chrono::milliseconds limit = 20s) {
    Image img;
    WaitUntil([&] { return (img = Screenshot()).width > 0 && holds(img); }, limit);
    return img;
}

inline std::string Hex(uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "%06X", c);
    return s;
}

// What other programs read from the clipboard, byte for byte; empty when nothing is there.
inline std::string Paste() {
    return Shell("timeout 5 wl-paste -n 2>/dev/null");
}

inline std::string PasteBecomes(const std::string& expected) {
    std::string got;
    WaitUntil([&] { return (got = Paste()) == expected; });
    return got;
}

// The output's scale: sway's is set through its IPC by each test (each starts at 1); KWin's
// is set at its start, and scripts/test names it in ZELBRIM_TEST_SCALE. Whether the output
// is at `scale` now; set before the program starts, which reads the screen once.
inline bool SetScale(double scale) {
    if (OnKwin()) {
        const char* kwin = std::getenv("ZELBRIM_TEST_SCALE");
        return scale == (kwin ? std::atof(kwin) : 1.0);
    }
    char value[32];
    std::snprintf(value, sizeof value, "%g", scale);
    Shell(std::string("swaymsg output '*' scale ") + value + " >/dev/null 2>&1");
    return WaitUntil([&] {
        std::string outputs = Shell("swaymsg -t get_outputs -r 2>/dev/null");
        size_t at = outputs.find("\"scale\": ");
        return at != std::string::npos && std::atof(outputs.c_str() + at + 9) == scale;
    });
}

// A child with pipes to its standard input and from its standard output, read a line at a
// time.
class Client {
  public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::string& errors) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        buffer_.clear();
        lines_.clear();
        last_.clear();
        ended_ = false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(fd, 2);
            for (int f : {in[0], in[1], out[0], out[1], fd})
                close(f);
            std::vector<char*> args;
            std::vector<std::string> copy = argv;
            for (std::string& a : copy)
                args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        return pid_ > 0;
    }

    void Stop(int signal = SIGTERM) {
        if (in_ >= 0)
            close(in_);
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
        in_ = out_ = pid_ = -1;
    }

    // The next line it writes, or "" at the deadline or its end.
    std::string NextLine(std::chrono::milliseconds limit = 20s) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                lines_.push_back(line);
                last_ = line;
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            // A limit of 0 still takes what is there already.
            int ms = static_cast<int>(std::max<long long>(0, left.count()));
            if (ended_ || poll(&p, 1, ms) != 1)
                return "";
            char buf[512];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) {
                ended_ = true;
                return "";
            }
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

    // Reads lines until one is `line`, or begins with `line` and a blank when `prefix`;
    // whether it came.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds limit = 20s,
                     bool prefix = false) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ended_)
                return false;
            std::string got = NextLine(left);
            if (got == line || (prefix && got.rfind(line + " ", 0) == 0))
                return true;
        }
    }

    bool Write(const std::string& line) {
        std::string l = line + "\n";
        return in_ >= 0 && write(in_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }

    // Every line it has written since the last drain, for a test to look at or show.
    std::string Seen() {
        while (!NextLine(0ms).empty()) {
        }
        std::string s;
        for (const std::string& l : lines_)
            s += l + "\n";
        return s;
    }

    // The last line it has written, drained or not.
    std::string LastLine() {
        Seen();
        return last_;
    }

    // Forgets what it has written by now.
    void Drain() {
        Seen();
        lines_.clear();
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool ended_ = false; // its standard output was closed
    std::string buffer_;
    std::vector<std::string> lines_;
    std::string last_;
};

// What a failing test prints beside the desktop: the program's standard error.
inline std::vector<std::string>& FilesToReport() {
    static std::vector<std::string> files;
    return files;
}

class ZelbrimWayland : public ::testing::Test, protected programtest::ProgramUnderTest {
  protected:
    void SetUp() override {
        if (TestCompositor() == Compositor::None)
            GTEST_SKIP() << "no sway or KWin";
        NewHome();
        // Nothing but the windows themselves: the focus window's colour then fills the screen.
        // KWin draws no frame on a window that does not ask for one.
        if (!OnKwin())
            Shell("swaymsg 'default_border none' >/dev/null 2>&1");
        // A test that ended at scale 2 (its process may have died) leaves it to the next.
        SetScale(1);
        Shell("wl-copy --clear 2>/dev/null");
        // The keyboard first: the seat has none until it exists, and a window that opened
        // before it would have had no keyboard focus to report.
        ASSERT_TRUE(input_.Start({std::string(ZELBRIM_BINARY_DIR) +
                                  (OnKwin() ? "/zelbrim_kwin_input" : "/zelbrim_input")},
                                 errors_));
        ASSERT_EQ(input_.NextLine(), "ready") << ReadFile(errors_);
    }
    void TearDown() override {
        input_.Stop();
        focus_.Stop();
        CleanUp();
        // The tests of other fixtures expect scale 1.
        SetScale(1);
        FilesToReport().clear();
    }

    // A home of its own for the next start, as on a machine where the program never ran;
    // ends every child of the test.
    void NewHome() {
        CleanUp();
        MakeHome("wayland");
        errors_ = home_ + "/zelbrim.stderr";
        FilesToReport() = {errors_};
    }

    // The program, its standard error kept for a failure to show.
    pid_t StartZelbrim(const std::vector<std::string>& args = {}) { return Start(errors_, args); }

    // Another program's window, over the whole screen, with the keyboard focus.
    void OpenFocusWindow() {
        ASSERT_TRUE(focus_.Start({std::string(ZELBRIM_BINARY_DIR) + "/zelbrim_focus_window",
                                  "focus window", Hex(kFocusWindowColour)},
                                 errors_));
        ASSERT_TRUE(focus_.WaitForLine("enter")) << "the focus window never had the keyboard";
    }

    // One line to the keyboard and pointer; fails the test unless the compositor took it.
    void Input(const std::string& line) {
        ASSERT_TRUE(input_.Write(line));
        EXPECT_EQ(input_.NextLine(), "ok") << line;
    }
    void Key(const std::string& keys) { Input("key " + keys); }
    void Click(int x, int y) { Input("click " + std::to_string(x) + " " + std::to_string(y)); }
    void DoubleClick(int x, int y) {
        Input("dclick " + std::to_string(x) + " " + std::to_string(y));
    }
    // The pointer where it hides nothing a test looks at (sway draws it into screenshots).
    void PointerAside() { Input("move 5 795"); }

    // Another Wayland program copies `text` and keeps serving it (wl-copy in the foreground,
    // ended by its id at the end of the test); returns once it owns the clipboard.
    pid_t Copy(const std::string& text) {
        std::string file = home_ + "/copy";
        std::ofstream(file, std::ios::binary) << text;
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(file.c_str(), O_RDONLY);
            dup2(fd, 0);
            close(fd);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            close(null);
            execlp("wl-copy", "wl-copy", "--foreground", "--type", "text/plain;charset=utf-8",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        pids_.push_back(pid);
        EXPECT_EQ(PasteBecomes(text), text) << "wl-copy never owned the clipboard";
        return pid;
    }

    std::string errors_;
    Client input_, focus_;
};

} // namespace wltest
