// The internal module table behind GetModuleHandle, LoadLibrary and GetProcAddress.
#pragma once

#include "win16/types.h"

namespace win16 {

// The program's instance (and module) handle, handed to its entry.
constexpr HINSTANCE kProgramInstance = 0x1A57;

// A typed function as an export's FARPROC (through void(*)(), the cast that keeps the
// pointer and is meant for this); callers cast it back to the same type.
template <typename R, typename... A> FARPROC AsFarProc(R (*fn)(A...)) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

// Sets the function behind an export (module by name, "SHELL" or "SHELL.DLL"; export
// by its upper-case name). Until then an entry points at a harmless stub. Call it from
// code that is surely linked (the layer's start-up), not from a static initialiser of
// an otherwise unused object file. Unknown modules or names are ignored.
void RegisterModuleExport(const char* module, const char* name, FARPROC fn);

// Tests: the module is not on the system (LoadLibrary fails with 2, file not found).
void RemoveModule(const char* module);
// Tests: the module lacks one export (GetProcAddress gives null).
void RemoveModuleExport(const char* module, const char* name);
// Tests: another program holds the module loaded, so GetModuleHandle finds it at once.
void PreloadModule(const char* module);
// The module's usage count, 0 when present but not loaded, -1 when removed or unknown.
int ModuleUsage(const char* module);
// Back to the start: every module and export present, libraries not loaded.
void ResetModules();

} // namespace win16
