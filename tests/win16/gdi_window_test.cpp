// Window DCs on real windows: the class-brush erase, clipping to the client area and
// to the invalid part, frames as drawn and as hit, window screenshots.
#include <windows.h>

#include "gdi/device.h"
#include "gdi/frame.h"
#include "gdi/screenshot.h"
#include "gdi_canvas.h"
#include "user/window_internal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using win16::gdi::ToColorRef;

// What the test's window procedure does on WM_PAINT.
enum class PaintMode { Nothing, FillRed, Clip };
PaintMode g_mode = PaintMode::Nothing;
RECT g_lastPaint{};
BOOL g_lastErase = FALSE;

LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        g_lastPaint = ps.rcPaint;
        g_lastErase = ps.fErase;
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (g_mode == PaintMode::FillRed) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &rc, red);
            DeleteObject(red);
        } else if (g_mode == PaintMode::Clip) {
            DrawPopupText(dc, rc, COLOR_ACTIVECAPTION, COLOR_CAPTIONTEXT, 3);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HBRUSH background,
                const char* title = "Test") {
    // One class per background brush.
    static std::map<HBRUSH, std::string> classes;
    auto& name = classes[background];
    if (name.empty()) {
        name = "GdiTestWindow" + std::to_string(background);
        WNDCLASS wc{};
        wc.lpfnWndProc = TestProc;
        wc.hbrBackground = background;
        wc.lpszClassName = name.c_str();
        RegisterClass(&wc);
    }
    HWND hwnd = CreateWindow(name.c_str(), title, style, x, y, w, h, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return hwnd;
}

COLORREF Pixel(HWND hwnd, int x, int y) {
    // (x, y) in window coordinates.
    win16::Surface s;
    EXPECT_TRUE(win16::CaptureWindow(hwnd, s));
    return ToColorRef(s.Row(y)[x]);
}

TEST(GdiWindow, ClassBrushInTheSystemColourFormErasesTheClient) {
    HWND hwnd = MakeWindow(WS_POPUPWINDOW, 10, 10, 38, 16, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(Pixel(hwnd, 0, 0), GetSysColor(COLOR_WINDOWFRAME)); // the border
    EXPECT_EQ(Pixel(hwnd, 1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(hwnd, 36, 14), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(hwnd, 37, 15), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_FALSE(g_lastErase);
    // A changed class brush reaches the next erase.
    SetClassWord(hwnd, GCW_HBRBACKGROUND, COLOR_ACTIVECAPTION + 1);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    EXPECT_EQ(Pixel(hwnd, 5, 5), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST(GdiWindow, PaintIsClippedToTheClientAreaNotToTheTextRectangle) {
    g_mode = PaintMode::Clip;
    HWND hwnd = MakeWindow(WS_POPUPWINDOW, 10, 10, 38, 16, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    ASSERT_NE(hwnd, 0);
    win16::Surface s;
    ASSERT_TRUE(win16::CaptureWindow(hwnd, s));
    // The frame survives the opaque text that runs past the client area.
    for (int x = 0; x < 38; ++x) {
        EXPECT_EQ(ToColorRef(s.Row(0)[x]), GetSysColor(COLOR_WINDOWFRAME)) << x;
        EXPECT_EQ(ToColorRef(s.Row(15)[x]), GetSysColor(COLOR_WINDOWFRAME)) << x;
    }
    // The text moved up by 3 covers the client's top row in the background colour.
    EXPECT_EQ(ToColorRef(s.Row(1)[3]), GetSysColor(COLOR_ACTIVECAPTION)); // in the leading blanks
}

TEST(GdiWindow, PaintIsClippedToTheInvalidPart) {
    HWND hwnd =
        MakeWindow(WS_POPUP | WS_BORDER, 0, 0, 60, 40, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    ASSERT_NE(hwnd, 0);
    g_mode = PaintMode::FillRed;
    RECT part{10, 5, 20, 15};
    InvalidateRect(hwnd, &part, FALSE);
    UpdateWindow(hwnd);
    EXPECT_TRUE(EqualRect(&g_lastPaint, &part));
    // Client (x, y) is window (x + 1, y + 1).
    EXPECT_EQ(Pixel(hwnd, 11, 6), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(hwnd, 20, 15), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(hwnd, 21, 16), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(hwnd, 10, 6), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(hwnd, 30, 30), GetSysColor(COLOR_WINDOW));
}

TEST(GdiWindow, HitTestAgreesWithTheFrame) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, 200, 120,
                           static_cast<HBRUSH>(COLOR_WINDOW + 1), "Caption");
    ASSERT_NE(hwnd, 0);
    auto hit = [&](int x, int y) {
        return SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(100 + x, 50 + y));
    };
    int cap = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(hit(5, 5), HTSYSMENU);
    EXPECT_EQ(hit(100, 5), HTCAPTION);
    EXPECT_EQ(hit(100, cap + 5), HTCLIENT);
    EXPECT_EQ(hit(0, 60), HTBORDER);
    EXPECT_EQ(hit(300, 60), HTNOWHERE);
    // The pixels: caption colour where HTCAPTION is answered, the box's face at HTSYSMENU.
    COLORREF caption = Pixel(hwnd, 150, 3);
    EXPECT_TRUE(caption == GetSysColor(COLOR_ACTIVECAPTION) ||
                caption == GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(Pixel(hwnd, 2, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(hwnd, 100, cap - 1),
              GetSysColor(COLOR_WINDOWFRAME)); // the line under the caption
    // Activation colours follow WM_NCACTIVATE.
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(Pixel(hwnd, 150, 3), GetSysColor(COLOR_ACTIVECAPTION));
    SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(Pixel(hwnd, 150, 3), GetSysColor(COLOR_INACTIVECAPTION));

    std::string path = std::string(ZELBRIM_BINARY_DIR) + "/gdi_window.png";
    EXPECT_TRUE(win16::SaveWindowPng(hwnd, path));
    EXPECT_TRUE(win16::SaveScreenPng(std::string(ZELBRIM_BINARY_DIR) + "/gdi_screen.png"));
}

TEST(GdiWindow, DCsOfWindowsAndTheScreen) {
    HWND hwnd =
        MakeWindow(WS_POPUP | WS_BORDER, 0, 0, 30, 20, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    // The client DC's origin is the client's top left.
    SetPixel(dc, 0, 0, RGB(0, 255, 0));
    EXPECT_EQ(Pixel(hwnd, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    HDC wdc = GetWindowDC(hwnd);
    ASSERT_NE(wdc, 0);
    SetPixel(wdc, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(Pixel(hwnd, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(ReleaseDC(0, wdc), 0); // not its window
    EXPECT_EQ(ReleaseDC(hwnd, wdc), 1);
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    DeleteDC(screen);
    EXPECT_EQ(GetDC(0x7777), 0);
}

TEST(GdiWindow, ADCKeptPastAResizeOrTheWindowDrawsNothing) {
    HWND hwnd =
        MakeWindow(WS_POPUP | WS_BORDER, 0, 0, 30, 20, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, 0);
    MoveWindow(hwnd, 0, 0, 10, 8, TRUE);
    RECT all{0, 0, 100, 100};
    EXPECT_EQ(FillRect(dc, &all, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 1);
    EXPECT_NE(Pixel(hwnd, 5, 5), GetSysColor(COLOR_HIGHLIGHT));
    HDC dc2 = GetDC(hwnd);
    DestroyWindow(hwnd);
    EXPECT_EQ(FillRect(dc2, &all, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)),
              1); // no pixels left to touch
    DeleteDC(dc);
    DeleteDC(dc2);
}

} // namespace
