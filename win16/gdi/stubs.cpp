// Entries declared before their real implementation lands: each returns the documented
// failure value.
#include "gdi/frame.h"
#include "win16/gdi.h"

HDC GetDC(HWND) {
    return 0;
}
HDC GetWindowDC(HWND) {
    return 0;
}
int ReleaseDC(HWND, HDC) {
    return 0;
}
HDC BeginPaint(HWND, LPPAINTSTRUCT ps) {
    if (ps)
        *ps = PAINTSTRUCT{};
    return 0;
}
void EndPaint(HWND, const PAINTSTRUCT*) {}

namespace win16 {
void PaintWindowFrame(HWND) {}
LRESULT FrameHitTest(HWND, POINT) {
    return 1;
} // HTCLIENT until frames are drawn
} // namespace win16
