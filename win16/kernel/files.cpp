// The file calls: _l* handles, OpenFile, GetTempFileName, delete, rename and flush.
#include "kernel/files.h"
#include "kernel/paths.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win16 {
namespace {

// DOS gave programs handles from 5 on; the first five were the standard devices.
constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 64;

std::array<int, kMaxHandles>& Handles() {
    static std::array<int, kMaxHandles> table = [] {
        std::array<int, kMaxHandles> t;
        t.fill(-1);
        return t;
    }();
    return table;
}

HFILE AddHandle(int fd) {
    auto& table = Handles();
    for (int i = 0; i < kMaxHandles; ++i) {
        if (table[i] < 0) {
            table[i] = fd;
            return HFILE(kFirstHandle + i);
        }
    }
    close(fd);
    errno = EMFILE;
    return HFILE_ERROR;
}

int Slot(HFILE file) {
    int i = file - kFirstHandle;
    return (i >= 0 && i < kMaxHandles) ? i : -1;
}

struct Faults {
    int writeFailAt = 0, writesForFail = 0;
    int writeShortAt = 0, writesForShort = 0;
    UINT shortBytes = 0;
    int readFailAt = 0, readsForFail = 0;
    int readShortAt = 0, readsForShort = 0;
    UINT shortReadBytes = 0;
    int createFailAt = 0, creates = 0;
    int tempFailAt = 0, temps = 0;
    int renameFailAt = 0, renames = 0;
    long long diskLeft = -1;
    bool forceCopy = false;
    bool failStepOn = false;
    RenameStep failStep = RenameStep::CreateTemp;
    std::function<void(RenameStep)> observer;
};

Faults& F() {
    static Faults faults;
    return faults;
}

// One-shot countdown: true on the nth call after arming.
bool Hit(int& at, int& count) {
    if (at == 0)
        return false;
    if (++count == at) {
        at = 0;
        return true;
    }
    return false;
}

// Stores up to `size` bytes; `failed` tells a failing write(2) apart from a full disk.
size_t WriteSome(int fd, const void* data, size_t size, bool& failed) {
    failed = false;
    size_t allowed = size;
    Faults& f = F();
    if (f.diskLeft >= 0 && (long long)allowed > f.diskLeft)
        allowed = size_t(f.diskLeft);
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < allowed) {
        ssize_t n = write(fd, p + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = errno != ENOSPC && errno != EDQUOT;
            break;
        }
        done += size_t(n);
    }
    if (f.diskLeft >= 0)
        f.diskLeft -= (long long)done;
    return done;
}

int OpenFlags(int mode) {
    switch (mode & 3) {
    case OF_READ:
        return O_RDONLY;
    case OF_WRITE:
        return O_WRONLY;
    case OF_READWRITE:
        return O_RDWR;
    default:
        return -1;
    }
}

int CreateTruncated(const std::string& host, int attribute) {
    if (Hit(F().createFailAt, F().creates)) {
        errno = EACCES;
        return -1;
    }
    mode_t mode = (attribute & 1) ? 0400 : 0600;
    return open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

std::string DirectoryOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == 0 ? "/" : host.substr(0, slash);
}

std::string BaseName(const std::string& host) {
    return host.substr(host.rfind('/') + 1);
}

void SyncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A new, private file; fails with EEXIST where the name is taken.
int OpenNew(const std::string& host) {
    return open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// A new, private file in `dir` under the first free name `nameFor` makes of a hashed
// number; fills `path`.
int CreateExclusiveIn(const std::string& dir, const std::function<std::string(unsigned)>& nameFor,
                      std::string& path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned n = unsigned(getpid()) * 2654435761u + unsigned(time(nullptr)) + ++counter * 7919u;
        path = (dir == "/" ? "" : dir) + "/" + nameFor(n);
        int fd = OpenNew(path);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// An exclusive, private file beside `target`; fills `tempPath`.
int CreateTempBeside(const std::string& target, std::string& tempPath) {
    std::string stem = ".~" + BaseName(target).substr(0, 64);
    auto nameFor = [&](unsigned n) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".%08x.tmp", n);
        return stem + suffix;
    };
    return CreateExclusiveIn(DirectoryOf(target), nameFor, tempPath);
}

