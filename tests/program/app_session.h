// A scratch home for one run of the program on the headless desktop, and what tests read
// of the stack and the files.
#pragma once

#include "data_file_bytes.h"

#include "app/popup.h"
#include "kernel/paths.h"
#include "testing/desktop.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class AppSession : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelbrim-app-XXXXXX";
        home_ = mkdtemp(pattern);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
        win16::ResetDrives();
    }
    void TearDown() override {
        // The program's windows outlive a script that ends while it runs: release them.
        if (desk_ && Popup && IsWindow(Popup))
            DestroyWindow(Popup);
        desk_.reset();
        std::filesystem::remove_all(home_);
    }

    win16::testing::Desktop& Start(const win16::testing::DesktopOptions& options = {}) {
        desk_.emplace(options);
        return *desk_;
    }

    // The program's home, drive C:.
    std::string HomePath(const std::string& name) const { return home_ + "/data/zelvanes/" + name; }
    bool HomeFileExists(const std::string& name) const {
        return std::filesystem::exists(HomePath(name));
    }
    std::string ReadHomeFile(const std::string& name) const {
        std::ifstream in(HomePath(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteHomeFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(home_ + "/data/zelvanes");
        std::ofstream(HomePath(name), std::ios::binary) << bytes;
    }

    std::optional<win16::testing::Desktop> desk_;
    std::string home_;
};

// The texts of the stack, newest first.
std::vector<std::string> StackTexts();
// A window's rectangle on the screen.
RECT WindowRect(HWND hwnd);
// Our top-level windows of a class.
int WindowsOfClass(const char* className);
// The colour of a pixel of a window's client area, as COLORREF.
COLORREF ClientPixel(HWND hwnd, int x, int y);
// The first client row (from the top) that holds a pixel of the colour, -1 when none.
int FirstRowWithColour(HWND hwnd, COLORREF colour);
