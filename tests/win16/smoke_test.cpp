/*
 * Checks the 16-bit widths of the Windows types and the order in which MAKELONG and MAKELPARAM
 * pack halves.
 */
#include <windows.h>

#include <gtest/gtest.h>

TEST(Types, HaveWin16Widths) {
    static_assert(sizeof(HWND) == 2 && sizeof(UINT) == 2 && sizeof(WPARAM) == 2);
    static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4);
    static_assert(sizeof(LPARAM) == sizeof(void*));
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), (LONG)0xABCD1234);
    EXPECT_EQ(HIWORD(MAKELPARAM(1, 2)), 2);
}
