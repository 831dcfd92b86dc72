// A parent window that records what its controls tell it, for the control tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace controls_test {

struct Command {
    WORD id;
    WORD code;
    HWND control;
    bool operator==(const Command&) const = default;
};

inline std::vector<Command>& Commands() {
    static std::vector<Command> log;
    return log;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        Commands().push_back({wParam, HIWORD(lParam), static_cast<HWND>(LOWORD(lParam))});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline HWND MakeParent() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ControlsTestParent";
    RegisterClass(&wc);
    HWND parent = CreateWindow("ControlsTestParent", "parent", WS_OVERLAPPED | WS_VISIBLE, 10, 10,
                               400, 300, 0, 0, 0, nullptr);
    Commands().clear();
    return parent;
}

inline std::string ListText(HWND list, int i) {
    char buf[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
}

// Runs the pending messages (a short pump) so posted work and painting happen.
inline void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace controls_test
