// The data file's bytes as the tests write and read them: a header, then records of a tag,
// a length and a NUL-ended text. Written out here, apart from the program's own reader and
// writer, so that a fault there cannot hide in the check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The header of a file whose items hold at most `max` bytes.
inline std::string Header(uint16_t max = 4000) {
    return std::string("qv\x01\x00", 4) + char(max & 0xFF) + char(max >> 8);
}

// One record: 's' for a saved item, 'c' for an item of the stack.
inline std::string Record(char kind, const std::string& text) {
    std::string r = std::string("\x06\x09", 2) + kind + '\0';
    r += char(text.size() & 0xFF);
    r += char(text.size() >> 8);
    r += std::string(2, '\0');
    return r + text + '\0';
}

// A data file as the program writes it: header, saved records, stack records.
inline std::string DataFileBytes(const std::vector<std::string>& saved,
                                 const std::vector<std::string>& stack, uint16_t maxBytes = 4000) {
    std::string bytes = Header(maxBytes);
    for (const auto& t : saved)
        bytes += Record('s', t);
    for (const auto& t : stack)
        bytes += Record('c', t);
    return bytes;
}

// The texts of a file's records, as "s:text" and "c:text", and whether it parsed whole.
inline std::vector<std::string> Records(const std::string& bytes, bool* whole = nullptr) {
    std::vector<std::string> out;
    size_t at = 6;
    bool ok = bytes.size() >= 6 && bytes.compare(0, 4, std::string("qv\x01\x00", 4)) == 0;
    while (ok && at < bytes.size()) {
        if (at + 8 > bytes.size()) {
            ok = false;
            break;
        }
        size_t L = static_cast<unsigned char>(bytes[at + 4]) |
                   (static_cast<unsigned char>(bytes[at + 5]) << 8);
        if (at + 8 + L + 1 > bytes.size() || bytes[at + 8 + L] != 0) {
            ok = false;
            break;
        }
        out.push_back(std::string(1, bytes[at + 2]) + ":" + bytes.substr(at + 8, L));
        at += 8 + L + 1;
    }
    if (whole)
        *whole = ok;
    return out;
}
