// PNG output through libpng.
#include "gdi/screenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace win16 {

namespace {

// Converts the surface one row at a time through a single buffer, so no second copy of the image
// is held. An empty surface is refused before the file is opened, which leaves an existing file at
// that path untouched.
bool WritePng(const Surface& surface, const std::string& path, bool alpha) {
    if (surface.width <= 0 || surface.height <= 0)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // Both handles must exist before the jump target below can be used, so failures up to here are
    // handled by plain returns.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    const size_t channels = alpha ? 4 : 3;
    // The buffer is built before setjmp because a longjmp out of libpng runs no destructors; here
    // it is still in scope when the error branch returns, and is freed normally.
    std::vector<png_byte> row(static_cast<size_t>(surface.width) * channels);
    // With no error callback given, libpng reports errors by jumping back here. The branch
    // releases everything and removes the half-written file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width),
                 static_cast<png_uint_32>(surface.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t* src = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            png_byte* out = &row[static_cast<size_t>(x) * channels];
            // A pixel holds alpha, red, green and blue from the top byte down, while PNG wants red
            // first: 0x80FF4020 is written as FF 40 20, then 80 if alpha is kept.
            out[0] = static_cast<png_byte>(src[x] >> 16);
            out[1] = static_cast<png_byte>(src[x] >> 8);
            out[2] = static_cast<png_byte>(src[x]);
            if (alpha)
                out[3] = static_cast<png_byte>(src[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show up in fflush or
    // fclose. The file is closed even when the flush failed.
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

bool SavePng(const Surface& surface, const std::string& path) {
    return WritePng(surface, path, false);
}

bool SavePngWithAlpha(const Surface& surface, const std::string& path) {
    return WritePng(surface, path, true);
}

} // namespace win16

#include "gdi/device.h"
#include "user/window_internal.h"

#include <windows.h>

#include <algorithm>

namespace win16 {

bool CaptureWindow(HWND hwnd, Surface& out) {
    Surface* s = user::WindowSurface(hwnd);
    RECT r;
    if (!s || !user::WindowRectInSurface(hwnd, &r))
        return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    out.Resize(w, h);
    for (int y = 0; y < h; ++y) {
        int sy = r.top + y;
        // Parts of the window outside its surface are skipped, not read; those pixels of the
        // result stay as Resize left them.
        if (sy < 0 || sy >= s->height)
            continue;
        for (int x = 0; x < w; ++x) {
            int sx = r.left + x;
            if (sx >= 0 && sx < s->width)
                out.Row(y)[x] = s->Row(sy)[sx];
        }
    }
    return true;
}

Surface CaptureScreen() {
    Surface screen;
    screen.Resize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    std::fill(screen.pixels.begin(), screen.pixels.end(),
              gdi::ToPixel(GetSysColor(COLOR_BACKGROUND)));
    std::vector<HWND> order;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
        order.push_back(h);
    // The list runs from the top window down, so it is walked backwards and nearer windows
    // overwrite those behind them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Surface* s = user::WindowSurface(*it);
        RECT r;
        if (!s || !IsWindowVisible(*it) || !user::WindowRectOnScreen(*it, &r))
            continue;
        for (int y = 0; y < s->height; ++y) {
            int sy = r.top + y;
            if (sy < 0 || sy >= screen.height)
                continue;
            for (int x = 0; x < s->width; ++x) {
                int sx = r.left + x;
                if (sx >= 0 && sx < screen.width)
                    screen.Row(sy)[sx] = s->Row(y)[x];
            }
        }
    }
    return screen;
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    Surface s;
    return CaptureWindow(hwnd, s) && SavePng(s, path);
}

bool SaveScreenPng(const std::string& path) {
    return SavePng(CaptureScreen(), path);
}

} // namespace win16
