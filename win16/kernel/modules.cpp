// Modules: a fixed table of the system's modules and the program's own, with usage
// counts, file names and the exports the program binds at run time.
#include "kernel/modules.h"
#include "win16/kernel.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Harmless stand-ins until the shell layer registers the real entries.
void StubDragAcceptFiles(HWND, BOOL) {}
// Reports no files and leaves an empty string in a buffer with room, so a caller that reads the
// buffer without checking the result finds no leftover bytes.
UINT StubDragQueryFile(HDROP, UINT, LPSTR buffer, UINT size) {
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}
void StubDragFinish(HDROP) {}

// An entry is hidden by clearing `present` instead of being erased; FindExport skips it until
// ResetModules rebuilds the table.
struct Export {
    const char* name;
    WORD ordinal;
    FARPROC fn;
    bool present = true;
};

// `present` says whether lookups may find the module, `usage` whether it counts as loaded. The two
// are independent: SHELL starts present with a usage of 0.
struct Module {
    const char* name; // module name, upper case
    const char* file; // the DOS path of its file
    HMODULE handle;
    bool system; // always loaded (count never below 1)
    std::vector<Export> exports;
    bool present = true;
    int usage = 0;
};

// What each export points at, kept apart so that a reset keeps registrations.
struct Registry {
    FARPROC dragAcceptFiles = win16::AsFarProc(&StubDragAcceptFiles);
    FARPROC dragQueryFile = win16::AsFarProc(&StubDragQueryFile);
    FARPROC dragFinish = win16::AsFarProc(&StubDragFinish);
};

// Built on first call, so a registration made from another file's start-up code does not depend on
// the order of static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

// Copies the function pointers out of the registry as they stand now. A registration made later
// has to be written into the built table too, which RegisterModuleExport does.
std::vector<Module> MakeTable() {
    const Registry& r = registry();
    std::vector<Module> t = {
        {"ZELBRIM", "C:\\ZELBRIM.EXE", win16::kProgramInstance, true, {}},
        {"KERNEL", "C:\\SYSTEM\\KRNL386.EXE", 0x0117, true, {}},
        {"USER", "C:\\SYSTEM\\USER.EXE", 0x0127, true, {}},
        {"GDI", "C:\\SYSTEM\\GDI.EXE", 0x0137, true, {}},
        {"KEYBOARD", "C:\\SYSTEM\\KEYBOARD.DRV", 0x0147, true, {}},
        {"SHELL",
         "C:\\SYSTEM\\SHELL.DLL",
         0x0157,
         false,
         {{"DRAGACCEPTFILES", 9, r.dragAcceptFiles},
          {"DRAGQUERYFILE", 11, r.dragQueryFile},
          {"DRAGFINISH", 12, r.dragFinish}}},
    };
    for (Module& m : t)
        m.usage = m.system ? 1 : 0;
    return t;
}

std::vector<Module>& table() {
    static std::vector<Module> t = MakeTable();
    return t;
}

// "C:\SYSTEM\SHELL.DLL", "shell.dll" and "SHELL" all name SHELL; an extension, when
// given, must be the file's.
Module* ByName(const char* given) {
    // A value that is really a small integer must not be read as a string.
    if (!given || IS_INTRESOURCE(given))
        return nullptr;
    std::string base = given;
    size_t cut = base.find_last_of("\\/:");
    if (cut != std::string::npos)
        base.erase(0, cut + 1);
    std::string ext;
    // The cut is at the first dot: "shell.dll" gives "shell" and ".dll", while "SHELL." gives the
    // extension ".", which matches no file and is refused.
    size_t dot = base.find('.');
    if (dot != std::string::npos) {
        ext = base.substr(dot);
        base.erase(dot);
    }
    for (Module& m : table()) {
        if (strcasecmp(base.c_str(), m.name) != 0)
            continue;
        // strrchr must find a dot here, so each file name in the table needs an extension. Module
        // names are unique, so a wrong extension ends the search.
        if (!ext.empty() && strcasecmp(ext.c_str(), std::strrchr(m.file, '.')) != 0)
            return nullptr;
        return m.present ? &m : nullptr;
    }
    return nullptr;
}

Module* ByHandle(HANDLE h) {
    for (Module& m : table()) {
        if (m.handle == h && m.present)
            return &m;
    }
    return nullptr;
}

// Passes null through, so it can wrap either lookup directly.
Module* Loaded(Module* m) {
    return m && m->usage > 0 ? m : nullptr;
}

