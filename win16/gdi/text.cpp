// Text: decoding the ANSI bytes, TextOut, extents and DrawText.
#include "gdi/text.h"

#include "kernel/charset.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Turns ANSI bytes into code points, measures them by adding up font advances, and blends their
// glyphs into the surface of a DC. Plain, tabbed and formatted output prepare their characters
// differently, but all of them end in DrawChars, which expects surface coordinates; callers
// convert from logical ones first. Clipping works through the DC's own state: a call narrows the
// clip region, draws, and must put the saved region back before it returns. A missing DC ends the
// public calls with 0 or FALSE before anything is drawn.
struct Decoded {
    uint32_t codePoint;
    size_t length;
    bool valid;
};

// The length is raised to at least 1 so that the loops stepping by it always move forward, even if
// the decoder reports 0.
Decoded DecodeOne(const char* s, size_t n) {
    AnsiChar c = DecodeAnsi(s, n);
    return {c.codePoint, std::max<size_t>(1, c.length), c.valid};
}

// Null text counts as empty whatever the count says; a negative count means the text is
// zero-terminated.
size_t Length(const char* text, int count) {
    if (!text)
        return 0;
    if (count < 0)
        return std::strlen(text);
    return static_cast<size_t>(count);
}

} // namespace

// Gives one entry per decoded character, not per byte. Invalid bytes become U+FFFD, while valid
// control characters, tabs and line ends included, become the font's missing glyph. Code that
// needs tabs must recover them, as DecodeTabbedText does.
std::vector<TextChar> DecodeText(const char* text, int count) {
    std::vector<TextChar> out;
    size_t n = Length(text, count);
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        Decoded d = DecodeOne(text + i, n - i);
        uint32_t cp = d.codePoint;
        if (!d.valid)
            cp = 0xFFFD;
        else if (cp < 0x20 || cp == 0x7F)
            cp = Font::kMissing;
        out.push_back(TextChar{cp, false});
        i += d.length;
    }
    return out;
}

int TextWidth(Font& font, const std::vector<TextChar>& chars) {
    int w = 0;
    for (const TextChar& c : chars)
        w += font.Advance(c.codePoint);
    return w;
}

namespace {

// The glyph's left and top offsets place its bitmap relative to the pen and the baseline; top
// counts upwards, so it is subtracted.
void DrawGlyph(DC& dc, const Glyph& g, int penX, int baseline, uint32_t color) {
    if (!dc.surface || g.width == 0)
        return;
    IRect box{penX + g.left, baseline - g.top, penX + g.left + g.width,
              baseline - g.top + g.height};
    // Each clip rectangle draws its own part of the glyph. The rectangles must lie within the
    // surface, as no other bounds check follows, and must not overlap, or partly covered pixels
    // would be blended twice.
    for (const IRect& clip : dc.state.clip) {
        IRect in = box.Intersect(clip);
        for (int y = in.top; y < in.bottom; ++y) {
            // Coverage rows count from the top of the whole glyph box, not of the clipped part, so
            // a glyph cut off at the top still starts at the right row.
            const uint8_t* cov = &g.coverage[static_cast<size_t>(y - box.top) * g.width];
            uint32_t* row = dc.surface->Row(y);
            for (int x = in.left; x < in.right; ++x) {
                int a = cov[x - box.left];
                if (a == 255) {
                    row[x] = 0xFF000000u | color;
                } else if (a) {
                    uint32_t d = row[x], out = 0xFF000000u;
                    // Blends the three colour channels separately; adding 127 rounds to nearest. A
                    // channel of 200 over 101 at coverage 64 gives 32091 / 255, about 125.8, which
                    // becomes 126. The result is made opaque.
                    for (int shift = 0; shift <= 16; shift += 8) {
                        int sc = (color >> shift) & 0xFF, dc8 = (d >> shift) & 0xFF;
                        out |= static_cast<uint32_t>((sc * a + dc8 * (255 - a) + 127) / 255)
                               << shift;
                    }
                    row[x] = out;
                }
            }
        }
    }
}

} // namespace

