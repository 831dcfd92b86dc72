// Internal: fonts realized through fontconfig and FreeType, with Windows text metrics.
#pragma once

#include "win16/gdi.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace win16::gdi {

// A rendered glyph: 8-bit coverage, placed relative to the pen position on the baseline.
struct Glyph {
    int left = 0; // from the pen position to the bitmap's first column
    int top = 0;  // from the baseline up to the bitmap's first row
    int width = 0, height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

class Font {
  public:
    ~Font();
    const TEXTMETRIC& Metrics() const { return metrics_; }
    int Ascent() const { return metrics_.tmAscent; }
    int Height() const { return metrics_.tmHeight; }
    const Glyph& GlyphFor(uint32_t codePoint);
    int Advance(uint32_t codePoint) { return GlyphFor(codePoint).advance; }
    bool Underline() const { return underline_; }
    bool StrikeOut() const { return strikeOut_; }
    // Below the baseline for the underline; above it for the strike-out line.
    int UnderlineOffset() const { return underlineOffset_; }
    int StrikeOffset() const { return strikeOffset_; }
    int LineThickness() const { return thickness_; }
    // The code point drawn for bytes that do not decode and for characters the face lacks.
    static constexpr uint32_t kMissing = 0xFFFFFFFFu;

  private:
    friend std::shared_ptr<Font> RealizeFont(const LOGFONT& lf, int dpi);
    Font() = default;
    void* face_ = nullptr; // FT_Face
    TEXTMETRIC metrics_{};
    bool underline_ = false, strikeOut_ = false;
    bool emboldenSynthetic_ = false, obliqueSynthetic_ = false;
    int underlineOffset_ = 1, strikeOffset_ = 3, thickness_ = 1;
    std::unordered_map<uint32_t, Glyph> cache_;
    Glyph Render(uint32_t codePoint);
};

// A font for the LOGFONT at the given DPI; null when no face can be found. Equal
// requests share one realized font.
std::shared_ptr<Font> RealizeFont(const LOGFONT& lf, int dpi);

// The font file fontconfig chooses for a LOGFONT face name and style (exposed for tests).
struct FaceChoice {
    std::string file;
    int index = 0;
    int family = FF_SWISS; // FF_ value of the face chosen
    bool bold = false, italic = false, fixedPitch = false;
};
FaceChoice ChooseFace(const char* faceName, int weight, bool italic);

} // namespace win16::gdi
