#include "desktop/file_drop.h"

#include "app/popup.h"
#include "dialogs/dialog_state.h"
#include "stack/stack_ops.h"
#include "stack/stack_store.h"

BYTE PopupAcceptsFiles = 0;
BYTE DialogAcceptsFiles = 0;
HDROP PendingDrop = 0;

namespace {

using DragAcceptFilesProc = void(WINAPI*)(HWND, BOOL);
using DragQueryFileProc = UINT(WINAPI*)(HDROP, UINT, LPSTR, UINT);
using DragFinishProc = void(WINAPI*)(HDROP);

// A LoadLibrary result below this is an error code.
constexpr HINSTANCE LOAD_ERROR_LIMIT = 33;

HINSTANCE ShellModule = 0;
// Only a library the program loaded itself is the program's to release.
BYTE ShellLoadedByProgram = 0;

// The entry of "SHELL.DLL" by its name, or null when the library or the entry is missing.
FARPROC GetShellProc(LPCSTR entryName) {
    ShellModule = GetModuleHandle("SHELL.DLL");
    if (ShellModule == 0) {
        UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
        HINSTANCE loaded = LoadLibrary("SHELL.DLL");
        SetErrorMode(oldMode);
        if (loaded < LOAD_ERROR_LIMIT)
            return nullptr;
        ShellModule = loaded;
        ShellLoadedByProgram = 1;
    }
    return GetProcAddress(ShellModule, entryName);
}

template <typename Proc> Proc ShellProc(LPCSTR entryName) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetShellProc(entryName)));
}

void ReleaseShell() {
    FreeLibrary(ShellModule);
    ShellModule = 0;
    ShellLoadedByProgram = 0;
}

// The names' block: room for short names as the shell has always given them, more when
// the names are longer, so that each is taken whole; never beyond the text limit.
DWORD NamesBlockSize(DragQueryFileProc query, UINT count) {
    DWORD size = 147 * static_cast<DWORD>(count) + 323;
    DWORD needed = 2;
    for (UINT i = 0; i < count && needed < DROP_TEXT_LIMIT; ++i)
        needed += query(PendingDrop, i, nullptr, 0) + (i > 0 ? 2 : 0);
    if (needed > size)
        size = needed;
    return size < DROP_TEXT_LIMIT ? size : DROP_TEXT_LIMIT;
}

// Whole names only, joined by CR LF: a name that would not fit whole ends the text, so
// the text never ends in part of a name. Room is kept for the NUL and for the block's
// final size of length + 2. Returns the text's length.
DWORD JoinNames(DragQueryFileProc query, UINT count, LPSTR text, DWORD size) {
    DWORD length = 0;
    for (UINT i = 0; i < count; ++i) {
        DWORD separator = i > 0 ? 2 : 0;
        DWORD name = query(PendingDrop, i, nullptr, 0);
        if (length + separator + name + 2 > size)
            break;
        if (separator) {
            text[length++] = '\r';
            text[length++] = '\n';
        }
        length += query(PendingDrop, i, text + length, static_cast<UINT>(size - length));
        text[length] = 0;
    }
    return length;
}

// Places the dropped files' names on the clipboard; the capture then stacks them.
void PlaceNames(DragQueryFileProc query) {
    UINT count = query(PendingDrop, 0xFFFF, nullptr, 0);
    DWORD size = NamesBlockSize(query, count);
    HGLOBAL block;
    LPSTR text = static_cast<LPSTR>(AllocLocked(size, &block));
    if (!text)
        return;
    DWORD length = JoinNames(query, count, text, size);
    GlobalUnlock(block);
    if (length == 0) {
        GlobalFree(block); // no name fits whole: the clipboard keeps what it has
        return;
    }
    if (HGLOBAL smaller = GlobalReAlloc(block, length + 2, GMEM_MOVEABLE))
        block = smaller;
    PutOnClipboard(block); // the notice runs the capture
}

} // namespace

void HandleFileDrop(HWND window, int mode) {
    if (mode == DROP_ARRIVED) {
        auto query = ShellProc<DragQueryFileProc>("DRAGQUERYFILE");
        if (query) {
            PlaceNames(query);
            mode = DROP_FINISH;
        } else {
            mode = DROP_STOP;
        }
    }
    if (mode == DROP_FINISH) {
        if (auto finish = ShellProc<DragFinishProc>("DRAGFINISH"))
            finish(PendingDrop);
        else
            mode = DROP_STOP;
        PendingDrop = 0;
        if (mode == DROP_FINISH)
            return;
    }
    BOOL accept = mode == DROP_ACCEPT;
    if (auto acceptFiles = ShellProc<DragAcceptFilesProc>("DRAGACCEPTFILES")) {
        acceptFiles(window, accept);
    } else {
        accept = FALSE;
        mode = DROP_STOP;
    }
    if (window == Popup)
        PopupAcceptsFiles = static_cast<BYTE>(accept);
    else if (window == StackDialog)
        DialogAcceptsFiles = static_cast<BYTE>(accept);
    // The popup's stop releases the library; so does any stop while the popup takes no
    // files, or a library loaded for a dialog's failed attempt would stay loaded.
    if (mode == DROP_STOP && ShellModule && ShellLoadedByProgram &&
        (window == Popup || !PopupAcceptsFiles))
        ReleaseShell();
}
