// Internal side of the file calls: the pieces the profiles share, and fault injection for
// tests.
#pragma once

#include "win16/kernel.h"

#include <functional>
#include <string>

namespace win16 {

// open(2) of a regular file only, without blocking on a FIFO or a device; anything else
// is reported once on stderr and refused (-1, errno EACCES; EISDIR for a directory).
int OpenRegularFile(const std::string& host, int flags);
void ReportNotRegular(const std::string& host);

// ---- Shared with the profile code ---------------------------------------------------
// Writes all of `data` to `fd`, honouring the injected disk limit. False on any shortfall.
bool WriteAllBytes(int fd, const void* data, size_t size);

// Replaces hostTarget by a new file holding `data`, through an exclusive temporary file in
// the target's directory that is written, flushed and renamed over: a crash leaves the old
// file or the new one. `mode` applies to the new file.
bool ReplaceFileContents(const std::string& hostTarget, const std::string& data, unsigned mode);

// ---- Fault injection (tests) ---------------------------------------------------------
// Counts start at the call that sets them; n is 1-based; 0 switches the fault off.
void FailNthWrite(int n);              // the nth _lwrite fails: HFILE_ERROR, nothing written
void ShortNthWrite(int n, UINT bytes); // the nth _lwrite stores only `bytes` bytes
void FailNthRead(int n);               // the nth _lread fails: HFILE_ERROR, nothing read
void ShortNthRead(int n, UINT bytes);  // the nth _lread reads at most `bytes` bytes
void FailNthCreate(int n);             // the nth _lcreat (and OpenFile OF_CREATE) fails
void FailNthTempFileName(int n);       // the nth GetTempFileName that creates a file (or
                                       // GetReplacementFileName) gives 0
void FailNthRename(int n);             // the nth DosRenameFile or profile write fails at once
void DiskFullAfter(long long bytes);   // every write stops once `bytes` more have been stored
                                       // (negative: no limit)

// The steps of a rename across file systems, in order.
enum class RenameStep { CreateTemp, Copy, Flush, Replace, RemoveSource };
// Makes DosRenameFile take the copying path even on one file system.
void ForceCopyingRename(bool on);
// The copying rename fails at this step; `on` false switches it off.
void FailRenameStep(RenameStep step, bool on = true);
// Called after each completed step of a copying rename.
void SetRenameObserver(std::function<void(RenameStep)> observer);

// Clears every injected fault.
void ResetFileFaults();

// Closes every open HFILE, clears the faults and recomputes the drives (ResetDrives).
void ResetFiles();

// How often an initialisation file has been read from disk rather than from the cache.
uint32_t ProfileFileReads();

// The host descriptor behind an HFILE, -1 when the handle is not open.
int HostDescriptor(HFILE file);

} // namespace win16
