// Clipboard text between the desktop (UTF-8, LF line ends) and the program (the ANSI set,
// CR LF line ends).
#include "display/bridge.h"
#include "kernel/charset.h"

namespace win16::display {

std::string ClipboardUtf8ToAnsi(std::string_view utf8) {
    // The clipboard's text ends at a NUL, as CF_TEXT does.
    size_t nul = utf8.find('\0');
    if (nul != std::string_view::npos) {
        utf8 = utf8.substr(0, nul);
    }
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 32);
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) {
            crlf += '\r';
        }
        crlf += utf8[i];
    }
    return Utf8ToAnsi(crlf);
}

std::string ClipboardAnsiToUtf8(std::string_view ansi) {
    std::string utf8 = AnsiToUtf8(ansi);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        out += utf8[i];
    }
    return out;
}

} // namespace win16::display