// Returns the width even when there is no surface to draw on.
int DrawChars(DC& dc, Font& font, int x, int top, const std::vector<TextChar>& chars, bool opaque) {
    int width = TextWidth(font, chars);
    if (!dc.surface)
        return width;
    // The background of the whole run is painted before the first glyph; painted per character, it
    // would erase parts of a glyph that reach into its neighbour's cell.
    if (opaque)
        FillSurfaceRect(dc, {x, top, x + width, top + font.Height()}, ToPixel(dc.state.bkColor));
    uint32_t color = ToPixel(dc.state.textColor);
    int baseline = top + font.Ascent();
    int pen = x;
    int t = font.LineThickness();
    for (const TextChar& c : chars) {
        const Glyph& g = font.GlyphFor(c.codePoint);
        DrawGlyph(dc, g, pen, baseline, color);
        if (c.mnemonic) {
            int y = baseline + font.UnderlineOffset();
            FillSurfaceRect(dc, {pen, y, pen + g.advance, y + t}, color);
        }
        pen += g.advance;
    }
    // The line runs from the start to the final pen position, so it also passes under blanks.
    if (font.Underline()) {
        int y = baseline + font.UnderlineOffset();
        FillSurfaceRect(dc, {x, y, pen, y + t}, color);
    }
    if (font.StrikeOut()) {
        int y = baseline - font.StrikeOffset();
        FillSurfaceRect(dc, {x, y, pen, y + t}, color);
    }
    return width;
}

} // namespace win16::gdi

using namespace win16::gdi;

// Width is in the low word and height in the high word; 0 reports failure.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(hdc, text, count, &s))
        return 0;
    return MAKELONG(s.cx, s.cy);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    DC* dc = LookupDC(hdc);
    if (!dc || !size)
        return FALSE;
    auto font = SelectedFont(*dc);
    if (!font)
        return FALSE;
    int w = TextWidth(*font, DecodeText(text, count));
    // The field has 16 bits, so a very wide text is held at 32767 instead of wrapping to a
    // negative width.
    size->cx = static_cast<int16_t>(std::min(w, 32767));
    size->cy = font->Height();
    return TRUE;
}

namespace {

// The surface position of the text's top left for TextOut's alignment.
void Align(const DC& dc, Font& font, int width, int& x, int& y) {
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The combined
    // values are therefore compared in full and first; a plain bit test would take right-aligned
    // text for centred.
    UINT a = dc.state.textAlign;
    if ((a & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (a & TA_RIGHT)
        x -= width;
    if ((a & TA_BASELINE) == TA_BASELINE)
        y -= font.Ascent();
    else if (a & TA_BOTTOM)
        y -= font.Height();
}

BOOL TextOutImpl(HDC hdc, int x, int y, const std::vector<TextChar>& chars, bool opaque,
                 const RECT* clip) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    auto font = SelectedFont(*dc);
    if (!font)
        return FALSE;
    // With TA_UPDATECP the caller's position is ignored: the text starts at the current position,
    // which then moves right by the text's width, so successive calls continue one another.
    bool updateCp = dc->state.textAlign & TA_UPDATECP;
    if (updateCp) {
        x = dc->state.posX;
        y = dc->state.posY;
    }
    int width = TextWidth(*font, chars);
    int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
    Align(*dc, *font, width, sx, sy);
    // The clip rectangle can only narrow the DC's region, never widen it, and the saved copy ends
    // its effect with this call.
    Region saved = dc->state.clip;
    if (clip) {
        dc->state.clip = IntersectRegion(dc->state.clip, dc->ToSurface(*clip));
    }
    DrawChars(*dc, *font, sx, sy, chars, opaque);
    dc->state.clip = std::move(saved);
    if (updateCp)
        dc->state.posX = x + width;
    return TRUE;
}

} // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    return TextOutImpl(hdc, x, y, DecodeText(text, count), dc->state.bkMode == OPAQUE, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int16_t*) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The rectangle is filled whether or not there is text. The text then gets no background box
    // of its own, which could spill outside the rectangle.
    if (rect && (options & ETO_OPAQUE)) {
        FillSurfaceRect(*dc, dc->ToSurface(*rect), ToPixel(dc->state.bkColor));
    }
    bool opaque = dc->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE));
    return TextOutImpl(hdc, x, y, DecodeText(text, static_cast<int>(count)), opaque,
                       rect && (options & ETO_CLIPPED) ? rect : nullptr);
}

