// Clipboard text between the desktop (UTF-8, LF line ends, or Latin-1 for the STRING type)
// and the program (the ANSI set, CR LF line ends).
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
        // Only a bare LF gains a CR, so line ends that are already CR LF aren't doubled:
        // "a\nb\r\n" becomes "a\r\nb\r\n". The i == 0 test keeps the look back inside the text.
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
        // Drops a CR only when an LF follows directly; a lone CR, even as the last byte, is kept.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        out += utf8[i];
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 gives 0xC3 (top two bits), then 0xA9 (low
            // six).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Malformed input is marked as 0xFFFD, which lies above 0xFF and so takes the same '?' path as a
// real character outside Latin-1 and clears `exact`.
std::string Utf8ToLatin1(std::string_view s, bool* exact) {
    std::string out;
    bool ok = true;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        } else {
            cp = 0xFFFD;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text consumes only its lead byte; the bytes
            // left are then decoded on their own.
            if (i + len > s.size()) {
                cp = 0xFFFD;
                len = 1;
            } else {
                // The shift leaves the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for
                // lengths 2, 3 and 4. 0xC3 0xA9 gives 3, then 0xE9.
                cp = c & (0x7F >> len);
                for (size_t k = 1; k < len; ++k) {
                    unsigned char d = static_cast<unsigned char>(s[i + k]);
                    if ((d & 0xC0) != 0x80) {
                        cp = 0xFFFD;
                        // Resumes at the byte that broke the sequence, so it isn't lost; k starts
                        // at 1, so the loop still advances.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (d & 0x3F);
                }
            }
        }
        if (cp <= 0xFF) {
            out += static_cast<char>(cp);
        } else {
            out += '?';
            ok = false;
        }
        i += len;
    }
    if (exact) {
        *exact = ok;
    }
    return out;
}

} // namespace win16::display