bool StepFails(RenameStep step) {
    return F().failStepOn && F().failStep == step;
}

void Observe(RenameStep step) {
    if (F().observer)
        F().observer(step);
}

// rename(2) for two file systems: copy into an exclusive file beside the target, flush,
// rename it over the target, then remove the source. The target name holds the old file
// until the rename, and the new one after it.
bool CopyingRename(const std::string& from, const std::string& to) {
    struct stat st;
    if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::string temp;
    if (StepFails(RenameStep::CreateTemp))
        return false;
    int out = CreateTempBeside(to, temp);
    if (out < 0)
        return false;
    Observe(RenameStep::CreateTemp);

    auto abandon = [&](int fd) {
        if (fd >= 0)
            close(fd);
        unlink(temp.c_str());
        return false;
    };
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return abandon(out);
    bool ok = true;
    char buffer[65536];
    for (bool first = true;; first = false) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (StepFails(RenameStep::Copy) && (n == 0 || !first)) {
            ok = false; // part of the data is copied when the failure strikes
            break;
        }
        if (n == 0)
            break;
        if (!WriteAllBytes(out, buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    if (!ok || fchmod(out, st.st_mode & 07777) != 0)
        return abandon(out);
    Observe(RenameStep::Copy);

    if (StepFails(RenameStep::Flush) || fsync(out) != 0)
        return abandon(out);
    if (close(out) != 0)
        return abandon(-1);
    Observe(RenameStep::Flush);

    if (StepFails(RenameStep::Replace) || rename(temp.c_str(), to.c_str()) != 0)
        return abandon(-1);
    SyncDirectory(DirectoryOf(to));
    Observe(RenameStep::Replace);

    // The move is complete at the target; a source that stays behind is still reported.
    if (StepFails(RenameStep::RemoveSource) || unlink(from.c_str()) != 0)
        return false;
    SyncDirectory(DirectoryOf(from));
    Observe(RenameStep::RemoveSource);
    return true;
}

UINT DosError(int err, bool parentExists) {
    switch (err) {
    case ENOENT:
        return parentExists ? 2 : 3;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    default:
        return 5;
    }
}

bool DirectoryExists(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file a path finally names: a symbolic link's target (followed through every link,
// whether or not the last one exists yet), else the path itself.
std::string FinalTarget(const std::string& host) {
    std::string path = host;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char link[PATH_MAX];
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return path;
        link[n] = 0;
        path = link[0] == '/' ? std::string(link) : DirectoryOf(path) + "/" + link;
    }
    return path;
}

bool IsReplacementName(const std::string& name, const std::string& prefix) {
    // "~" prefix "-" 8 hex digits ".TMP"
    if (name.size() != prefix.size() + 14 || name[0] != '~' ||
        strncasecmp(name.c_str() + 1, prefix.c_str(), prefix.size()) != 0 ||
        name[prefix.size() + 1] != '-' || strcasecmp(name.c_str() + prefix.size() + 10, ".TMP"))
        return false;
    for (size_t i = prefix.size() + 2; i < prefix.size() + 10; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void RemoveReplacementsIn(const std::string& dir, const std::string& prefix) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    int dfd = dirfd(d);
    while (dirent* e = readdir(d)) {
        struct stat st;
        if (IsReplacementName(e->d_name, prefix) &&
            fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == getuid())
            unlinkat(dfd, e->d_name, 0);
    }
    closedir(d);
}

} // namespace

int OpenRegularFile(const std::string& host, int flags) {
    // Not blocking in open: a FIFO or a device in the file's place is refused, not waited on.
    int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        bool directory = S_ISDIR(st.st_mode);
        close(fd);
        if (!directory)
            ReportNotRegular(host);
        errno = directory ? EISDIR : EACCES;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void ReportNotRegular(const std::string& host) {
    static std::set<std::string> reported;
    if (!reported.insert(host).second)
        return;
    fprintf(stderr, "%s: %s is not a regular file; it is left as it is\n",
            program_invocation_short_name, host.c_str());
}

bool WriteAllBytes(int fd, const void* data, size_t size) {
    bool failed;
    return WriteSome(fd, data, size, failed) == size;
}

bool ReplaceFileContents(const std::string& hostTarget, const std::string& data, unsigned mode) {
    if (Hit(F().renameFailAt, F().renames))
        return false;
    std::string temp;
    int fd = CreateTempBeside(hostTarget, temp);
    if (fd < 0)
        return false;
    bool ok = WriteAllBytes(fd, data.data(), data.size()) && fchmod(fd, mode & 07777) == 0 &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), hostTarget.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    SyncDirectory(DirectoryOf(hostTarget));
    return true;
}

void FailNthWrite(int n) {
    F().writeFailAt = n, F().writesForFail = 0;
}
void ShortNthWrite(int n, UINT bytes) {
    F().writeShortAt = n, F().writesForShort = 0, F().shortBytes = bytes;
}
void FailNthRead(int n) {
    F().readFailAt = n, F().readsForFail = 0;
}
void ShortNthRead(int n, UINT bytes) {
    F().readShortAt = n, F().readsForShort = 0, F().shortReadBytes = bytes;
}
void FailNthCreate(int n) {
    F().createFailAt = n, F().creates = 0;
}
void FailNthTempFileName(int n) {
    F().tempFailAt = n, F().temps = 0;
}
void FailNthRename(int n) {
    F().renameFailAt = n, F().renames = 0;
}
void DiskFullAfter(long long bytes) {
    F().diskLeft = bytes < 0 ? -1 : bytes;
}
void ForceCopyingRename(bool on) {
    F().forceCopy = on;
}
void FailRenameStep(RenameStep step, bool on) {
    F().failStep = step, F().failStepOn = on;
}
void SetRenameObserver(std::function<void(RenameStep)> observer) {
    F().observer = std::move(observer);
}
void ResetFileFaults() {
    F() = Faults{};
}

void ResetFiles() {
    for (int& fd : Handles()) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    ResetFileFaults();
    ResetDrives();
}

int HostDescriptor(HFILE file) {
    int i = Slot(file);
    return i < 0 ? -1 : Handles()[i];
}

} // namespace win16

using namespace win16;

HFILE _lopen(LPCSTR path, int mode) {
    int flags = OpenFlags(mode);
    if (!path || flags < 0)
        return HFILE_ERROR;
    auto r = ResolveDosPath(path);
    if (!r || !r->exists)
        return HFILE_ERROR;
    int fd = OpenRegularFile(r->host, flags);
    return fd < 0 ? HFILE_ERROR : AddHandle(fd);
}

HFILE _lcreat(LPCSTR path, int attribute) {
    if (!path)
        return HFILE_ERROR;
    auto host = DosToHostPath(path);
    if (!host)
        return HFILE_ERROR;
    int fd = CreateTruncated(*host, attribute);
    return fd < 0 ? HFILE_ERROR : AddHandle(fd);
}

UINT _lread(HFILE file, void FAR* buffer, UINT count) {
    int fd = HostDescriptor(file);
    if (fd < 0 || (!buffer && count))
        return UINT(HFILE_ERROR);
    Faults& f = F();
    if (Hit(f.readFailAt, f.readsForFail))
        return UINT(HFILE_ERROR);
    if (Hit(f.readShortAt, f.readsForShort) && f.shortReadBytes < count)
        count = f.shortReadBytes;
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? done : UINT(HFILE_ERROR);
        if (n == 0)
            break;
        done = UINT(done + n);
    }
    return done;
}