// `name` may carry an ordinal instead of a pointer: the value 11 finds DRAGQUERYFILE. Null is
// refused first, so it is not taken for ordinal 0.
Export* FindExport(Module* m, const char* name) {
    if (!m || !name)
        return nullptr;
    for (Export& e : m->exports) {
        if (!e.present)
            continue;
        // Export names are stored upper case and matched exactly, or by ordinal.
        if (IS_INTRESOURCE(name) ? e.ordinal == reinterpret_cast<uintptr_t>(name)
                                 : std::strcmp(e.name, name) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace

int GetModuleFileName(HINSTANCE instance, LPSTR fileName, int size) {
    // Instance 0 stands for the program itself.
    Module* m = Loaded(ByHandle(instance == 0 ? win16::kProgramInstance : instance));
    if (!m || !fileName || size <= 0)
        return 0;
    // Cut to the buffer, always terminated.
    int n = static_cast<int>(std::strlen(m->file));
    // One byte is kept for the NUL: with a size of 8, "C:\ZELBRIM.EXE" becomes "C:\ZELB" and the
    // result is 7.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(fileName, m->file, static_cast<size_t>(n));
    fileName[n] = '\0';
    return n;
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
    // An integer in place of a name is looked up as a handle, so a loaded module's handle comes
    // back unchanged and an unknown one gives 0.
    Module* m = IS_INTRESOURCE(moduleName)
                    ? ByHandle(static_cast<HANDLE>(reinterpret_cast<uintptr_t>(moduleName)))
                    : ByName(moduleName);
    m = Loaded(m);
    return m ? m->handle : 0;
}

HINSTANCE LoadLibrary(LPCSTR libFileName) {
    Module* m = ByName(libFileName);
    if (!m)
        return 2; // file not found
    // System modules are counted here as well; FreeLibrary takes them back down to 1 at the
    // lowest.
    ++m->usage;
    return m->handle;
}

void FreeLibrary(HINSTANCE library) {
    Module* m = Loaded(ByHandle(library));
    // SHELL loaded twice needs two calls before it counts as unloaded; surplus calls change
    // nothing.
    if (m && m->usage > (m->system ? 1 : 0))
        --m->usage;
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName) {
    // The module must be loaded: SHELL's exports give null before LoadLibrary and again after the
    // last FreeLibrary.
    Export* e = FindExport(Loaded(ByHandle(module)), procName);
    return e ? e->fn : nullptr;
}

// The procedure itself serves as its instance thunk, so FreeProcInstance has nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}

void FreeProcInstance(FARPROC) {}

namespace win16 {

void RegisterModuleExport(const char* module, const char* name, FARPROC fn) {
    if (!module || !name || !fn)
        return;
    Registry& r = registry();
    std::string mod = module;
    if (strcasecmp(mod.c_str(), "SHELL") != 0 && strcasecmp(mod.c_str(), "SHELL.DLL") != 0)
        return;
    if (std::strcmp(name, "DRAGACCEPTFILES") == 0)
        r.dragAcceptFiles = fn;
    else if (std::strcmp(name, "DRAGQUERYFILE") == 0)
        r.dragQueryFile = fn;
    else if (std::strcmp(name, "DRAGFINISH") == 0)
        r.dragFinish = fn;
    else
        return;
    // The registry serves later rebuilds; the table in use holds its own copies and would keep the
    // old function without this loop.
    for (Module& m : table()) {
        if (std::strcmp(m.name, "SHELL") != 0)
            continue;
        for (Export& e : m.exports) {
            if (std::strcmp(e.name, name) == 0)
                e.fn = fn;
        }
    }
}

void RemoveModule(const char* module) {
    // The usage count stays, but neither lookup finds the module any more, so even a handle
    // obtained earlier stops working.
    if (Module* m = ByName(module))
        m->present = false;
}

void RemoveModuleExport(const char* module, const char* name) {
    if (Export* e = FindExport(ByName(module), name))
        e->present = false;
}

void PreloadModule(const char* module) {
    // Shares its count with LoadLibrary: after one preload and one load, a single FreeLibrary
    // leaves the module loaded.
    if (Module* m = ByName(module))
        ++m->usage;
}

int ModuleUsage(const char* module) {
    Module* m = ByName(module);
    return m ? m->usage : -1;
}

void ResetModules() {
    // Registered functions survive because MakeTable reads them from the registry. No Module or
    // Export pointer may be kept across this assignment.
    table() = MakeTable();
}

} // namespace win16
