// KERNEL: global memory, strings, the ANSI character set, files, profiles, modules, time.
#pragma once

#include "win16/types.h"

#include <string_view>
#include <type_traits>

// ---- Global memory -------------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Sizes are exact; a block of 0 bytes or above 16 MB - 64 KB is refused. GlobalFree
// gives 0 on success and the handle when it is invalid or still locked. GlobalReAlloc
// moves a locked or fixed block only when its flags hold GMEM_MOVEABLE.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
void FAR* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
DWORD GlobalCompact(DWORD minFree);
UINT GlobalFlags(HGLOBAL mem);

// ---- Strings and numbers -------------------------------------------------------------
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
int MulDiv(int number, int numerator, int denominator);

// wsprintf with the Win16 rules: at most 1024 bytes, %d %i %u %x %X %c take 16-bit
// values, %ld %li %lu %lx %lX 32-bit ones, %s a string. Arguments are captured with
// their types, so nothing is read from a C vararg list.
namespace win16 {
struct FormatArg {
    enum Kind : uint8_t { Integer, String } kind;
    int64_t value;
    const char* text;
};
int FormatArgs(LPSTR out, LPCSTR format, const FormatArg* args, size_t count);

template <typename T> FormatArg MakeFormatArg(T v) {
    using U = std::decay_t<T>;
    using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_pointer_v<U> &&
                  (std::is_same_v<Pointee, char> || std::is_same_v<Pointee, unsigned char> ||
                   std::is_same_v<Pointee, signed char>)) {
        return FormatArg{FormatArg::String, 0, reinterpret_cast<const char*>(v)};
    } else if constexpr (std::is_pointer_v<U>) {
        return FormatArg{FormatArg::Integer, static_cast<int64_t>(reinterpret_cast<intptr_t>(v)),
                         nullptr};
    } else {
        static_assert(std::is_integral_v<U> || std::is_enum_v<U>,
                      "wsprintf takes integers and strings");
        return FormatArg{FormatArg::Integer, static_cast<int64_t>(v), nullptr};
    }
}
} // namespace win16

template <typename... Args> int wsprintf(LPSTR out, LPCSTR format, Args... args) {
    const win16::FormatArg list[sizeof...(Args) + 1] = {win16::MakeFormatArg(args)...};
    return win16::FormatArgs(out, format, list, sizeof...(Args));
}

// ---- The ANSI character set: UTF-8 under a UTF-8 locale, Windows-1252 otherwise -----
LPSTR AnsiLower(LPSTR s);
LPSTR AnsiUpper(LPSTR s);
UINT AnsiLowerBuff(LPSTR s, UINT length);
UINT AnsiUpperBuff(LPSTR s, UINT length);
void OemToAnsi(LPCSTR oem, LPSTR ansi);
void AnsiToOem(LPCSTR ansi, LPSTR oem);
// Steps over one whole character (a UTF-8 sequence counts as one; an invalid byte too).
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// ---- Files with DOS paths ------------------------------------------------------------
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define OFS_MAXPATHNAME 128
#define TF_FORCEDRIVE ((BYTE)0x80)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};
using LPOFSTRUCT = OFSTRUCT*;

HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);
UINT _lread(HFILE file, void FAR* buffer, UINT count);
UINT _lwrite(HFILE file, const void FAR* buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);
HFILE OpenFile(LPCSTR path, OFSTRUCT FAR* info, UINT style);
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile);
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

// The operating system's own calls that Win16 programs reached through DOS.
BOOL DosDeleteFile(LPCSTR path);
// Replaces the target atomically, also across file systems.
BOOL DosRenameFile(LPCSTR from, LPCSTR to);
// A new exclusive private file for the replacement of `target`, made in the directory that
// `target` names (also when it is a symbolic link: DosRenameFile replaces the link's
// target and the link stays), named "~<prefix>-<8 hex digits>.TMP": the name is the
// directory's and 14 characters more than the prefix. Its DOS path goes to tempFile (size
// bytes); FALSE when none could be made or the path does not fit.
BOOL GetReplacementFileName(LPCSTR target, LPCSTR prefix, LPSTR tempFile, UINT size);
// Removes what GetReplacementFileName made with this prefix in the directory of
// `target` and in the directory of its link target: the leftovers of interrupted saves.
void RemoveReplacementLeftovers(LPCSTR target, LPCSTR prefix);
// Forces written data to the disk; FALSE when it could not be stored.
BOOL DosFlushFile(HFILE file);
// The system's words for why the file call just made failed ("No such file or directory",
// "No space left on device"), for a report that names the reason; ask before any other
// file call. The length copied, at most size - 1.
UINT GetFileErrorText(LPSTR buffer, UINT size);
// The DOS path, ending in a backslash, of the directory `name` in the user's state
// directory (${XDG_STATE_HOME:-~/.local/state}): what a program keeps for the user that
// is neither settings nor data. Made private (0700) when missing. The length copied; 0
// when it cannot be made or its path does not fit.
UINT GetStateDirectory(LPCSTR name, LPSTR buffer, UINT size);

// ---- Profiles ------------------------------------------------------------------------
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, int size,
                            LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---- Modules and system --------------------------------------------------------------
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
#define HINSTANCE_ERROR ((HINSTANCE)32)

int GetModuleFileName(HINSTANCE instance, LPSTR fileName, int size);
HMODULE GetModuleHandle(LPCSTR moduleName);
HINSTANCE LoadLibrary(LPCSTR libFileName);
void FreeLibrary(HINSTANCE library);
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName);
UINT SetErrorMode(UINT mode);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
DWORD GetVersion();
DWORD GetTickCount();
void Yield();
// A line for whoever watches the program: on this system, its standard error (the session's
// log), behind the program's name.
void OutputDebugString(LPCSTR text);