namespace {

// Splits at tabs and measures with tab stops every `tabWidth` pixels (or the given stops).
struct TabStops {
    int every = 0;
    const int16_t* stops = nullptr;
    int count = 0;
    int origin = 0;
    // Returns the first given stop strictly beyond x, so a tab always advances. Past the given
    // stops, a single stop repeats as an interval and several fall back to the default one. With
    // origin 0 and a step of 40, x = 39 goes to 40 and x = 40 goes to 80.
    int Next(int x) const {
        for (int i = 0; i < count; ++i) {
            if (origin + stops[i] > x)
                return origin + stops[i];
        }
        int step = count > 0 ? (count == 1 ? stops[0] : 0) : every;
        if (step <= 0)
            step = every > 0 ? every : 8;
        return origin + ((x - origin) / step + 1) * step;
    }
};

// Tab widths depend on the position, so the start takes part in the sum and is subtracted at the
// end.
int TabbedWidth(Font& font, const std::vector<TextChar>& chars, const TabStops& tabs, int start) {
    int x = start;
    for (const TextChar& c : chars) {
        if (c.codePoint == '\t')
            x = tabs.Next(x);
        else
            x += font.Advance(c.codePoint);
    }
    return x - start;
}

// The text as TextOut decodes it, but with its tabs kept for the tab stops.
std::vector<TextChar> DecodeTabbedText(const char* text, int count) {
    auto chars = DecodeText(text, count);
    size_t n = Length(text, count);
    size_t ci = 0;
    // DecodeText has replaced the tabs, so the bytes are walked again in step with the characters.
    // Looking only at the first byte of each character keeps a trail byte from being taken for a
    // tab.
    for (size_t i = 0; i < n && ci < chars.size(); ++ci) {
        Decoded d = DecodeOne(text + i, n - i);
        if (text[i] == '\t')
            chars[ci].codePoint = '\t';
        i += d.length;
    }
    return chars;
}

} // namespace

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int16_t* tabs) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    auto font = SelectedFont(*dc);
    if (!font)
        return 0;
    auto chars = DecodeTabbedText(text, count);
    // Without given stops, tabs fall every eight average character widths; a null array forces the
    // count to 0 so it is never read.
    TabStops ts{font->Metrics().tmAveCharWidth * 8, tabs, tabs ? tabCount : 0, 0};
    int w = TabbedWidth(*font, chars, ts, 0);
    return MAKELONG(std::min(w, 32767), font->Height());
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabs,
                   int tabOrigin) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    auto font = SelectedFont(*dc);
    if (!font)
        return 0;
    auto chars = DecodeTabbedText(text, count);
    TabStops ts{font->Metrics().tmAveCharWidth * 8, tabs, tabs ? tabCount : 0, tabOrigin};
    int pos = x;
    std::vector<TextChar> run;
    // Draws the characters collected since the last tab and moves the position past them. It has
    // to run before the next tab stop is looked up, since that depends on the position.
    auto flush = [&] {
        if (run.empty())
            return;
        DrawChars(*dc, *font, dc->ToSurfaceX(pos), dc->ToSurfaceY(y), run,
                  dc->state.bkMode == OPAQUE);
        pos += TextWidth(*font, run);
        run.clear();
    };
    for (const TextChar& c : chars) {
        if (c.codePoint == '\t') {
            flush();
            int next = ts.Next(pos);
            // No glyph covers the gap left by a tab, so in opaque mode it is filled here to keep
            // the background unbroken.
            if (dc->state.bkMode == OPAQUE) {
                FillSurfaceRect(*dc,
                                {dc->ToSurfaceX(pos), dc->ToSurfaceY(y), dc->ToSurfaceX(next),
                                 dc->ToSurfaceY(y) + font->Height()},
                                ToPixel(dc->state.bkColor));
            }
            pos = next;
        } else {
            run.push_back(c);
        }
    }
    flush();
    return MAKELONG(std::min(pos - x, 32767), font->Height());
}

BOOL GrayString(HDC hdc, HBRUSH, void* proc, LPARAM data, int count, int x, int y, int, int) {
    // Only the string form: the text drawn in the grey text colour.
    DC* dc = LookupDC(hdc);
    if (!dc || proc || !data)
        return FALSE;
    // Colour and background mode are changed only for this one call of TextOut and restored
    // afterwards. A count of 0 is passed on as -1, so the length comes from the terminating zero.
    COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    int mode = SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, x, y, reinterpret_cast<const char*>(data), count == 0 ? -1 : count);
    SetBkMode(hdc, mode);
    SetTextColor(hdc, old);
    return TRUE;
}

