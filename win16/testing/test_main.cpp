// The main of every test executable: movable memory really moves in tests.
#include "kernel/memory.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    win16::SetStrictMemory(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
