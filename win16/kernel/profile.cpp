// Initialisation files: GetPrivateProfileString, GetPrivateProfileInt and
// WritePrivateProfileString. Files are shared with other programs, so a write changes one
// key and keeps every other byte; it goes through a temporary file and a rename.
#include "kernel/files.h"
#include "kernel/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace win16 {
namespace {

// Larger files are not initialisation files; they are neither read nor rewritten.
constexpr off_t kMaxProfileBytes = 32 << 20;

struct ProfileFile {
    bool exists = false;
    bool readable = false;
    mode_t mode = 0600;
    std::string host;
    std::string data;
};

std::optional<std::string> ProfileHostPath(LPCSTR file) {
    if (!file || !*file)
        return std::nullopt;
    std::string_view name = file;
    if (IsBareFileName(name))
        return DosToHostPath(std::string("C:\\") + file);
    return DosToHostPath(name);
}

// What tells one state of a file from another without reading it.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
};

FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime == b.mtime &&
           a.ctime == b.ctime;
}

// The last file read or written, so that a start that reads a dozen keys reads the file
// once. It stands while the file on disk has the identity it had then.
struct ProfileCache {
    bool valid = false;
    FileIdentity identity;
    ProfileFile file;
};

ProfileCache& Cache() {
    static ProfileCache cache;
    return cache;
}

uint32_t& Reads() {
    static uint32_t reads = 0;
    return reads;
}

// A file changed within the clock's resolution of its reading may change again with the
// same identity, so it is not kept.
constexpr long kRacyNanoseconds = 50'000'000;

bool SettledBefore(const timespec& changed, const timespec& now) {
    long long ns =
        (now.tv_sec - changed.tv_sec) * 1'000'000'000LL + (now.tv_nsec - changed.tv_nsec);
    return ns > kRacyNanoseconds;
}

void Remember(const ProfileFile& p, const struct stat& st) {
    ProfileCache& c = Cache();
    c.valid = true;
    c.identity = IdentityOf(st);
    c.file = p;
}

void Forget() {
    Cache().valid = false;
}

ProfileFile Load(const std::string& host) {
    ProfileFile p;
    p.host = host;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return p;
    const ProfileCache& c = Cache();
    if (c.valid && c.file.host == host && c.identity == IdentityOf(st))
        return c.file;
    p.exists = true;
    p.mode = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode))
        ReportNotRegular(host);
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes)
        return p;
    timespec before;
    clock_gettime(CLOCK_REALTIME, &before);
    int fd = OpenRegularFile(host, O_RDONLY);
    if (fd < 0)
        return p;
    ++Reads();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        p.data.append(buffer, size_t(n));
        if (p.data.size() > size_t(kMaxProfileBytes)) {
            ok = false; // grew while we read it
            break;
        }
    }
    struct stat read;
    bool known = fstat(fd, &read) == 0;
    close(fd);
    p.readable = ok;
    if (!ok)
        p.data.clear();
    if (ok && known && SettledBefore(read.st_ctim, before))
        Remember(p, read);
    return p;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Line {
    size_t begin, end, next; // content is [begin, end); the line ending runs to next
    std::string_view text;
};

std::vector<Line> SplitLines(const std::string& data) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i < data.size()) {
        // CR LF, LF or a lone CR ends a line: no value ever holds a line break.
        size_t end = data.find_first_of("\r\n", i);
        size_t next = end == std::string::npos ? data.size() : end + 1;
        if (end == std::string::npos)
            end = data.size();
        else if (data[end] == '\r' && next < data.size() && data[next] == '\n')
            ++next;
        lines.push_back({i, end, next, std::string_view(data).substr(i, end - i)});
        i = next;
    }
    return lines;
}

std::optional<std::string_view> SectionName(const Line& line) {
    std::string_view t = Trim(line.text);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    t.remove_prefix(1);
    size_t close = t.find(']');
    return Trim(close == std::string_view::npos ? t : t.substr(0, close));
}

struct Entry {
    std::string_view key, value;
};