UINT _lwrite(HFILE file, const void FAR* buffer, UINT count) {
    int fd = HostDescriptor(file);
    if (fd < 0 || (!buffer && count))
        return UINT(HFILE_ERROR);
    if (count == 0) {
        // As in DOS, writing nothing sets the end of the file at the position.
        off_t at = lseek(fd, 0, SEEK_CUR);
        return (at < 0 || ftruncate(fd, at) != 0) ? UINT(HFILE_ERROR) : 0;
    }
    Faults& f = F();
    if (Hit(f.writeFailAt, f.writesForFail))
        return UINT(HFILE_ERROR);
    if (Hit(f.writeShortAt, f.writesForShort) && f.shortBytes < count)
        count = f.shortBytes;
    bool failed;
    size_t n = WriteSome(fd, buffer, count, failed);
    if (failed && n == 0)
        return UINT(HFILE_ERROR);
    return UINT(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    int fd = HostDescriptor(file);
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (fd < 0 || origin < 0 || origin > 2)
        return HFILE_ERROR;
    off_t at = lseek(fd, offset, whence[origin]);
    if (at < 0 || at > INT32_MAX)
        return HFILE_ERROR;
    return LONG(at);
}

HFILE _lclose(HFILE file) {
    int i = Slot(file);
    if (i < 0 || Handles()[i] < 0)
        return HFILE_ERROR;
    int fd = Handles()[i];
    Handles()[i] = -1;
    return close(fd) == 0 ? 0 : HFILE_ERROR;
}

HFILE OpenFile(LPCSTR path, OFSTRUCT FAR* info, UINT style) {
    if (!info)
        return HFILE_ERROR;
    std::string name = (style & OF_REOPEN) ? std::string(info->szPathName,
                                                         strnlen(info->szPathName, OFS_MAXPATHNAME))
                       : path              ? path
                                           : "";
    info->cBytes = BYTE(sizeof(OFSTRUCT));
    info->fFixedDisk = 1;
    info->nErrCode = 0;
    auto fail = [&](UINT code) {
        info->nErrCode = code;
        return HFILE_ERROR;
    };

    std::optional<ResolvedPath> found;
    if (IsBareFileName(name) && !(style & (OF_CREATE | OF_PARSE))) {
        // The current directory, then the Windows directory; never the host's PATH.
        for (std::string dir : {DosCurrentDirectory(), std::string("C:\\")}) {
            if (dir.back() != '\\')
                dir += '\\';
            auto r = ResolveDosPath(dir + name);
            if (r && r->exists) {
                found = r;
                break;
            }
            if (!found)
                found = r;
        }
    } else {
        found = ResolveDosPath(name);
    }
    if (!found)
        return fail(3);
    if (found->dos.size() >= OFS_MAXPATHNAME)
        return fail(3);
    std::memcpy(info->szPathName, found->dos.c_str(), found->dos.size() + 1);
    if (style & OF_PARSE)
        return 0;

    bool parentExists = DirectoryExists(DirectoryOf(found->host));
    if (style & OF_DELETE) {
        if (!found->exists || DirectoryExists(found->host))
            return fail(found->exists ? 5 : DosError(ENOENT, parentExists));
        return unlink(found->host.c_str()) == 0 ? 1 : fail(DosError(errno, parentExists));
    }
    int fd;
    if (style & OF_CREATE) {
        fd = CreateTruncated(found->host, 0);
    } else {
        int flags = OpenFlags(style);
        if (flags < 0)
            return fail(12);
        if (!found->exists)
            return fail(DosError(ENOENT, parentExists));
        fd = OpenRegularFile(found->host, flags);
    }
    if (fd < 0)
        return fail(DosError(errno, parentExists));
    HFILE h = AddHandle(fd);
    if (h == HFILE_ERROR)
        return fail(4);
    if (style & OF_EXIST)
        _lclose(h);
    return h;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    static const char dir[] = "C:\\";
    if (!buffer || size < sizeof dir)
        return sizeof dir;
    std::memcpy(buffer, dir, sizeof dir);
    return sizeof dir - 1;
}

int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile) {
    if (!tempFile)
        return 0;
    char letter = char(drive & 0x7F);
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    if (letter == 0)
        letter = 'C';
    std::string dir;
    switch (letter) {
    case 'C':
    case 'H':
        dir = std::string{letter, ':', '\\'};
        break;
    case 'Z':
        dir = "Z:\\TMP\\";
        break;
    default:
        return 0;
    }
    std::string pre;
    for (int i = 0; prefix && i < 3 && prefix[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(prefix[i]);
        if (c < 0x20 || std::strchr("<>:\"|?*\\/.", c))
            return 0;
        pre += char(c);
    }
    auto nameFor = [&](unsigned number) {
        char hex[8];
        snprintf(hex, sizeof hex, "%04X", number & 0xFFFF);
        return dir + "~" + pre + hex + ".TMP";
    };
    if (unique != 0) {
        std::string name = nameFor(unique);
        std::memcpy(tempFile, name.c_str(), name.size() + 1);
        return unique;
    }
    if (Hit(F().tempFailAt, F().temps))
        return 0;
    auto home = ResolveDosPath(dir);
    if (!home || !home->exists || !DirectoryExists(home->host))
        return 0;
    static unsigned next = 0;
    if (next == 0)
        next = (unsigned(getpid()) ^ unsigned(time(nullptr))) & 0xFFFF;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        unsigned number = next++ & 0xFFFF;
        if (number == 0)
            continue;
        std::string name = nameFor(number);
        auto r = ResolveDosPath(name);
        if (!r)
            return 0;
        int fd = OpenNew(r->host);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        close(fd);
        std::memcpy(tempFile, name.c_str(), name.size() + 1);
        return int(number);
    }
    return 0;
}

