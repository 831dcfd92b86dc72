// The real zelbrim of the build as a child process, whatever desktop it runs on: its start
// in a home of its own, its end, its data file; and the waits and shell calls that tests
// of a real program need.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace programtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for what lies in other processes alone (a real program under test), which tell a
// test no events: looks again every 20 ms. The deadline is generous: a loaded machine can
// take seconds for what an idle one does at once.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        usleep(20000);
    }
    return true;
}

// Runs `command` with /bin/sh; its standard output.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What begins each item of the stack in the data file.
inline const std::string kStackRecordTag("\x06\x09\x63\x00", 4);

// The data file of this stack, newest first, with the item size of the settings.
inline std::string StackFile(const std::vector<std::string>& stack, unsigned itemSize = 4000) {
    std::string s("qv\x01\x00", 4);
    s += char(itemSize & 0xFF);
    s += char(itemSize >> 8);
    for (const auto& t : stack) {
        s += kStackRecordTag;
        s += char(t.size() & 0xFF);
        s += char(t.size() >> 8);
        s += std::string(2, '\0');
        s += t;
        s += '\0';
    }
    return s;
}

// The program's home, its children (the program and the other programs a test starts),
// killed and reaped when the test ends.
class ProgramUnderTest {
  protected:
    // A fresh home; `tag` names the suite in its path.
    void MakeHome(const std::string& tag) {
        std::string pattern = "/tmp/zelbrim-" + tag + "-XXXXXX";
        home_ = mkdtemp(pattern.data());
        fs::create_directories(home_ + "/data");
    }
    void CleanUp() {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pids_.clear();
        if (!home_.empty())
            fs::remove_all(home_);
    }

    // Starts the program; its standard error goes to `errors` when one is named.
    pid_t Start(const std::string& errors = {}, const std::vector<std::string>& args = {}) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!errors.empty()) {
                int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(fd, 2);
                close(fd);
            }
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
            setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
            setenv("ASAN_OPTIONS", asanOptions_.c_str(), 1);
            std::string exe = std::string(ZELBRIM_BINARY_DIR) + "/zelbrim";
            std::vector<char*> argv{exe.data()};
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        pids_.push_back(pid);
        return pid;
    }

    // Waits for the child's end; its exit status, or -1 when it runs on past the limit.
    int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pids_.erase(std::remove(pids_.begin(), pids_.end(), pid), pids_.end());
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Asks the child to end as the session's end does; its exit status as WaitExit gives it.
    int Terminate(pid_t pid, std::chrono::milliseconds limit = 20s) {
        kill(pid, SIGTERM);
        return WaitExit(pid, limit);
    }

    // Ends the child started last (the last copy, or another client of the test's own) by
    // its id.
    void EndLastChild() {
        if (pids_.empty())
            return;
        pid_t pid = pids_.back();
        pids_.pop_back();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    std::string DataFile() { return ReadFile(home_ + "/data/zelvanes/Zelbrim.dat"); }

    std::string home_;
    // For the program under AddressSanitizer, as Start gives them.
    std::string asanOptions_ = "detect_leaks=0";
    std::vector<pid_t> pids_;
};

} // namespace programtest
