// The text model of the edit boxes. Widths add up from each character's advance, kept
// per font, so a 32000-byte text wraps and measures in one pass over its bytes.
#include "user/edit_text.h"

#include "kernel/charset.h"
#include "user/controls_internal.h"

#include <algorithm>
#include <cctype>

namespace win16::ctl {

bool IsWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_';
}

size_t NextCharIn(std::string_view s, size_t pos) {
    if (pos >= s.size())
        return s.size();
    if (s.compare(pos, 2, "\r\n") == 0)
        return pos + 2;
    return pos + DecodeAnsi(s.substr(pos)).length;
}

size_t CharStartIn(std::string_view s, size_t pos) {
    if (pos == 0 || pos >= s.size())
        return std::min(pos, s.size());
    // A character takes at most 4 bytes: its start is at most 3 back.
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        AnsiChar c = DecodeAnsi(s.substr(pos - back));
        if (c.valid && c.length > back)
            return pos - back;
    }
    return pos;
}

size_t WholeCharsWithin(std::string_view s, size_t room) {
    if (s.size() <= room)
        return s.size();
    size_t cut = CharStartIn(s, room);
    if (cut > 0 && s.compare(cut - 1, 2, "\r\n") == 0)
        cut--; // nor a line break
    return cut;
}

std::string TypedChar::Take(unsigned char byte) {
    if (byte < 0x80 || ActiveCharset() != Charset::Utf8) {
        pending_.clear();
        return std::string(1, static_cast<char>(byte));
    }
    bool continuation = (byte & 0xC0) == 0x80;
    if (!continuation)
        pending_.clear(); // a new character starts; an unfinished one is dropped
    else if (pending_.empty())
        return {};
    pending_ += static_cast<char>(byte);
    AnsiChar c = DecodeAnsi(pending_);
    if (c.valid && c.length == pending_.size())
        return std::exchange(pending_, {});
    if (pending_.size() >= 4)
        pending_.clear();
    return {};
}

int EditText::Next(int pos) const {
    return static_cast<int>(NextCharIn(text, static_cast<size_t>(std::max(pos, 0))));
}

int EditText::Prev(int pos) const {
    if (pos <= 0)
        return 0;
    if (pos >= 2 && text.compare(static_cast<size_t>(pos - 2), 2, "\r\n") == 0)
        return pos - 2;
    const char* base = text.c_str();
    return static_cast<int>(AnsiPrev(base, base + pos) - base);
}

int EditText::CharStart(int pos) const {
    return static_cast<int>(CharStartIn(text, static_cast<size_t>(std::max(pos, 0))));
}

int EditText::WordLeft(int pos) const {
    pos = Prev(pos);
    while (pos > 0 && !IsWordChar(text[static_cast<size_t>(pos)]))
        pos = Prev(pos);
    while (pos > 0 && IsWordChar(text[static_cast<size_t>(Prev(pos))]))
        pos = Prev(pos);
    return pos;
}

int EditText::WordRight(int pos) const {
    while (pos < Length() && IsWordChar(text[static_cast<size_t>(pos)]))
        pos = Next(pos);
    while (pos < Length() && !IsWordChar(text[static_cast<size_t>(pos)]) &&
           text[static_cast<size_t>(pos)] != '\r')
        pos = Next(pos);
    return pos;
}

std::pair<int, int> EditText::WordAt(int pos) const {
    int a = pos, b = pos;
    while (a > 0 && IsWordChar(text[static_cast<size_t>(Prev(a))]))
        a = Prev(a);
    while (b < Length() && IsWordChar(text[static_cast<size_t>(b)]))
        b = Next(b);
    return {a, b};
}

void EditText::SetFont(HFONT font) {
    font_ = font;
    std::fill(std::begin(singleKnown_), std::end(singleKnown_), false);
    wide_.clear();
}

int EditText::Advance(int from, int to) {
    std::string_view c =
        std::string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    if (c.size() == 1) {
        unsigned char u = static_cast<unsigned char>(c[0]);
        if (!singleKnown_[u]) {
            single_[u] = TextWidth(font_, c);
            singleKnown_[u] = true;
        }
        return single_[u];
    }
    auto found = wide_.find(std::string(c));
    if (found != wide_.end())
        return found->second;
    int w = TextWidth(font_, c);
    wide_.emplace(std::string(c), w);
    return w;
}

int EditText::Width(int from, int to) {
    int w = 0;
    for (int p = from; p < to;) {
        int q = std::min(Next(p), to);
        w += Advance(p, q);
        p = q;
    }
    return w;
}

void EditText::WrapParagraph(int start, int end, int wrapWidth) {
    int lineStart = start;
    while (true) {
        int w = 0, fit = lineStart, lastBreak = -1;
        bool over = false;
        for (int p = lineStart; p < end;) {
            int q = Next(p);
            int cw = Advance(p, q);
            if (w + cw > wrapWidth) {
                over = true;
                break;
            }
            w += cw;
            if (text[static_cast<size_t>(p)] == ' ')
                lastBreak = q;
            fit = q;
            p = q;
        }
        if (!over)
            break;
        int cut = lastBreak > lineStart ? lastBreak : (fit > lineStart ? fit : Next(lineStart));
        lines.push_back({lineStart, cut - lineStart});
        lineStart = cut;
    }
    lines.push_back({lineStart, end - lineStart});
}

void EditText::Layout(bool multiLine, int wrapWidth) {
    lines.clear();
    if (!multiLine) {
        lines.push_back({0, Length()});
        return;
    }
    int n = Length();
    int start = 0;
    while (true) {
        int end = start;
        while (end < n && text[static_cast<size_t>(end)] != '\r' &&
               text[static_cast<size_t>(end)] != '\n')
            end++;
        if (wrapWidth > 0)
            WrapParagraph(start, end, wrapWidth);
        else
            lines.push_back({start, end - start});
        if (end >= n)
            break;
        start = end + (text.compare(static_cast<size_t>(end), 2, "\r\n") == 0 ? 2 : 1);
        if (start >= n) {
            lines.push_back({n, 0});
            break;
        }
    }
}

int EditText::LineOf(int pos) const {
    // The last line that starts at or before pos.
    auto after = std::upper_bound(lines.begin(), lines.end(), pos,
                                  [](int p, const LineSpan& l) { return p < l.start; });
    return after == lines.begin() ? 0 : static_cast<int>(after - lines.begin()) - 1;
}

int EditText::OffsetInLine(int line, int x) {
    const LineSpan& l = lines[static_cast<size_t>(line)];
    int p = l.start, end = l.start + l.length;
    int left = 0;
    while (p < end) {
        int q = Next(p);
        int right = left + Advance(p, q);
        if (x < (left + right) / 2)
            return p;
        left = right;
        p = q;
    }
    return end;
}

} // namespace win16::ctl