BOOL DosDeleteFile(LPCSTR path) {
    if (!path)
        return FALSE;
    auto r = ResolveDosPath(path);
    if (!r || !r->exists || DirectoryExists(r->host))
        return FALSE;
    return unlink(r->host.c_str()) == 0;
}

BOOL DosRenameFile(LPCSTR from, LPCSTR to) {
    if (!from || !to || Hit(F().renameFailAt, F().renames))
        return FALSE;
    auto src = ResolveDosPath(from);
    auto dst = ResolveDosPath(to);
    if (!src || !dst || !src->exists)
        return FALSE;
    // A link stays a link: its target is what is replaced.
    std::string target = FinalTarget(dst->host);
    if (target == src->host) {
        // The same file: only the spelling of its name may change.
        auto full = FullDosPath(to);
        std::string written = full->substr(full->rfind('\\') + 1);
        target = DirectoryOf(target) + (DirectoryOf(target) == "/" ? "" : "/") + written;
        if (target == src->host)
            return TRUE;
    }
    if (!F().forceCopy) {
        if (rename(src->host.c_str(), target.c_str()) == 0) {
            SyncDirectory(DirectoryOf(target));
            return TRUE;
        }
        if (errno != EXDEV)
            return FALSE;
    }
    return CopyingRename(src->host, target);
}

