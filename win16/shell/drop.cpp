// The "SHELL.DLL" drag-and-drop entries: DragAcceptFiles, DragQueryFile, DragFinish, and
// the drop handles that WM_DROPFILES carries.
#include "kernel/modules.h"
#include "user/window_internal.h"
#include "win16/kernel.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct Drop {
    HWND hwnd = 0;
    int x = 0, y = 0; // screen
    std::vector<std::string> paths;
};

std::map<HANDLE, Drop>& Drops() {
    static std::map<HANDLE, Drop> drops;
    return drops;
}

void WINAPI ShellDragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!IsWindow(hwnd)) {
        return;
    }
    LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
    ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    SetWindowLong(hwnd, GWL_EXSTYLE, ex);
    // The top-level window's surface takes drops while it or a child accepts files;
    // a child turning it off leaves the top-level as it is.
    HWND top = win16::user::TopLevelOf(hwnd);
    if (accept || top == hwnd) {
        win16::display::Current().AcceptFiles(win16::user::WindowSurfaceId(top), accept != 0);
    }
}

UINT WINAPI ShellDragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    auto it = Drops().find(drop);
    if (it == Drops().end()) {
        if (buffer && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    const auto& paths = it->second.paths;
    if (index == 0xFFFF) {
        return static_cast<UINT>(std::min<size_t>(paths.size(), 0xFFFE));
    }
    if (index >= paths.size()) {
        if (buffer && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    const std::string& p = paths[index];
    if (!buffer) {
        return static_cast<UINT>(std::min<size_t>(p.size(), 0xFFFE)); // the length it needs
    }
    if (size == 0) {
        return 0;
    }
    // Cut to the buffer, NUL included.
    size_t n = std::min<size_t>(p.size(), size - 1);
    std::memcpy(buffer, p.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void WINAPI ShellDragFinish(HDROP drop) {
    auto it = Drops().find(drop);
    if (it == Drops().end()) {
        return;
    }
    Drops().erase(it);
    GlobalFree(drop);
}

struct Registrar {
    Registrar() {
        win16::RegisterModuleExport("SHELL", "DRAGACCEPTFILES",
                                    win16::AsFarProc(&ShellDragAcceptFiles));
        win16::RegisterModuleExport("SHELL", "DRAGQUERYFILE",
                                    win16::AsFarProc(&ShellDragQueryFile));
        win16::RegisterModuleExport("SHELL", "DRAGFINISH", win16::AsFarProc(&ShellDragFinish));
    }
} registrar;

} // namespace

namespace win16::user {

HANDLE MakeDropHandle(HWND hwnd, int screenX, int screenY, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return 0;
    }
    // A real global block, so the handle is unique among the program's handles.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
    if (!h) {
        return 0;
    }
    Drops()[h] = Drop{hwnd, screenX, screenY, paths};
    return h;
}

} // namespace win16::user
