// Fonts: LOGFONT face names through fontconfig, glyphs through FreeType, and the Windows
// text metrics of what is drawn.
#include "gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace win16::gdi {
namespace {

// Turns a LOGFONT into a Font with Windows text metrics and renders its glyphs into coverage
// bitmaps on demand. RealizeFont has ChooseFace pick a font file, looks in the shared cache, and
// otherwise opens the face, works out the pixel size and fills in the metrics. GlyphFor then
// renders a code point at its first use, with a drawn box where the face has nothing to offer. The
// cache holds fonts weakly and a short recent list holds them strongly, so a font lives while a
// caller or that list keeps it. The shared statics take no lock, so calls must not overlap between
// threads.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

bool Is(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// The fontconfig family for a Windows face name.
// The family and the faces pitch-and-family byte are not consulted: an unknown face is
// the sans face, whatever family it asks for.
const char* GenericFamily(const char* face, int& family) {
    static const char* const kSans[] = {"Helv",      "MS Sans Serif", "System", "Arial",
                                        "Helvetica", "Small Fonts",   ""};
    static const char* const kMono[] = {"Courier", "Courier New", "Fixedsys", "Terminal",
                                        "System Fixed"};
    static const char* const kSerif[] = {"Tms Rmn", "Times New Roman", "MS Serif", "Times"};
    for (const char* s : kSans) {
        if (Is(face, s)) {
            family = FF_SWISS;
            return "sans-serif";
        }
    }
    for (const char* s : kMono) {
        if (Is(face, s)) {
            family = FF_MODERN;
            return "monospace";
        }
    }
    for (const char* s : kSerif) {
        if (Is(face, s)) {
            family = FF_ROMAN;
            return "serif";
        }
    }
    family = FF_SWISS;
    return nullptr;
}

// Fontconfig answers with its nearest font, not necessarily the one asked for. What was really
// found goes into out, where RealizeFont compares it with the request to decide on synthetic bold
// or slant.
bool Match(const char* familyName, int weight, bool italic, FaceChoice& out) {
    if (!FcInit())
        return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pat, FC_WEIGHT, weight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: they apply the configured aliases, such as
    // the one behind sans-serif, and fill in the properties left open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!m)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to m, so it is copied into out before the pattern is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        int index = 0, w = 0, slant = 0, spacing = 0;
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        FcPatternGetInteger(m, FC_WEIGHT, 0, &w);
        FcPatternGetInteger(m, FC_SLANT, 0, &slant);
        out.index = index;
        out.bold = w >= FC_WEIGHT_DEMIBOLD;
        out.italic = slant != FC_SLANT_ROMAN;
        // A font without a spacing property counts as proportional.
        out.fixedPitch =
            FcPatternGetInteger(m, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
    }
    FcPatternDestroy(m);
    return ok;
}

// Does fontconfig know this family by exactly this name?
bool KnownFamily(const char* name) {
    if (!FcInit() || !*name)
        return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    // Listing returns only fonts that carry the family name, whereas matching would offer a
    // substitute for any name.
    FcFontSet* set = FcFontList(nullptr, pat, os);
    bool found = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

using Key = std::tuple<std::string, int, int, int, bool, bool, bool, bool, int>;
// Weak pointers, so that the map alone keeps no face open. An entry whose font is gone fails
// lock() in RealizeFont and is overwritten there.
std::map<Key, std::weak_ptr<Font>>& FontCache() {
    static std::map<Key, std::weak_ptr<Font>> cache;
    return cache;
}

// The last fonts used stay realized, so that a window creating and deleting its font at
// every paint does not open the face each time.
void KeepRecent(const std::shared_ptr<Font>& font) {
    static std::vector<std::shared_ptr<Font>> recent;
    // A font already listed moves to the front, so the one dropped beyond 16 is the least recently
    // used. The argument must not refer to an element of the list, since the erase would
    // invalidate it; RealizeFont passes its own pointers.
    auto it = std::find(recent.begin(), recent.end(), font);
    if (it != recent.end())
        recent.erase(it);
    recent.insert(recent.begin(), font);
    if (recent.size() > 16)
        recent.pop_back();
}

} // namespace

FaceChoice ChooseFace(const char* faceName, int weight, bool italic) {
    FaceChoice c;
    const char* generic = GenericFamily(faceName, c.family);
    int family = c.family;
    // "System" is the bold face of the sans family.
    if (Is(faceName, "System"))
        weight = std::max(weight, static_cast<int>(FW_BOLD));
    // A listed Windows name maps to a generic family, any other name is used if installed, and the
    // rest fall back to sans-serif. An empty file tells the caller that even the fallback failed.
    const char* name = generic ? generic : (KnownFamily(faceName) ? faceName : "sans-serif");
    if (!Match(name, weight, italic, c) && !Match("sans-serif", weight, italic, c))
        c.file.clear();
    c.family = family;
    return c;
}

Font::~Font() {
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<Font> RealizeFont(const LOGFONT& lf, int dpi) {
    if (!Library())
        return nullptr;
    // One byte longer than the field and zeroed, so a name that fills all of lfFaceName still ends
    // in a zero.
    char faceName[LF_FACESIZE + 1] = {};
    std::memcpy(faceName, lf.lfFaceName, LF_FACESIZE);
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    // ChooseFace raises only its own copy of the weight. It is raised here too because the cache
    // key, the synthetic bold and tmWeight below use this one.
    if (Is(faceName, "System"))
        weight = std::max(weight, static_cast<int>(FW_BOLD));
    bool italic = lf.lfItalic != 0;
    FaceChoice choice = ChooseFace(faceName, weight, italic);
    if (choice.file.empty())
        return nullptr;

    Key key{choice.file,         choice.index,          lf.lfHeight,
            lf.lfWidth,          weight >= FW_SEMIBOLD, italic,
            lf.lfUnderline != 0, lf.lfStrikeOut != 0,   dpi};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto f = it->second.lock()) {
            KeepRecent(f);
            return f;
        }
    }

    FT_Face face = nullptr;
    if (FT_New_Face(Library(), choice.file.c_str(), choice.index, &face) != 0)
        return nullptr;
    std::shared_ptr<Font> font(new Font());
    // From here the Font owns the face, and its destructor closes it.
    font->face_ = face;

    const int upem = face->units_per_EM ? face->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The OS/2 Windows ascent and descent are used together or not at all. FreeType's descender is
    // negative below the baseline, hence the sign change; the fallback of 4/5 and 1/5 of the em
    // keeps the divisor below above zero.
    int winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    int winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 4 / 5;
        winDescent = upem / 5;
    }

