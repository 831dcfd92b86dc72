// What the desktop drivers (X11 and Wayland) share: the clipboard's limits and text
// conversion, dropped uri-lists, keysyms, and deadlines on the wrapping millisecond clock.
#pragma once

#include "display/driver.h"
#include "win16/types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::display {

// Clipboard limits: UTF-8 bytes above the cap count as no text; an owner that has not
// made progress for the timeout, or has not finished by the overall deadline, is given
// up; so is one still unfinished a while after a later owner's text has been read.
constexpr size_t kClipboardCap = 16u << 20;
constexpr DWORD kClipboardTimeoutMs = 2000;
constexpr DWORD kFetchOverallMs = 10000;
constexpr DWORD kOvertakenMs = 250;
// How long a request to end waits for a clipboard change that is still being read.
constexpr DWORD kEndGraceMs = 1000;

// Drops: the uri-list is bounded, so are the names in it.
constexpr size_t kDropListCap = 1u << 20;
constexpr size_t kDropMaxFiles = 4096;
constexpr DWORD kDropTimeoutMs = 5000;

// Turns a text/uri-list into native absolute paths: file:// URIs of this host only,
// percent-decoded; comments, other schemes, malformed entries and names that hold a NUL
// or a line break are skipped.
std::vector<std::string> UriListToPaths(std::string_view list, std::string_view hostname);

// X keysym to Windows virtual key, 0 when it has none.
UINT KeysymToVk(uint32_t keysym);

// The ANSI bytes of a UTF-8 text with LF line ends, and back.
std::string ClipboardUtf8ToAnsi(std::string_view utf8);
std::string ClipboardAnsiToUtf8(std::string_view ansi);

// Latin-1 (the STRING type) to UTF-8 and back; characters outside Latin-1 become '?', and
// `exact` tells whether nothing was replaced.
std::string Latin1ToUtf8(std::string_view latin1);
std::string Utf8ToLatin1(std::string_view utf8, bool* exact = nullptr);

// The earliest of the times it is given, each compared as a distance from `now`, so that
// the millisecond clock may wrap between them.
class Earliest {
  public:
    explicit Earliest(DWORD now) : now_(now) {}
    void Consider(DWORD t) {
        if (!next_ || static_cast<int32_t>(t - now_) < static_cast<int32_t>(*next_ - now_)) {
            next_ = t;
        }
    }
    void Consider(std::optional<DWORD> t) {
        if (t) {
            Consider(*t);
        }
    }
    std::optional<DWORD> Get() const { return next_; }

  private:
    DWORD now_;
    std::optional<DWORD> next_;
};

// Rectangles of a surface: what two have in common (empty, never inverted), what covers both.
inline ScreenRect Intersect(ScreenRect a, ScreenRect b) {
    ScreenRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

inline ScreenRect Union(ScreenRect a, ScreenRect b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace win16::display
