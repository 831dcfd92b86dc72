/*
 * Pins the numbers of the list box, combo box and message box constants with static_assert, so a
 * wrong value stops the build instead of failing a run.
 */
#include <windows.h>

#include <gtest/gtest.h>

// The two families overlap; programs that pick by name rely on these exact numbers.
TEST(ControlsHeader, ListAndComboMessagesHaveWin16Values) {
    static_assert(LB_ADDSTRING == 1025 && LB_INSERTSTRING == 1026 && LB_DELETESTRING == 1027);
    static_assert(LB_SETCURSEL == 1031 && LB_GETCURSEL == 1033 && LB_GETTEXT == 1034);
    static_assert(LB_GETCOUNT == 1036 && LB_SETTOPINDEX == 1048);
    // 1027 is CB_ADDSTRING here but LB_DELETESTRING for a list box, so the window class decides
    // what a number means.
    static_assert(CB_ADDSTRING == 1027 && CB_DELETESTRING == 1028 && CB_GETCOUNT == 1030);
    static_assert(CB_GETCURSEL == 1031 && CB_GETLBTEXT == 1032 && CB_INSERTSTRING == 1034);
    static_assert(CB_SETCURSEL == 1038 && CB_SHOWDROPDOWN == 1039 && CB_GETDROPPEDSTATE == 1047);
    static_assert(LBN_SELCHANGE == 1 && LBN_DBLCLK == 2 && CBN_DROPDOWN == 7 && CBN_CLOSEUP == 8);
    static_assert(MB_SYSTEMMODAL == 0x1000 && MB_ICONINFORMATION == 0x40 && IDCANCEL == 2);
    SUCCEED();
}
