// Internal: text decoding and drawing shared by TextOut, DrawText and the style painter.
#pragma once

#include "gdi/device.h"
#include "gdi/font.h"

#include <vector>

namespace win16::gdi {

// One character to draw: its code point (Font::kMissing for a byte that does not
// decode or a control character) and whether it carries a mnemonic underline.
struct TextChar {
    uint32_t codePoint = 0;
    bool mnemonic = false;
};

// Decodes ANSI bytes (count < 0: up to the NUL). Nothing is dropped: every byte that is
// not part of a valid character becomes one visible replacement.
std::vector<TextChar> DecodeText(const char* text, int count);

int TextWidth(Font& font, const std::vector<TextChar>& chars);
// Draws at a surface position (top of the cell); returns the width drawn.
int DrawChars(DC& dc, Font& font, int x, int top, const std::vector<TextChar>& chars, bool opaque);

} // namespace win16::gdi
