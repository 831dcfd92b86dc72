// The main of every test executable: movable memory really moves in tests, and the
// program's drives point at a private scratch home, so no test touches the user's files.
#include "kernel/memory.h"
#include "kernel/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    win16::SetStrictMemory(true);
    testing::InitGoogleTest(&argc, argv);

    std::string scratch = (std::filesystem::temp_directory_path() / "zelbrim-test-XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        return 2;
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/.local/share").c_str(), 1);
    win16::ResetDrives();

    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
