// DOS paths over the host's file system. Drives: C: is the program's home
// (${XDG_DATA_HOME:-~/.local/share}/zelvanes), H: is $HOME, Z: is the root. Each component
// of a path is matched case-insensitively against what exists; a missing name is used as
// written. Nothing is ever shortened into another name: a path that is too long or cannot
// be mapped is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win16 {

// The longest full DOS path, as the OFSTRUCT path field holds it (less its NUL).
constexpr size_t kMaxDosPath = 127;

struct ResolvedPath {
    std::string dos;  // full DOS form, existing components spelt as they are on disk
    std::string host; // absolute host path
    bool exists = false;
};

// Makes a DOS path absolute (drive, current directory, "." and "..") without touching the
// disk. Accepts '\' and '/'. nullopt for unknown drives, bad characters, empty components,
// ".." above the root, or a result longer than kMaxDosPath.
std::optional<std::string> FullDosPath(std::string_view path);

// FullDosPath, then each component resolved against the disk.
std::optional<ResolvedPath> ResolveDosPath(std::string_view path);
std::optional<std::string> DosToHostPath(std::string_view path);

// The DOS form of an absolute host path: under C: when inside the program's home, else H:
// when inside $HOME, else Z:. nullopt when a component cannot be written in DOS form.
// The result is not limited in length; callers check it against their fields.
std::optional<std::string> HostToDosPath(std::string_view hostPath);

// The host directory of a drive letter ("" when the drive does not exist).
std::string DriveRoot(char letter);

// Names compared as Windows compares them: the ANSI set's upper case on both sides.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A bare name holds no drive and no separator; OpenFile and the profiles search for it.
bool IsBareFileName(std::string_view path);

// The current directory, "C:\" at start. Setting it needs an existing directory.
std::string DosCurrentDirectory();
bool SetDosCurrentDirectory(std::string_view path);

// The user's home: $HOME when absolute, else the password database's entry, cleaned of
// "." and ".." and doubled '/'; "" when neither is absolute.
std::string HomeDirectory();

// mkdir -p: `path` and each missing directory above it, private to the user. False, with
// errno set, when one cannot be made or a name on the way is not a directory.
bool MakeDirectories(const std::string& path);

// Recomputes the drives from the environment (HOME, XDG_DATA_HOME), creates the home
// when missing, and sets the current directory back to C:\. Tests call it after pointing
// the environment at a scratch directory.
void ResetDrives();

} // namespace win16