BOOL DosFlushFile(HFILE file) {
    int fd = HostDescriptor(file);
    return fd >= 0 && fsync(fd) == 0;
}

BOOL GetReplacementFileName(LPCSTR target, LPCSTR prefix, LPSTR tempFile, UINT size) {
    if (!target || !prefix || !tempFile || !*prefix || Hit(F().tempFailAt, F().temps))
        return FALSE;
    auto r = ResolveDosPath(target);
    if (!r)
        return FALSE;
    // In the target's directory as the caller names it, never a link target's: the name
    // then fits whenever the caller's own path does, however deep a link leads. The rename
    // over a link reaches its target, across file systems too.
    std::string hostDir = DirectoryOf(r->host);
    std::string dosDir = r->dos.substr(0, r->dos.rfind('\\') + 1);
    std::string name;
    auto nameFor = [&](unsigned n) {
        char made[64];
        snprintf(made, sizeof made, "~%s-%08X.TMP", prefix, n);
        return name = made;
    };
    // Every name has the same length, whatever the number.
    if (dosDir.size() + nameFor(0).size() >= size)
        return FALSE;
    std::string host;
    int fd = CreateExclusiveIn(hostDir, nameFor, host);
    if (fd < 0)
        return FALSE;
    close(fd);
    std::string dos = dosDir + name;
    std::memcpy(tempFile, dos.c_str(), dos.size() + 1);
    return TRUE;
}

void RemoveReplacementLeftovers(LPCSTR target, LPCSTR prefix) {
    if (!target || !prefix || !*prefix)
        return;
    auto r = ResolveDosPath(target);
    if (!r)
        return;
    std::string here = DirectoryOf(r->host), there = DirectoryOf(FinalTarget(r->host));
    RemoveReplacementsIn(here, prefix);
    if (there != here)
        RemoveReplacementsIn(there, prefix);
}
