#include "app/paint.h"
#include "app/popup.h"

HINSTANCE AppInstance = 0;
int16_t ScreenLeft = 0;
int16_t ScreenTop = 0;
int16_t ScreenWidth = 0;
int16_t ScreenHeight = 0;
BYTE IsWindows30 = 0;
HWND Popup = 0;
HWND NextViewer = 0;
FARPROC StackDialogProc = nullptr;
FARPROC SubDialogProc = nullptr;
BYTE PaintState = PAINT_NEW;

BYTE Windows30FromVersion(DWORD version) {
    return HIBYTE(LOWORD(version)) == 0 ? 1 : 0;
}
