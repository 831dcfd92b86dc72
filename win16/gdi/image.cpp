// The text image format of our icons and cursors, and the icon handle table.
#include "gdi/image.h"

#include <charconv>
#include <map>
#include <string>

namespace win16 {
namespace {

// Parses the text image format one line at a time into ARGB pixels and keeps finished images in a
// process-wide table under handles 0x1000 to 0x1FFF. Decoding and the table are independent:
// DecodeImage returns an image by value, and CreateIconFromImage stores its own copy of whatever
// image it accepts. LookupIcon hands out a pointer into the table, which stays valid while other
// icons come and go and ends when DestroyIconImage erases that handle.
constexpr int kMaxSide = 256;

// Cuts one line off the front of rest, without its line feed or a carriage return before it. A
// last line with no line feed leaves rest empty, which callers test to detect the end.
std::string_view NextLine(std::string_view& rest) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be digits of the base: "12x" stops early and fails. A minus sign parses, so
// callers check the range.
bool Number(std::string_view s, int& out, int base = 10) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

struct IconTable {
    std::map<HICON, Image> images;
    HICON next = 0x1000;
};
IconTable& icons() {
    static IconTable t;
    return t;
}

} // namespace

std::optional<Image> DecodeImage(std::string_view bytes) {
    std::string_view rest = bytes;
    auto head = Words(NextLine(rest));
    Image img;
    if ((head.size() != 3 && head.size() != 5) || head[0] != "zimage")
        return std::nullopt;
    if (!Number(head[1], img.width) || !Number(head[2], img.height))
        return std::nullopt;
    // Checked before anything is reserved, so an image holds at most 256 * 256 pixels.
    if (img.width < 1 || img.height < 1 || img.width > kMaxSide || img.height > kMaxSide)
        return std::nullopt;
    if (head.size() == 5) {
        if (!Number(head[3], img.hotX) || !Number(head[4], img.hotY))
            return std::nullopt;
        if (img.hotX < 0 || img.hotY < 0 || img.hotX >= img.width || img.hotY >= img.height)
            return std::nullopt;
    }
    std::map<char, uint32_t> palette;
    for (;;) {
        if (rest.empty())
            return std::nullopt;
        std::string_view line = NextLine(rest);
        if (line == "pixels")
            break;
        // Comments are tested before colours, so ';' can't serve as a palette character.
        if (line.empty() || line[0] == ';')
            continue;
        if (line.size() < 3 || line[1] != ' ')
            return std::nullopt;
        std::string_view value = line.substr(2);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        uint32_t argb = 0;
        if (value != "none") {
            int rgb = 0;
            if (value.size() != 6 || !Number(value, rgb, 16))
                return std::nullopt;
            // FF0000 becomes 0xFFFF0000, fully opaque; "none" stays 0.
            argb = 0xFF000000u | static_cast<uint32_t>(rgb);
        }
        palette[line[0]] = argb;
    }
    img.pixels.reserve(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
        if (rest.empty())
            return std::nullopt;
        std::string_view line = NextLine(rest);
        if (static_cast<int>(line.size()) != img.width)
            return std::nullopt;
        for (char c : line) {
            auto it = palette.find(c);
            if (it == palette.end())
                return std::nullopt;
            img.pixels.push_back(it->second);
        }
    }
    return img;
}

HICON CreateIconFromImage(const Image& image) {
    IconTable& t = icons();
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return 0;
    // There are exactly 0x1000 handle values, so below this count the search for a free one must
    // end.
    if (t.images.size() >= 0x1000)
        return 0;
    while (t.images.count(t.next))
        t.next = t.next >= 0x1FFF ? 0x1000 : t.next + 1;
    HICON h = t.next;
    t.next = t.next >= 0x1FFF ? 0x1000 : t.next + 1;
    t.images.emplace(h, image);
    return h;
}

const Image* LookupIcon(HICON icon) {
    auto it = icons().images.find(icon);
    return it == icons().images.end() ? nullptr : &it->second;
}

void DestroyIconImage(HICON icon) {
    icons().images.erase(icon);
}

} // namespace win16
