#include "scratch_home.h"

#include "kernel/files.h"
#include "kernel/memory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::string root;

void RemoveRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

} // namespace

const std::string& DriveC() {
    static const std::string c = [] {
        std::error_code ec;
        std::string base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/zelbrim-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        std::atexit(RemoveRoot);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        win16::SetStrictMemory(true);
        win16::ResetFiles();
        return root + "/share/zelvanes";
    }();
    return c;
}

void ClearDriveC() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(DriveC(), ec))
        fs::remove_all(e.path(), ec);
}

void PutFile(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace fuzz
