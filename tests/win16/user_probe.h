// A window class for the user-layer tests: logs the messages it gets and lets a test
// answer chosen ones.
#pragma once

#include "testing/desktop.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace probe {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Answers for (window, message); returning true means "handled, result in *r".
using Handler = std::function<bool(HWND, WPARAM, LPARAM, LRESULT*)>;
inline std::map<std::pair<HWND, UINT>, Handler>& Handlers() {
    static std::map<std::pair<HWND, UINT>, Handler> h;
    return h;
}
inline std::map<UINT, Handler>& ClassHandlers() {
    static std::map<UINT, Handler> h;
    return h;
}

inline LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (auto it = Handlers().find({hwnd, msg});
        it != Handlers().end() && it->second(hwnd, wParam, lParam, &r))
        return r;
    if (auto it = ClassHandlers().find(msg);
        it != ClassHandlers().end() && it->second(hwnd, wParam, lParam, &r))
        return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void Register(const char* name = "Probe", UINT style = CS_DBLCLKS) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = name;
    wc.hbrBackground = COLOR_WINDOW + 1;
    RegisterClass(&wc);
}

inline HWND Make(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = 0,
                 const char* cls = "Probe") {
    return CreateWindow(cls, "probe", style, x, y, w, h, parent, 0, 0, nullptr);
}

// The messages of interest, in order, as (hwnd, msg) pairs.
inline std::vector<std::pair<HWND, UINT>> Only(std::initializer_list<UINT> msgs) {
    std::vector<std::pair<HWND, UINT>> out;
    for (auto& e : Log())
        for (UINT m : msgs)
            if (e.msg == m)
                out.push_back({e.hwnd, e.msg});
    return out;
}

inline std::vector<Entry> Of(UINT msg) {
    std::vector<Entry> out;
    for (auto& e : Log())
        if (e.msg == msg)
            out.push_back(e);
    return out;
}

inline void Clear() {
    Log().clear();
}

// A fresh start for a test: no log, no handlers, the probe class registered.
inline void Reset() {
    Clear();
    Handlers().clear();
    ClassHandlers().clear();
    Register();
}

} // namespace probe
