// A private home for the targets that touch files: $HOME and $XDG_DATA_HOME point into a
// fresh folder (in memory where /dev/shm is there, so that a million saves cost no disk),
// removed at exit. Movable memory really moves, as in the tests.
#pragma once

#include <string>

namespace fuzz {

// Made on the first call; returns the host folder of drive C:.
const std::string& DriveC();
// Removes everything in C:, the files an earlier input left.
void ClearDriveC();
// Writes a host file whole.
void PutFile(const std::string& path, const void* data, size_t size);
// Reads a host file whole ("" when it is missing).
std::string GetFile(const std::string& path);

} // namespace fuzz