    // Negative heights are the character (em) height, positive ones the cell height.
    int ppem;
    if (lf.lfHeight < 0) {
        ppem = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // Scales the em so that the cell gets the height asked for. With 2048 units per em and
        // 1854 + 434 = 2288 for the cell, height 20 gives 20 * 2048 / 2288 = 17.9, so 18.
        ppem = Round(static_cast<double>(lf.lfHeight) * upem / (winAscent + winDescent));
    } else {
        // Height 0 means a 12 point cell: 16 pixels at 96 DPI, which is 14 pixels per em with the
        // same numbers.
        ppem = Round(12.0 * dpi / 72.0 * upem / (winAscent + winDescent));
    }
    ppem = std::clamp(ppem, 1, 1000);

    const int avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    int naturalAvg = std::max(1, Round(static_cast<double>(avgUnits) * ppem / upem));
    int ppemX = ppem;
    // lfWidth is the average character width wanted, so the horizontal size is stretched by its
    // ratio to the natural one: at 16 pixels per em with a natural average of 8, width 10 gives 16
    // * 10 / 8 = 20. Zero or less keeps the face's own proportions.
    if (lf.lfWidth > 0)
        ppemX = std::clamp(Round(static_cast<double>(ppem) * lf.lfWidth / naturalAvg), 1, 1000);
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppemX), static_cast<FT_UInt>(ppem));

    font->emboldenSynthetic_ = weight >= FW_SEMIBOLD && !choice.bold;
    font->obliqueSynthetic_ = italic && !choice.italic;
    if (font->obliqueSynthetic_) {
        // The values are 16.16 fixed point: 0x366A / 0x10000 is 0.213, a slant of about 12
        // degrees. The transform stays with the face and applies to each glyph loaded later.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    font->underline_ = lf.lfUnderline != 0;
    font->strikeOut_ = lf.lfStrikeOut != 0;

    TEXTMETRIC& tm = font->metrics_;
    // Rounded separately and then added, so that tmHeight is exactly ascent plus descent. At 18
    // pixels per em the example gives 16 and 4, the 20 asked for, and an internal leading of 2.
    int ascent = Round(static_cast<double>(winAscent) * ppem / upem);
    int descent = Round(static_cast<double>(winDescent) * ppem / upem);
    tm.tmAscent = static_cast<int16_t>(ascent);
    tm.tmDescent = static_cast<int16_t>(descent);
    tm.tmHeight = static_cast<int16_t>(ascent + descent);
    tm.tmInternalLeading = static_cast<int16_t>(std::max(0, ascent + descent - ppem));
    int external = 0;
    if (hhea) {
        // What the face's own line spacing has beyond the Windows cell: with 1854, -434 and a gap
        // of 67 it is 67 units, 1 pixel at 18 per em. A smaller spacing gives 0, not a negative
        // leading.
        int hheaTotal = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
        external = std::max(
            0, Round(static_cast<double>(hheaTotal - winAscent - winDescent) * ppem / upem));
    }
    tm.tmExternalLeading = static_cast<int16_t>(external);
    // Widths scale with ppemX, heights with ppem; the two differ when lfWidth was given.
    tm.tmAveCharWidth =
        static_cast<int16_t>(std::max(1, Round(static_cast<double>(avgUnits) * ppemX / upem)));
    int maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : upem;
    tm.tmMaxCharWidth = static_cast<int16_t>(
        std::max<int>(tm.tmAveCharWidth, Round(static_cast<double>(maxAdvance) * ppemX / upem)));
    tm.tmWeight = static_cast<int16_t>(weight);
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = font->underline_ ? 1 : 0;
    tm.tmStruckOut = font->strikeOut_ ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    // TMPF_FIXED_PITCH set means variable pitch.
    tm.tmPitchAndFamily = static_cast<BYTE>(choice.family | TMPF_TRUETYPE | TMPF_VECTOR |
                                            (choice.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = static_cast<int16_t>(dpi);
    tm.tmDigitizedAspectY = static_cast<int16_t>(dpi);

    // Lines: one pixel at 96 DPI, scaled; the underline just below the baseline.
    font->thickness_ = std::max(1, Round(ppem / 12.0));
    int ulPos = face->underline_position ? -face->underline_position : upem / 10;
    // Kept at least one pixel below the baseline and, where the descent has room, high enough for
    // the line to stay within the cell: descent 4 and thickness 2 allow at most 2. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    font->underlineOffset_ = std::clamp(Round(static_cast<double>(ulPos) * ppem / upem), 1,
                                        std::max(1, descent - font->thickness_));
    font->strikeOffset_ = std::max(1, Round(ppem * 0.3));

    // The map takes only a weak reference; KeepRecent is what keeps the font alive after the
    // caller lets go.
    cache[key] = font;
    KeepRecent(font);
    return font;
}

// Boxes for missing characters are cached like other glyphs, so a failed lookup is not repeated.
// The reference points into cache_ and must not outlive the Font.
const Glyph& Font::GlyphFor(uint32_t codePoint) {
    auto it = cache_.find(codePoint);
    if (it != cache_.end())
        return it->second;
    return cache_.emplace(codePoint, Render(codePoint)).first->second;
}

Glyph Font::Render(uint32_t codePoint) {
    Glyph g;
    FT_Face face = static_cast<FT_Face>(face_);
    FT_UInt index = 0;
    // kMissing asks for the box directly. Other code points without a glyph try the replacement
    // character U+FFFD first, and get the box if the face lacks that too.
    if (codePoint != kMissing) {
        index = FT_Get_Char_Index(face, codePoint);
        if (!index && codePoint != 0xFFFD)
            index = FT_Get_Char_Index(face, 0xFFFD);
    }
    bool box = index == 0;
    // Embedded bitmaps are refused because the shear and the emboldening work on outlines.
    if (!box && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        box = true;
    if (!box) {
        FT_GlyphSlot slot = face->glyph;
        if (emboldenSynthetic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // A twentieth of the em in 1/64 pixel, but at least one pixel: 18 pixels per em give
            // 1152 / 20 = 57, raised to 64, and 40 give 128, two pixels. Only the width grows, so
            // glyphs keep to the height in the metrics, and the advance grows with it to keep
            // letters apart.
            FT_Pos strength = std::max<FT_Pos>(
                64, FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 20);
            FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            slot->advance.x += strength;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            box = true;
        } else {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            // Advances are in 1/64 pixel; adding 32 rounds, so 600 becomes 632 >> 6 = 9.
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.coverage.resize(static_cast<size_t>(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                // Rows are stepped by FreeType's pitch, which may include padding, and stored in
                // coverage with exactly width bytes each.
                const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    std::memcpy(&g.coverage[static_cast<size_t>(y) * g.width], row,
                                static_cast<size_t>(g.width));
                } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    for (int x = 0; x < g.width; ++x) {
                        // One bit per pixel, leftmost in the high bit: x 10 is byte 1, mask 0x80
                        // >> 2 = 0x20.
                        g.coverage[static_cast<size_t>(y) * g.width + x] =
                            (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    }
                }
            }
        }
    }
    if (box) {
        // A hollow box the size of a capital: visible, never skipped.
        int h = std::max(3, metrics_.tmAscent - metrics_.tmInternalLeading);
        int w = std::max(3, metrics_.tmAveCharWidth - 1);
        g.left = 1;
        g.top = h;
        g.width = w;
        g.height = h;
        g.advance = w + 2;
        g.coverage.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (y == 0 || y == h - 1 || x == 0 || x == w - 1)
                    g.coverage[static_cast<size_t>(y) * w + x] = 255;
            }
        }
    }
    return g;
}

} // namespace win16::gdi

// fontconfig keeps parts of its configuration for the life of the process; that is not
// a leak of ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