// ---- DrawText ----------------------------------------------------------------------------

namespace {

// The width is measured once in LayOut and serves both the alignment and DT_CALCRECT.
struct Line {
    std::vector<TextChar> chars;
    int width = 0;
};

bool IsSpace(const TextChar& c) {
    return c.codePoint == ' ';
}

// Decodes for DrawText: the '&' prefix, tabs and line ends kept as themselves.
std::vector<TextChar> DecodeForDrawText(const char* text, int count, bool prefix) {
    size_t n = Length(text, count);
    std::vector<TextChar> out;
    out.reserve(n);
    bool pendingMnemonic = false;
    for (size_t i = 0; i < n;) {
        char b = text[i];
        // A doubled '&' yields one literal '&'; a single one is dropped and marks the character
        // after it for underlining. "A&&B" gives A, &, B, while "&File" gives File with F marked.
        // At the end of the text a single '&' simply disappears.
        if (prefix && b == '&') {
            if (i + 1 < n && text[i + 1] == '&') {
                out.push_back({'&', pendingMnemonic});
                pendingMnemonic = false;
                i += 2;
                continue;
            }
            pendingMnemonic = true;
            ++i;
            continue;
        }
        Decoded d = DecodeOne(text + i, n - i);
        uint32_t cp = !d.valid ? 0xFFFD : d.codePoint;
        // Tabs and line ends survive here because LayOut splits at them and CharWidth expands
        // them.
        if (b == '\t' || b == '\r' || b == '\n')
            cp = static_cast<unsigned char>(b);
        else if (cp < 0x20 || cp == 0x7F)
            cp = Font::kMissing;
        out.push_back({cp, pendingMnemonic});
        pendingMnemonic = false;
        i += d.length;
    }
    return out;
}

// A tab's width depends on x, the distance from the start of the line: with tabWidth 40, a tab at
// 50 is 30 wide and ends at 80. tabWidth must be positive.
int CharWidth(Font& font, const TextChar& c, int x, bool expandTabs, int tabWidth) {
    if (c.codePoint == '\t' && expandTabs)
        return ((x / tabWidth) + 1) * tabWidth - x;
    return font.Advance(c.codePoint == '\t' || c.codePoint == '\r' || c.codePoint == '\n'
                            ? Font::kMissing
                            : c.codePoint);
}

int LineWidth(Font& font, const std::vector<TextChar>& chars, bool expandTabs, int tabWidth) {
    int x = 0;
    for (const TextChar& c : chars)
        x += CharWidth(font, c, x, expandTabs, tabWidth);
    return x;
}

std::vector<Line> LayOut(Font& font, const std::vector<TextChar>& chars, UINT format, int maxWidth,
                         int tabWidth) {
    bool expand = format & DT_EXPANDTABS;
    std::vector<std::vector<TextChar>> paragraphs;
    // Line ends do not split a single line; they stay in it and are measured and drawn as missing
    // glyphs.
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(chars);
    } else {
        // One paragraph exists from the start, so empty text still gives one line and a final line
        // end adds an empty one. CR, LF and the pair CR LF each count as one break.
        paragraphs.emplace_back();
        for (size_t i = 0; i < chars.size(); ++i) {
            uint32_t cp = chars[i].codePoint;
            if (cp == '\r' || cp == '\n') {
                if (cp == '\r' && i + 1 < chars.size() && chars[i + 1].codePoint == '\n')
                    ++i;
                paragraphs.emplace_back();
            } else {
                paragraphs.back().push_back(chars[i]);
            }
        }
    }
    std::vector<Line> lines;
    bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    for (auto& p : paragraphs) {
        if (!wrap) {
            lines.push_back({p, LineWidth(font, p, expand, tabWidth)});
            continue;
        }
        size_t i = 0;
        // The test comes last so that an empty paragraph still produces its blank line.
        do {
            // Greedy: the longest run of whole words that fits; a word wider than the
            // line is broken between characters so that nothing is lost.
            size_t start = i, lastBreak = std::string::npos;
            int x = 0;
            while (i < p.size()) {
                int w = CharWidth(font, p[i], x, expand, tabWidth);
                if (IsSpace(p[i]))
                    lastBreak = i;
                // Blanks may run past the edge without forcing a break. Requiring i > start puts
                // at least one character on a line, however narrow, so the loop always ends.
                if (x + w > maxWidth && i > start && !IsSpace(p[i]))
                    break;
                x += w;
                ++i;
            }
            size_t end = i;
            // Goes back to the last blank if the line had one. With characters 10 wide and a limit
            // of 40, "ab cd" stops at the d; the line becomes "ab" and the next starts at the c.
            if (i < p.size() && lastBreak != std::string::npos && lastBreak >= start) {
                end = lastBreak;
                i = lastBreak + 1;
            }
            std::vector<TextChar> seg(p.begin() + start, p.begin() + end);
            // Trailing blanks are removed before measuring, otherwise they would shift centred and
            // right-aligned lines.
            while (!seg.empty() && IsSpace(seg.back()))
                seg.pop_back();
            // Blanks at the break belong to no line.
            while (i < p.size() && IsSpace(p[i]) && end != p.size())
                ++i;
            lines.push_back({seg, LineWidth(font, seg, expand, tabWidth)});
        } while (i < p.size());
    }
    return lines;
}

