/*
 * Reads the program's state back for the tests: the texts of the stack through the program's own
 * tables, and windows through the Windows API and the pixels of their surfaces. The tables are
 * locked for the length of one read, so a caller must not rely on a lock held afterwards. The
 * search for a colour goes through the single pixel read, so both count from the client area's
 * corner.
 */
#include "app_session.h"

#include "gdi/surface.h"
#include "stack/stack_store.h"
#include "user/window_internal.h"

std::vector<std::string> StackTexts() {
    std::vector<std::string> texts;
    if (!LockTables())
        return texts;
    // An empty preview ends the list before StackCapacity is reached. An entry whose text cannot
    // be locked still counts, as an empty string.
    for (uint16_t i = 0; i < StackCapacity && StackCursor[i].preview[0]; ++i) {
        HGLOBAL h = StackCursor[i].text;
        const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
        texts.push_back(p ? p : "");
        if (p)
            GlobalUnlock(h);
    }
    UnlockTables();
    return texts;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

namespace {
struct ClassCount {
    const char* name;
    int count;
};
BOOL CALLBACK CountClass(HWND hwnd, LPARAM lParam) {
    auto* c = reinterpret_cast<ClassCount*>(lParam);
    char name[64];
    GetClassName(hwnd, name, sizeof(name));
    if (lstrcmp(name, c->name) == 0)
        ++c->count;
    return TRUE;
}
} // namespace

int WindowsOfClass(const char* className) {
    ClassCount c{className, 0};
    EnumWindows(CountClass, reinterpret_cast<LPARAM>(&c));
    return c.count;
}

namespace {
// 0xFF102030 becomes RGB(0x10, 0x20, 0x30), which is 0x00302010.
COLORREF FromArgb(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
} // namespace

COLORREF ClientPixel(HWND hwnd, int x, int y) {
    win16::Surface* s = win16::user::WindowSurface(hwnd);
    RECT client;
    // RGB leaves the top byte zero, so 0xFFFFFFFF equals no real colour.
    if (!s || !win16::user::ClientRectInSurface(hwnd, &client))
        return 0xFFFFFFFF;
    int sx = client.left + x, sy = client.top + y;
    if (sx < 0 || sy < 0 || sx >= s->width || sy >= s->height)
        return 0xFFFFFFFF;
    return FromArgb(s->Row(sy)[sx]);
}

int FirstRowWithColour(HWND hwnd, COLORREF colour) {
    RECT client;
    GetClientRect(hwnd, &client);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (ClientPixel(hwnd, x, y) == colour)
                return y;
    return -1;
}
