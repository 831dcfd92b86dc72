// The text of an edit box and its lines: character steps, words, measuring and the
// wrapping of a multi-line box. Offsets are byte offsets; steps move over whole characters
// (UTF-8 under a UTF-8 locale) and over CR LF as one.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win16::ctl {

struct LineSpan {
    int start = 0;  // byte offset of the line's first character
    int length = 0; // bytes shown (without the line break)
};

class EditText {
  public:
    std::string text;
    std::vector<LineSpan> lines;

    int Length() const { return static_cast<int>(text.size()); }
    int Next(int pos) const;
    int Prev(int pos) const;
    // The start of the character that holds pos.
    int CharStart(int pos) const;
    int WordLeft(int pos) const;
    int WordRight(int pos) const;
    // The word around pos (empty at a position between two non-word characters).
    std::pair<int, int> WordAt(int pos) const;

    // The font that measures; advances are kept per character until it changes.
    void SetFont(HFONT font);
    HFONT Font() const { return font_; }
    // Width in pixels of text[from, to) on one line.
    int Width(int from, int to);

    // Splits the text into lines at CR LF (and lone CR or LF); with a width (wrap > 0),
    // also where the next word would pass it. A single-line box has one line.
    void Layout(bool multiLine, int wrapWidth);
    // The line holding pos (a position at a line's start belongs to that line).
    int LineOf(int pos) const;
    // The offset in a line nearest to x pixels from its start.
    int OffsetInLine(int line, int x);

  private:
    int Advance(int from, int to);
    void WrapParagraph(int start, int end, int wrapWidth);

    HFONT font_ = 0;
    int single_[256];
    bool singleKnown_[256] = {};
    std::unordered_map<std::string, int> wide_;
};

bool IsWordChar(char c);

// In a text of ANSI bytes: the position after the character at pos (CR LF counts as one),
// the start of the character that holds pos, and the most of the text's start, in whole
// characters and line breaks, that fits in room bytes.
size_t NextCharIn(std::string_view s, size_t pos);
size_t CharStartIn(std::string_view s, size_t pos);
size_t WholeCharsWithin(std::string_view s, size_t room);

// Typed characters arrive one byte per WM_CHAR. Under UTF-8 the bytes of one character
// are gathered, so that an edit box only ever takes whole characters.
class TypedChar {
  public:
    // The character this byte completes; empty while one is being gathered, and for bytes
    // that start or continue no valid character.
    std::string Take(unsigned char byte);

  private:
    std::string pending_;
};

} // namespace win16::ctl