std::optional<Entry> KeyOf(const Line& line) {
    std::string_view t = Trim(line.text);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    std::string_view value = t.substr(eq + 1);
    value = value.substr(0, value.find('\0'));
    return Entry{Trim(t.substr(0, eq)), Trim(value)};
}

// A section: its header line and the lines up to the next header.
struct Section {
    size_t header, first, last; // line indices; lines [first, last) are the body
};

std::vector<Section> SectionsNamed(const std::vector<Line>& lines, std::string_view name) {
    std::vector<Section> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto n = SectionName(lines[i]);
        if (!n)
            continue;
        if (!found.empty() && found.back().last == SIZE_MAX)
            found.back().last = i;
        if (SameNameIgnoringCase(*n, name))
            found.push_back({i, i + 1, SIZE_MAX});
    }
    if (!found.empty() && found.back().last == SIZE_MAX)
        found.back().last = lines.size();
    return found;
}

// Copies names as a list of NUL-terminated strings ending with an extra NUL, cut as
// Windows cuts it (the count is then size - 2).
int CopyList(const std::vector<std::string_view>& names, LPSTR out, int size) {
    int pos = 0;
    for (std::string_view name : names) {
        if (pos + int(name.size()) + 1 > size - 1) {
            if (size < 2) {
                out[0] = 0;
                return 0;
            }
            int room = size - 2 - pos;
            if (room > 0)
                std::memcpy(out + pos, name.data(), size_t(room));
            out[size - 2] = 0;
            out[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(out + pos, name.data(), name.size());
        pos += int(name.size());
        out[pos++] = 0;
    }
    out[pos] = 0;
    return pos;
}

void AddUnique(std::vector<std::string_view>& names, std::string_view name) {
    for (auto n : names)
        if (SameNameIgnoringCase(n, name))
            return;
    names.push_back(name);
}

int CopyText(std::string_view text, LPSTR out, int size) {
    text = text.substr(0, text.find('\0'));
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return int(n);
}

std::string LineEnding(const std::string& data) {
    size_t nl = data.find('\n');
    if (nl == std::string::npos)
        return "\r\n";
    return (nl > 0 && data[nl - 1] == '\r') ? "\r\n" : "\n";
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The file's new content, or nullopt when nothing changes.
std::optional<std::string> Edit(const std::string& data, std::string_view section, LPCSTR key,
                                LPCSTR value) {
    std::vector<Line> lines = SplitLines(data);
    std::vector<Section> sections = SectionsNamed(lines, section);
    std::string eol = LineEnding(data);

    if (!key) { // delete every section of that name
        if (sections.empty())
            return std::nullopt;
        std::string out;
        size_t from = 0;
        for (const Section& s : sections) {
            out.append(data, from, lines[s.header].begin - from);
            from = s.last < lines.size() ? lines[s.last].begin : data.size();
        }
        out.append(data, from, std::string::npos);
        return out;
    }
    std::string_view k = Trim(key);

    if (!value) { // delete the key
        if (sections.empty())
            return std::nullopt;
        const Section& s = sections.front();
        std::string out;
        size_t from = 0;
        for (size_t i = s.first; i < s.last; ++i) {
            auto e = KeyOf(lines[i]);
            if (e && SameNameIgnoringCase(e->key, k)) {
                out.append(data, from, lines[i].begin - from);
                from = lines[i].next;
            }
        }
        if (from == 0)
            return std::nullopt;
        out.append(data, from, std::string::npos);
        return out;
    }

    std::string newLine = std::string(k) + "=" + value;
    if (sections.empty()) {
        std::string out = data;
        if (!out.empty()) {
            if (out.back() != '\n')
                out += eol;
            if (!Trim(lines.back().text).empty())
                out += eol;
        }
        out += "[" + std::string(section) + "]" + eol + newLine + eol;
        return out;
    }
    const Section& s = sections.front();
    for (size_t i = s.first; i < s.last; ++i) {
        const Line& line = lines[i];
        auto e = KeyOf(line);
        if (!e || !SameNameIgnoringCase(e->key, k))
            continue;
        // Keep the key as the file spells it and the blanks that follow the '='.
        size_t eq = data.find('=', line.begin);
        size_t start = eq + 1;
        while (start < line.end && IsBlank(data[start]))
            ++start;
        if (std::string_view(data).substr(start, line.end - start) == value)
            return std::nullopt;
        return data.substr(0, start) + value + data.substr(line.end);
    }
    // Append behind the section's last line that is not blank.
    size_t after = s.header;
    for (size_t i = s.first; i < s.last; ++i)
        if (!Trim(lines[i].text).empty())
            after = i;
    const Line& last = lines[after];
    std::string insert = (last.next == last.end ? eol : "") + newLine + eol;
    return data.substr(0, last.next) + insert + data.substr(last.next);
}

} // namespace

uint32_t ProfileFileReads() {
    return Reads();
}

} // namespace win16

using namespace win16;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, int size,
                            LPCSTR file) {
    if (!result || size <= 0)
        return 0;
    std::string_view fallback = defaultValue ? defaultValue : "";
    auto host = ProfileHostPath(file);
    if (!host)
        return section && key ? CopyText(fallback, result, size) : CopyList({}, result, size);
    ProfileFile p = Load(*host);
    std::vector<Line> lines = SplitLines(p.data);

    if (!section) {
        std::vector<std::string_view> names;
        for (const Line& line : lines)
            if (auto n = SectionName(line))
                AddUnique(names, *n);
        return CopyList(names, result, size);
    }
    std::vector<Section> sections = SectionsNamed(lines, Trim(section));
    if (!key) {
        std::vector<std::string_view> names;
        if (!sections.empty())
            for (size_t i = sections[0].first; i < sections[0].last; ++i)
                if (auto e = KeyOf(lines[i]); e && !e->key.empty())
                    AddUnique(names, e->key);
        return CopyList(names, result, size);
    }
    std::string_view k = Trim(key);
    if (!sections.empty()) {
        for (size_t i = sections[0].first; i < sections[0].last; ++i) {
            auto e = KeyOf(lines[i]);
            if (e && SameNameIgnoringCase(e->key, k))
                return CopyText(e->value, result, size);
        }
    }
    return CopyText(fallback, result, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    if (!section || !key)
        return UINT(defaultValue);
    // A marker no value can hold tells a missing key from an empty one.
    static const char missing[] = "\x01";
    char buffer[64];
    GetPrivateProfileString(section, key, missing, buffer, sizeof buffer, file);
    if (std::strcmp(buffer, missing) == 0)
        return UINT(defaultValue);
    const char* p = buffer;
    while (IsBlank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint32_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10 + uint32_t(*p - '0');
    return UINT(negative ? 0u - n : n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section)
        return section == nullptr && key == nullptr && value == nullptr; // a flush request
    std::string_view s = Trim(section);
    // Nothing may break the file's line structure or read back as something else.
    if (s.empty() || HasLineBreak(s) || s.find(']') != std::string_view::npos)
        return FALSE;
    if (key) {
        std::string_view k = Trim(key);
        if (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos ||
            k.front() == ';' || k.front() == '[')
            return FALSE;
    }
    if (value && HasLineBreak(value))
        return FALSE;
    auto host = ProfileHostPath(file);
    if (!host)
        return FALSE;
    ProfileFile p = Load(*host);
    if (p.exists && !p.readable)
        return FALSE;
    if (!p.exists && (!key || !value))
        return TRUE; // nothing to delete
    auto edited = Edit(p.data, s, key, value);
    if (!edited)
        return TRUE;
    std::string target = p.host;
    if (p.exists) {
        // Rewrite the file a link points at, not the link.
        if (char* real = realpath(p.host.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (!ReplaceFileContents(target, *edited, p.mode)) {
        Forget();
        return FALSE;
    }
    // What was just written is what the next read would find.
    struct stat st;
    if (stat(p.host.c_str(), &st) == 0) {
        p.exists = p.readable = true;
        p.data = std::move(*edited);
        Remember(p, st);
    } else {
        Forget();
    }
    return TRUE;
}