// Positions inside the line count from 0 so that tabs expand exactly as they did in LineWidth; x,
// a surface position, is added only when drawing.
void DrawLine(DC& dc, Font& font, int x, int top, const Line& line, bool expand, int tabWidth,
              bool opaque) {
    std::vector<TextChar> run;
    int pos = 0, runStart = 0;
    auto flush = [&] {
        if (!run.empty())
            DrawChars(dc, font, x + runStart, top, run, opaque);
        run.clear();
    };
    for (const TextChar& c : line.chars) {
        int w = CharWidth(font, c, pos, expand, tabWidth);
        if (c.codePoint == '\t' && expand) {
            flush();
            if (opaque)
                FillSurfaceRect(dc, {x + pos, top, x + pos + w, top + font.Height()},
                                ToPixel(dc.state.bkColor));
            pos += w;
            runStart = pos;
            continue;
        }
        // The same replacement as in CharWidth, so the glyph drawn has the width that was
        // measured.
        TextChar d = c;
        if (d.codePoint == '\t' || d.codePoint == '\r' || d.codePoint == '\n')
            d.codePoint = Font::kMissing;
        if (run.empty())
            runStart = pos;
        run.push_back(d);
        pos += w;
    }
    flush();
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rect || !text)
        return 0;
    auto font = SelectedFont(*dc);
    if (!font)
        return 0;
    const TEXTMETRIC& tm = font->Metrics();
    int tabChars = (format & DT_TABSTOP) ? HIBYTE(format) : 8;
    if (tabChars <= 0)
        tabChars = 8;
    // With DT_TABSTOP the high byte holds the tab size, so it must not be read as flags too: a
    // size of 4 is 0x0400, the bit of DT_CALCRECT. The flags of that byte are thus unavailable in
    // such calls.
    if (format & DT_TABSTOP)
        format &= 0x00FF | DT_TABSTOP;
    // At least 1, because CharWidth divides by it.
    int tabWidth = std::max(1, tabChars * tm.tmAveCharWidth);
    auto chars = DecodeForDrawText(text, count, !(format & DT_NOPREFIX));
    int width = rect->right - rect->left;
    std::vector<Line> lines = LayOut(*font, chars, format, width, tabWidth);
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int total = lineHeight * static_cast<int>(lines.size());

    // Only measures: left and top stay, right and bottom move to fit the text, and nothing is
    // drawn. When wrapping, the incoming width has already set the line breaks.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + total);
        return total;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    // Saved even with DT_NOCLIP, so the restore after the loop needs no condition; a return added
    // in between would leave the DC clipped.
    Region saved = dc->state.clip;
    if (!(format & DT_NOCLIP)) {
        dc->state.clip = IntersectRegion(dc->state.clip, dc->ToSurface(*rect));
    }
    bool opaque = dc->state.bkMode == OPAQUE;
    int y = top;
    for (const Line& l : lines) {
        int x = rect->left;
        // A line wider than the rectangle gets a negative offset when centred and so loses both
        // ends to the clipping.
        if (format & DT_CENTER)
            x = rect->left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        DrawLine(*dc, *font, dc->ToSurfaceX(x), dc->ToSurfaceY(y), l, format & DT_EXPANDTABS,
                 tabWidth, opaque);
        y += lineHeight;
    }
    dc->state.clip = std::move(saved);
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + total
                                                                           : total;
}
