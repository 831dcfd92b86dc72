// Start-up: a single instance, the popup's class and window, the stack loaded, the loop.
#include "app/commands.h"
#include "app/geometry.h"
#include "app/popup.h"
#include "app/reports.h"
#include "desktop/file_drop.h"
#include "stack/stack_store.h"
#include "store/data_file.h"
#include "store/saved_list.h"
#include "store/settings.h"

BOOL RegisterPopupClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = WNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(instance, "C");
    wc.hbrBackground = HBRUSH(COLOR_ACTIVECAPTION + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = POPUP_CLASS;
    return RegisterClass(&wc) != 0;
}

BOOL InitApplication(HINSTANCE instance) {
    AppInstance = instance;
    FollowPopupScreen();
    IsWindows30 = Windows30FromVersion(GetVersion());
    ReadSettings();
    // The only copy runs: what an interrupted save of an earlier run left is ours to remove.
    RemoveSaveLeftovers();
    MeasurePopup(MEASURE_BEFORE_POPUP);

    HWND popup = CreateWindow(POPUP_CLASS, POPUP_TITLE,
                              WS_POPUPWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, PopupRect.left,
                              PopupRect.top, PopupWidth, PopupHeight, 0, 0, instance, nullptr);
    if (!popup || StackTableHandle == 0)
        return FALSE;
    Popup = popup;

    UpdateTimer(); // no timer runs yet: this starts it when the options ask
    NextViewer = SetClipboardViewer(Popup);
    ShowWindow(Popup, SW_SHOWNORMAL);
    UpdateWindow(Popup);
    HandleFileDrop(Popup, DROP_ACCEPT);
    LoadDataFile();
    if (Settings.copySavedAtStartup)
        CopySavedToStack(-1);
    SendMessage(Popup, WM_COMMAND, CMD_SHOW_POPUP, OPEN_AT_STARTUP);
    // Said once, now, rather than only by the save at the end.
    if (Settings.useDataFile && !DataDirWritable())
        ReportUnwritableDirectory(DataDir);
    if (Settings.openDialogAtStartup)
        PostMessage(Popup, WM_COMMAND, CMD_OPEN_DIALOG, OPEN_AT_STARTUP);
    return TRUE;
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    if (previous) {
        // Another copy runs: it opens its dialog, this one ends.
        HWND running = FindWindow(POPUP_CLASS, nullptr);
        if (running)
            PostMessage(running, WM_COMMAND, CMD_OPEN_DIALOG, 0);
        return 0;
    }
    if (!RegisterPopupClass(instance))
        return 0;
    if (!InitApplication(instance))
        return 0;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
