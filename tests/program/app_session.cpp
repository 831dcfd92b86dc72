#include "app_session.h"

#include "gdi/surface.h"
#include "stack/stack_store.h"
#include "user/window_internal.h"

std::vector<std::string> StackTexts() {
    std::vector<std::string> texts;
    if (!LockTables())
        return texts;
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

namespace {
void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Record(std::string& s, char tag, const std::string& text) {
    s += std::string("\x06\x09", 2) + tag + '\0';
    Put16(s, uint16_t(text.size()));
    Put16(s, 0);
    s += text;
    s += '\0';
}
} // namespace

std::string DataFileBytes(const std::vector<std::string>& saved,
                          const std::vector<std::string>& stack, uint16_t maxBytes) {
    std::string s("qv\x01\x00", 4);
    Put16(s, maxBytes);
    for (const auto& t : saved)
        Record(s, 's', t);
    for (const auto& t : stack)
        Record(s, 'c', t);
    return s;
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
COLORREF FromArgb(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
} // namespace

COLORREF ClientPixel(HWND hwnd, int x, int y) {
    win16::Surface* s = win16::user::WindowSurface(hwnd);
    RECT client;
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
