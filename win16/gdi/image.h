// Icons and cursors: small images of our own in res/, decoded into ARGB.
//
// The format is text, one pixel per character:
//   zimage <width> <height> [<hotX> <hotY>]
//   <char> <RRGGBB | none>        one line per colour, "none" is transparent
//   pixels
//   <height lines of width characters>
// Lines starting with ';' before "pixels" are comments.
#pragma once

#include "win16/types.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace win16 {

struct Image {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;       // a cursor's hot spot
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top to bottom; alpha 0 is transparent
};

// Decodes an image resource; nothing for malformed bytes (sizes, colours, short rows).
std::optional<Image> DecodeImage(std::string_view bytes);

// HICON / HCURSOR handles for decoded images (LoadIcon, LoadCursor); 0 when the table is
// full. DrawIcon draws them.
HICON CreateIconFromImage(const Image& image);
const Image* LookupIcon(HICON icon);
void DestroyIconImage(HICON icon);

// The image behind any icon handle: ours, a program's from LoadIcon (its ICON resource,
// decoded once), or the system's (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION,
// IDI_ASTERISK, IDI_APPLICATION, drawn here); null for anything else.
const Image* ResolveIcon(HICON icon);
// The image of a program's cursor from LoadCursor (its CURSOR resource, decoded once);
// null when it has none.
const Image* ResolveCursor(HCURSOR cursor);

} // namespace win16
