// A scratch HOME for the file tests: $HOME and $XDG_DATA_HOME point into a fresh temporary
// directory, so C: and H: are the test's own.
#pragma once

#include <windows.h>

#include "kernel/files.h"
#include "kernel/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

// Googletest builds a new object and calls SetUp for each test, so no files carry over from one
// test to the next.
class ScratchHome : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelbrim-files-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so pattern must be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        home = root + "/home";
        data = home + "/.local/share";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // Called after both variables are set, so that anything it takes from the environment is
        // the scratch path.
        win16::ResetFiles();
        c = data + "/zelvanes";
    }
    void TearDown() override {
        win16::ResetFiles();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }

    static void Put(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // once Put returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as "", just like an empty one; use Exists to tell them apart.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in a host directory.
    static std::set<std::string> Listing(const std::string& dir) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
    static bool Exists(const std::string& path) {
        // lstat does not follow links, so a dangling symbolic link counts as existing.
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st;
        // The mask drops the file type bits and keeps the permissions; 0 also stands for a file
        // that can't be examined.
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    std::string root, home, data, c;
};
