// The gallery: the test dialog with every control kind and its menu bar, drawn headless
// and saved as PNG files to look at.
#include "gallery_ids.h"
#include "gdi/screenshot.h"
#include "testing/desktop.h"
#include "testing/desktop_dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace win16::testing;

namespace {

// Filled in by GalleryProc at WM_INITDIALOG and read by the queued steps, which have no other
// route to the dialog's handle.
HWND g_dialog = 0;

BOOL CALLBACK GalleryProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    // Answering FALSE leaves the message to the dialog manager, so the only way out of this dialog
    // is the EndDialog in the last step.
    if (msg != WM_INITDIALOG)
        return FALSE;
    g_dialog = hwnd;
    SetDlgItemText(hwnd, IDC_NAME, "ZELBRIM");
    for (const char* s : {"pear", "Apple", "fig", "cherry", "banana", "kiwi", "lime", "date"})
        SendDlgItemMessage(hwnd, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(hwnd, IDC_LIST, LB_SETCURSEL, 2, 0);
    for (const char* s : {"first item", "second", "third"})
        SendDlgItemMessage(hwnd, IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(hwnd, IDC_COMBO, CB_SETCURSEL, 0, 0);
    CheckDlgButton(hwnd, IDC_CHECK, 1);
    // Clears the whole id range from IDC_RADIO1 to IDC_RADIO3 before checking IDC_RADIO2, so the
    // three ids must stay contiguous.
    CheckRadioButton(hwnd, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2);
    SetDlgItemText(hwnd, IDC_NOTES,
                   "A multi-line edit box wraps its words at the right edge and scrolls "
                   "down as the text grows.\r\nSecond paragraph.");
    return TRUE;
}

int GalleryEntry(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return DialogBox(instance, "GALLERY", 0, GalleryProc);
}

} // namespace

TEST(Gallery, EveryControlKindAndAMenuBar) {
    Desktop desk;
    std::string dir = ZELBRIM_BINARY_DIR;
    // The steps are only queued here and run inside desk.Run, while the modal DialogBox pumps
    // messages. They capture dir by reference, so it has to outlive that call.
    desk.Then([&] {
            ASSERT_NE(g_dialog, 0);
            // The list has the focus after a Tab from the edit box.
            desk.Key(VK_TAB);
        })
        .Then([&] { EXPECT_TRUE(win16::SaveScreenPng(dir + "/gallery.png")); })
        .Then([&] { desk.Key('F', Mods{.alt = true}); })
        .Then([&] { EXPECT_TRUE(win16::SaveScreenPng(dir + "/gallery_menu.png")); })
        .Then([&] {
            // Alt+F opened a popup from the menu bar: the first Escape closes the popup, the
            // second leaves the bar. Otherwise the menu would still have the keyboard when the
            // combo box takes the focus.
            desk.Key(VK_ESCAPE);
            desk.Key(VK_ESCAPE);
            SetFocus(GetDlgItem(g_dialog, IDC_COMBO));
            SendDlgItemMessage(g_dialog, IDC_COMBO, CB_SHOWDROPDOWN, TRUE, 0);
        })
        .Then([&] { EXPECT_TRUE(win16::SaveScreenPng(dir + "/gallery_combo.png")); })
        .Then([&] { EndDialog(g_dialog, 0); });
    RunResult r = desk.Run(GalleryEntry);
    EXPECT_TRUE(r.returned);
}

TEST(Gallery, MessageBox) {
    Desktop desk;
    KeepMessageBoxesOpen(true);
    std::string dir = ZELBRIM_BINARY_DIR;
    desk.Then([&] { EXPECT_TRUE(win16::SaveScreenPng(dir + "/gallery_messagebox.png")); })
        .Then([&] { desk.Key(VK_RETURN); });
    // The entry lambda captures nothing, so it can reach this variable only because it is static.
    // The separate assignment resets it when the test is repeated in one process.
    static int answer = 0;
    answer = 0;
    desk.Run([](HINSTANCE, HINSTANCE, LPSTR, int) {
        answer = MessageBox(0, "Intermediate result too large", "Math error",
                            MB_OKCANCEL | MB_ICONINFORMATION);
        return 0;
    });
    // No MB_DEFBUTTON flag is given, so the first button, OK, is the default and Return presses
    // it.
    EXPECT_EQ(answer, IDOK);
}
