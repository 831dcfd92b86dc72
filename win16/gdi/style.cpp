// The Windows 3.1 look.
#include "gdi/style.h"

#include "gdi/device.h"
#include "gdi/text.h"

#include <algorithm>
#include <string>

namespace win16::style {
namespace {

using gdi::DC;
using gdi::IRect;

COLORREF Sys(int index) {
    return GetSysColor(index);
}

void FillXY(HDC dc, int l, int t, int r, int b, COLORREF c) {
    RECT rc;
    SetRect(&rc, l, t, r, b);
    Fill(dc, rc, c);
}

// Pixel art drawn at whole-pixel multiples on high-DPI screens.
void Bitmap(HDC dc, int x, int y, const char* const* rows, int n, int scale, char on, COLORREF c) {
    for (int j = 0; j < n; ++j) {
        for (int i = 0; rows[j][i]; ++i) {
            if (rows[j][i] == on)
                FillXY(dc, x + i * scale, y + j * scale, x + (i + 1) * scale, y + (j + 1) * scale,
                       c);
        }
    }
}

// Rounds to the nearest whole multiple and never goes below 1: 96 and 120 DPI give 1, 144 DPI
// gives 2. Fractional scaling would make the cells of the pixel art uneven.
int Scale() {
    return std::max(1, (gdi::ScreenDpi() + 48) / 96);
}

struct TextSize {
    int width = 0, height = 0;
};
// DT_CALCRECT measures without drawing, using the font now selected in the DC, so select the font
// first. The large rectangle still fits 16-bit coordinates.
TextSize MeasureLabel(HDC dc, std::string_view text) {
    std::string s(text);
    RECT r{0, 0, 32000, 32000};
    int h = DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return {r.right - r.left, h};
}

void Label(HDC dc, const RECT& r, std::string_view text, UINT format, bool disabled,
           COLORREF color) {
    // A string_view need not end in a null, so the text is copied before it goes to DrawText.
    std::string s(text);
    // Transparent mode keeps the face or highlight already painted behind the letters. Mode and
    // text colour are both put back afterwards, so callers see an unchanged DC.
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, disabled ? Sys(COLOR_GRAYTEXT) : color);
    RECT rc = r;
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &rc, format);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

void Triangle(HDC dc, const RECT& r, Arrow arrow, COLORREF c) {
    // A solid triangle: 4 rows at 96 DPI (7, 5, 3, 1 pixels wide) for a 17-pixel bar.
    int w = r.right - r.left, h = r.bottom - r.top;
    // The shorter side sets the size, so the arrow keeps its shape in a stretched button. A side
    // of 17 gives 4 rows, and tiny buttons still get 2.
    int size = std::max(2, std::min(w, h) / 4);
    int cx = r.left + w / 2, cy = r.top + h / 2;
    for (int i = 0; i < size; ++i) {
        int half = size - 1 - i; // widest row first, away from the tip
        // Centres the rows on the middle of the rectangle: with 4 rows the offsets are -2, -1, 0
        // and 1. Up and Left subtract the offset, which turns the tip the other way.
        int off = i - size / 2;
        switch (arrow) {
        case Arrow::Up:
            FillXY(dc, cx - half, cy - off, cx + half + 1, cy - off + 1, c);
            break;
        case Arrow::Down:
            FillXY(dc, cx - half, cy + off, cx + half + 1, cy + off + 1, c);
            break;
        case Arrow::Left:
            FillXY(dc, cx - off, cy - half, cx - off + 1, cy + half + 1, c);
            break;
        case Arrow::Right:
            FillXY(dc, cx + off, cy - half, cx + off + 1, cy + half + 1, c);
            break;
        }
    }
}

// A raised square button of the scroll bar, its black outline shared with the bar.
void BarButton(HDC dc, const RECT& r, bool pressed) {
    int u = Px(1);
    Fill(dc, r, Sys(COLOR_BTNFACE));
    BlackFrame(dc, r);
    RECT in = r;
    InflateRect(&in, -u, -u);
    // A pressed button has a single shadow line at the top and left and no highlight, so it looks
    // sunken. The caller moves the symbol to match.
    if (pressed) {
        FillXY(dc, in.left, in.top, in.right, in.top + u, Sys(COLOR_BTNSHADOW));
        FillXY(dc, in.left, in.top, in.left + u, in.bottom, Sys(COLOR_BTNSHADOW));
        return;
    }
    FillXY(dc, in.left, in.top, in.right - u, in.top + u, Sys(COLOR_BTNHIGHLIGHT));
    FillXY(dc, in.left, in.top, in.left + u, in.bottom - u, Sys(COLOR_BTNHIGHLIGHT));
    // The shadow is two units thick against one of light, and is drawn after it, so it covers the
    // ends of the highlight lines at the bottom left and top right.
    FillXY(dc, in.left, in.bottom - 2 * u, in.right, in.bottom, Sys(COLOR_BTNSHADOW));
    FillXY(dc, in.right - 2 * u, in.top, in.right, in.bottom, Sys(COLOR_BTNSHADOW));
    FillXY(dc, in.left + u, in.bottom - 2 * u, in.right, in.bottom - u, Sys(COLOR_BTNSHADOW));
}

} // namespace

int Px(int size96) {
    return gdi::Scaled(size96);
}

// The shapes of this file end up here; just text and focus rectangles take another way. The
// rectangle is in DC coordinates and is converted to surface coordinates, and the pixels are
// written without selecting a brush. An unknown DC draws nothing.
void Fill(HDC hdc, const RECT& r, COLORREF color) {
    DC* dc = gdi::LookupDC(hdc);
    if (!dc)
        return;
    gdi::FillSurfaceRect(*dc, dc->ToSurface(r), gdi::ToPixel(color));
}

void ButtonFace(HDC dc, const RECT& r, bool pressed, bool isDefault) {
    int u = Px(1);
    // Below four units in either direction there is no room for outline and bevel, so nothing is
    // drawn at all.
    if (r.right - r.left < 4 * u || r.bottom - r.top < 4 * u)
        return;
    COLORREF frame = Sys(COLOR_WINDOWFRAME), light = Sys(COLOR_BTNHIGHLIGHT),
             shadow = Sys(COLOR_BTNSHADOW);
    // The corner pixels keep what is behind the button.
    FillXY(dc, r.left + u, r.top + u, r.right - u, r.bottom - u, Sys(COLOR_BTNFACE));
    // The outline leaves the corner pixels out: the rounded Windows 3.1 button.
    int w = (isDefault ? 2 : 1) * u;
    FillXY(dc, r.left + u, r.top, r.right - u, r.top + w, frame);
    FillXY(dc, r.left + u, r.bottom - w, r.right - u, r.bottom, frame);
    FillXY(dc, r.left, r.top + u, r.left + w, r.bottom - u, frame);
    FillXY(dc, r.right - w, r.top + u, r.right, r.bottom - u, frame);
    // The bevel starts inside the outline, so the thicker outline of a default button moves it
    // inwards instead of being painted over.
    int l = r.left + w, t = r.top + w, rr = r.right - w, b = r.bottom - w;
    if (pressed) {
        FillXY(dc, l, t, rr, t + u, shadow);
        FillXY(dc, l, t, l + u, b, shadow);
        return;
    }
    // Two pixels of light at the top and left, two of shadow at the bottom and right,
    // meeting diagonally at the corners.
    for (int i = 0; i < 2; ++i) {
        // The second pass lies one unit further in and its strips are one unit shorter. With
        // one-pixel units and an inside of 0 to 10, the top light runs from 0 to 9 and then from 0
        // to 8, while the bottom shadow starts at 1 and then at 2. That gives the diagonal joint.
        int a = i * u;
        FillXY(dc, l, t + a, rr - a - u, t + a + u, light);
        FillXY(dc, l + a, t, l + a + u, b - a - u, light);
        FillXY(dc, l + a + u, b - a - u, rr, b - a, shadow);
        FillXY(dc, rr - a - u, t + a + u, rr - a, b, shadow);
    }
}

// Draws face, label and focus rectangle in that order, since the face fill would erase the others.
// A pressed button moves its label one unit right and down.
void PushButton(HDC dc, const RECT& r, std::string_view text, UINT state) {
    bool pressed = state & kPressed;
    ButtonFace(dc, r, pressed, state & kDefault);
    RECT tr = r;
    if (pressed)
        OffsetRect(&tr, Px(1), Px(1));
    Label(dc, tr, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, state & kDisabled,
          Sys(COLOR_BTNTEXT));
    if ((state & kFocus) && !text.empty()) {
        TextSize ts = MeasureLabel(dc, text);
        // The focus rectangle has two units of padding beside the text but stays within the face.
        // With Px(2) at 2 and a button 100 wide, text of 40 gives 44, and text of 120 is held to
        // 92.
        int w = std::min<int>(ts.width + 2 * Px(2), r.right - r.left - 4 * Px(2));
        // The centre comes from the shifted rectangle, so the focus rectangle moves with the label
        // when the button is pressed.
        int cx = (tr.left + tr.right) / 2, cy = (tr.top + tr.bottom) / 2;
        RECT f;
        // The right side is the left side plus w, not the centre plus half of w, so an odd width
        // loses no pixel: 45 puts 22 to the left and 23 to the right.
        SetRect(&f, cx - w / 2, cy - ts.height / 2 - Px(1), cx - w / 2 + w,
                cy - ts.height / 2 + ts.height + Px(1));
        DrawFocusRect(dc, &f);
    }
}

// Gives 13 pixels at scale 1, 24 at scale 2 and 36 at scale 3.
int CheckSize() {
    return 12 * Scale() + (Scale() > 1 ? 0 : 1);
}

namespace {

// The label beside a check box or radio button, and its focus rectangle.
void MarkLabel(HDC dc, const RECT& r, std::string_view text, UINT state, bool textLeft, int box) {
    int gap = Px(4);
    RECT tr = r;
    // Takes the box and a gap off the side where the box stands. With a box of 13 and a gap of 4,
    // a control starting at 10 has its label at 27. The casts bring the int result back to 16-bit
    // coordinates.
    if (textLeft)
        tr.right = static_cast<int16_t>(r.right - box - gap);
    else
        tr.left = static_cast<int16_t>(r.left + box + gap);
    Label(dc, tr, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, state & kDisabled,
          Sys(COLOR_WINDOWTEXT));
    if ((state & kFocus) && !text.empty()) {
        TextSize ts = MeasureLabel(dc, text);
        // Centres on the same height as DT_VCENTER does for the label, so the focus rectangle sits
        // around the text.
        int top = (r.top + r.bottom - ts.height) / 2;
        RECT f;
        // The label is left-aligned even when it stands left of the box, so the rectangle starts
        // at the label's left edge in both layouts. Long text is cut at the right edge of the
        // control.
        SetRect(&f, tr.left - Px(1), top, std::min<int>(tr.left + ts.width + Px(1), r.right),
                top + ts.height);
        DrawFocusRect(dc, &f);
    }
}

} // namespace

void CheckBox(HDC dc, const RECT& r, std::string_view text, Check check, UINT state, bool textLeft,
              COLORREF background) {
    // The whole control is repainted first, which clears an old mark, label or focus rectangle.
    Fill(dc, r, background);
    // A control lower than the normal box gets a smaller box, so the square never sticks out above
    // or below.
    int box = std::min<int>(CheckSize(), r.bottom - r.top);
    int bx = textLeft ? r.right - box : r.left;
    int by = (r.top + r.bottom - box) / 2;
    RECT br;
    SetRect(&br, bx, by, bx + box, by + box);
    int u = Px(1);
    Fill(dc, br, Sys(COLOR_WINDOW));
    BlackFrame(dc, br);
    // Pressing adds a second frame directly inside the first, which makes the outline two units
    // thick.
    if (state & kPressed) {
        RECT in = br;
        InflateRect(&in, -u, -u);
        BlackFrame(dc, in);
    }
    if (check != Check::Off) {
        // The Windows 3.1 check mark is an X from corner to corner of the inside.
        COLORREF mark = check == Check::Indeterminate ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT);
        // Counts the unit squares across the inside: a box of 13 with one-pixel units gives 11.
        // Both diagonals take that many steps, one from the top left and one from the top right.
        int n = (box - 2 * u) / u;
        for (int i = 0; i < n; ++i) {
            FillXY(dc, br.left + u + i * u, br.top + u + i * u, br.left + 2 * u + i * u,
                   br.top + 2 * u + i * u, mark);
            FillXY(dc, br.right - 2 * u - i * u, br.top + u + i * u, br.right - u - i * u,
                   br.top + 2 * u + i * u, mark);
        }
    }
    // Passes the box size actually drawn, so the label moves closer when the box had to shrink.
    MarkLabel(dc, r, text, state, textLeft, box);
}

void RadioButton(HDC dc, const RECT& r, std::string_view text, bool checked, UINT state,
                 bool textLeft, COLORREF background) {
    static const char* const kCircle[] = {
        "....####....", "..##====##..", ".#========#.", ".#========#.",
        "#==========#", "#==========#", "#==========#", "#==========#",
        ".#========#.", ".#========#.", "..##====##..", "....####....",
    };
    static const char* const kDot[] = {".##.", "####", "####", ".##."};
    Fill(dc, r, background);
    int s = Scale();
    int box = 12 * s;
    int bx = textLeft ? r.right - box : r.left;
    int by = (r.top + r.bottom - box) / 2;
    // The inside and the outline are separate passes over the same art. The dots outside the
    // circle are not painted and keep the background.
    Bitmap(dc, bx, by, kCircle, 12, s, '=', Sys(COLOR_WINDOW));
    Bitmap(dc, bx, by, kCircle, 12, s, '#', Sys(COLOR_WINDOWFRAME));
    if (state & kPressed) {
        static const char* const kInner[] = {
            "............", "....####....", "..##....##..", "..#......#..",
            ".#........#.", ".#........#.", ".#........#.", ".#........#.",
            "..#......#..", "..##....##..", "....####....", "............",
        };
        Bitmap(dc, bx, by, kInner, 12, s, '#', Sys(COLOR_WINDOWFRAME));
    }
    // The 4-cell dot starts at cell 4 of 12, which leaves 4 cells on every side.
    if (checked)
        Bitmap(dc, bx + 4 * s, by + 4 * s, kDot, 4, s, '#', Sys(COLOR_WINDOWTEXT));
    // The sum equals CheckSize(), not the 12-cell circle, so at scale 1 the label starts after 13
    // pixels and lines up with those of check boxes in the same column.
    MarkLabel(dc, r, text, state, textLeft, box + (CheckSize() - box));
}

void GroupBox(HDC dc, const RECT& r, std::string_view text, UINT state, COLORREF background) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The top line is lowered by half the text height so that it runs through the middle of the
    // caption: a height of 16 puts it 8 below the top. This happens without a caption too.
    int half = tm.tmHeight / 2;
    RECT frame = r;
    frame.top = static_cast<int16_t>(r.top + half);
    BlackFrame(dc, frame);
    if (text.empty())
        return;
    TextSize ts = MeasureLabel(dc, text);
    int x = r.left + Px(8);
    RECT gap;
    // The gap has padding on both sides of the text and stops short of the right-hand line, so a
    // long caption cannot erase it.
    SetRect(&gap, x, r.top, std::min<int>(x + ts.width + 2 * Px(2), r.right - Px(1)),
            r.top + tm.tmHeight);
    // Wipes out the piece of the top line behind the caption. It must come after the frame and
    // before the label, whose own background is transparent.
    Fill(dc, gap, background);
    RECT tr = gap;
    tr.left = static_cast<int16_t>(tr.left + Px(2));
    Label(dc, tr, text, DT_LEFT | DT_TOP | DT_SINGLELINE, state & kDisabled, Sys(COLOR_WINDOWTEXT));
}

// Raised and sunken edges differ just in which colour goes where. The top and left lines stop one
// unit early, so the bottom left and top right corners take the colour of the lower right side.
void Edge(HDC dc, const RECT& r, bool sunken) {
    int u = Px(1);
    COLORREF tl = Sys(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    COLORREF br = Sys(sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    FillXY(dc, r.left, r.top, r.right - u, r.top + u, tl);
    FillXY(dc, r.left, r.top, r.left + u, r.bottom - u, tl);
    FillXY(dc, r.left, r.bottom - u, r.right, r.bottom, br);
    FillXY(dc, r.right - u, r.top, r.right, r.bottom, br);
}

// The lines lie inside the rectangle, one unit thick, and the interior is not touched. Callers can
// therefore frame an area before or after filling it, as long as the fill stays inside.
void BlackFrame(HDC dc, const RECT& r) {
    int u = Px(1);
    COLORREF c = Sys(COLOR_WINDOWFRAME);
    FillXY(dc, r.left, r.top, r.right, r.top + u, c);
    FillXY(dc, r.left, r.bottom - u, r.right, r.bottom, c);
    FillXY(dc, r.left, r.top, r.left + u, r.bottom, c);
    FillXY(dc, r.right - u, r.top, r.right, r.bottom, c);
}

// The arrow moves one unit with a pressed button. Disabling greys the arrow and leaves the button
// face as it is.
void ArrowButton(HDC dc, const RECT& r, Arrow arrow, bool pressed, bool disabled) {
    BarButton(dc, r, pressed);
    RECT in = r;
    if (pressed)
        OffsetRect(&in, Px(1), Px(1));
    Triangle(dc, in, arrow, disabled ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT));
}

void ScrollThumb(HDC dc, const RECT& r) {
    BarButton(dc, r, false);
}

void ScrollTrack(HDC dc, const RECT& r, bool pressed) {
    Fill(dc, r, pressed ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_SCROLLBAR));
}

// Computes rectangles without drawing. With one-pixel units, a bar of 17 by 100, a range of 0 to
// 100 and position 50, the arrows cover 0 to 17 and 83 to 100, the first track 16 to 42, the thumb
// 41 to 58 and the second track 57 to 84. The one-pixel overlaps are the shared outlines.
ScrollParts LayoutScrollBar(const RECT& bar, bool vertical, int pos, int minPos, int maxPos) {
    ScrollParts p;
    int u = Px(1);
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Arrow buttons are square; they shrink when the bar is too short for both, and
    // neighbouring parts share their outline.
    int arrow = std::min(thick, (length + u) / 2);
    // Turns offsets along the bar into a rectangle across its full thickness, so the arithmetic
    // below serves both directions.
    auto span = [&](int a, int b) {
        RECT rc;
        if (vertical)
            SetRect(&rc, bar.left, bar.top + a, bar.right, bar.top + b);
        else
            SetRect(&rc, bar.left + a, bar.top, bar.left + b, bar.bottom);
        return rc;
    };
    p.arrow1 = span(0, arrow);
    p.arrow2 = span(length - arrow, length);
    int t0 = arrow - u, t1 = length - arrow + u;
    int trackLen = t1 - t0;
    // A thumb needs a non-empty range, which also keeps the division below from dividing by zero,
    // and a track longer than the thumb by at least one unit. Otherwise the first track takes the
    // whole length and the other two parts keep their initial values.
    if (maxPos > minPos && trackLen >= thick + u) {
        int range = maxPos - minPos;
        // A position outside the range puts the thumb at the nearest end.
        int clamped = std::clamp(pos, minPos, maxPos);
        int travel = trackLen - thick;
        // The product is formed in 64 bits because a large range times the travel could overflow
        // an int. At the maximum the thumb ends exactly at t1.
        int at = t0 + static_cast<int>(static_cast<long long>(clamped - minPos) * travel / range);
        p.track1 = span(t0, at + u);
        p.thumb = span(at, at + thick);
        p.track2 = span(at + thick - u, t1);
    } else {
        p.track1 = span(t0, t1);
    }
    return p;
}

void ScrollBar(HDC dc, const RECT& bar, bool vertical, int pos, int minPos, int maxPos,
               bool disabled, int pressedPart) {
    ScrollParts p = LayoutScrollBar(bar, vertical, pos, minPos, maxPos);
    // A bar whose range is empty shows grey arrows even when it is not disabled.
    bool live = !disabled && maxPos > minPos;
    auto track = [&](const RECT& r, bool pressed) {
        if (IsRectEmpty(&r))
            return;
        ScrollTrack(dc, r, pressed);
        BlackFrame(dc, r);
    };
    // Part numbers run along the bar: 1 and 5 are the arrows, 2 and 4 the tracks. Tracks come
    // first so that the thumb and arrow buttons paint over the shared outlines.
    track(p.track1, pressedPart == 2);
    track(p.track2, pressedPart == 4);
    if (!IsRectEmpty(&p.thumb) && live)
        ScrollThumb(dc, p.thumb);
    ArrowButton(dc, p.arrow1, vertical ? Arrow::Up : Arrow::Left, pressedPart == 1, !live);
    ArrowButton(dc, p.arrow2, vertical ? Arrow::Down : Arrow::Right, pressedPart == 5, !live);
}

void ComboButton(HDC dc, const RECT& r, bool pressed, bool disabled) {
    BarButton(dc, r, pressed);
    RECT in = r;
    if (pressed)
        OffsetRect(&in, Px(1), Px(1));
    COLORREF c = disabled ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT);
    int h = in.bottom - in.top;
    RECT arrow = in;
    // The triangle is centred in roughly the upper five eighths, leaving room for the bar below
    // it. A height of 17 with one-pixel units ends its area at 11 and puts the bar at 12.
    arrow.bottom = static_cast<int16_t>(in.top + h * 5 / 8 + Px(1));
    Triangle(dc, arrow, Arrow::Down, c);
    int w = std::max(2, (in.right - in.left) / 4);
    int cx = (in.left + in.right) / 2;
    int y = in.top + h * 5 / 8 + Px(2);
    // The bar is half as thick again as a unit, rounded down: 1 pixel for a unit of 1, 3 for a
    // unit of 2.
    FillXY(dc, cx - w + Px(1), y, cx + w, y + Px(1) + Px(1) / 2, c);
}

// Coordinates start at the window's own top left corner, so the DC must cover the whole window and
// not just its client area. The rectangles come from the layout, and an empty one means that part
// is absent.
void WindowFrame(HDC dc, const FrameLayout& f, int width, int height, std::string_view title,
                 bool active) {
    int u = Px(1);
    COLORREF frame = Sys(COLOR_WINDOWFRAME);
    RECT all;
    SetRect(&all, 0, 0, width, height);
    switch (f.kind) {
    case FrameKind::None:
        break;
    case FrameKind::Thin:
        BlackFrame(dc, all);
        break;
    case FrameKind::Dialog:
    case FrameKind::Thick: {
        // Outer and inner black lines, the band between in the caption colour (dialog
        // frames) or the border colour (sizing frames).
        COLORREF band = f.kind == FrameKind::Dialog
                            ? Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
                            : Sys(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        RECT r = all;
        BlackFrame(dc, r);
        InflateRect(&r, -u, -u);
        // Each step paints a ring one unit thick and moves inwards. A frame of 4 with one-pixel
        // units has two rings, which with both black lines makes up the full 4.
        for (int i = u; i < f.frame - u; i += u) {
            RECT b = r;
            FillXY(dc, b.left, b.top, b.right, b.top + u, band);
            FillXY(dc, b.left, b.bottom - u, b.right, b.bottom, band);
            FillXY(dc, b.left, b.top, b.left + u, b.bottom, band);
            FillXY(dc, b.right - u, b.top, b.right, b.bottom, band);
            InflateRect(&r, -u, -u);
        }
        BlackFrame(dc, r);
        if (f.kind == FrameKind::Thick) {
            // The notches that mark the sizing corners.
            int c = GetSystemMetrics(SM_CYCAPTION) + f.frame - u;
            // Every corner gets two notches, one across each of its sides, through the full
            // thickness of the frame. They are drawn last, since the band would cover them.
            FillXY(dc, c, 0, c + u, f.frame, frame);
            FillXY(dc, width - c - u, 0, width - c, f.frame, frame);
            FillXY(dc, c, height - f.frame, c + u, height, frame);
            FillXY(dc, width - c - u, height - f.frame, width - c, height, frame);
            FillXY(dc, 0, c, f.frame, c + u, frame);
            FillXY(dc, 0, height - c - u, f.frame, height - c, frame);
            FillXY(dc, width - f.frame, c, width, c + u, frame);
            FillXY(dc, width - f.frame, height - c - u, width, height - c, frame);
        }
        break;
    }
    }
    if (!IsRectEmpty(&f.caption) || !IsRectEmpty(&f.sysMenu)) {
        // The line starts under the system-menu box when there is one, otherwise under the
        // caption.
        int left = IsRectEmpty(&f.sysMenu) ? f.caption.left : f.sysMenu.left;
        int right = f.caption.right;
        int bottom = std::max(f.caption.bottom, f.sysMenu.bottom);
        // The line under the caption, and the one between the box and the title.
        FillXY(dc, left, bottom, right, bottom + u, frame);
        if (!IsRectEmpty(&f.sysMenu)) {
            const RECT& s = f.sysMenu;
            // This divider lies just outside the box. The caption is filled later, so its
            // rectangle has to start after the divider or it would paint over it.
            FillXY(dc, s.right, s.top, s.right + u, s.bottom, frame);
            Fill(dc, s, Sys(COLOR_BTNFACE));
            // The system-menu box: a white bar with a black outline and a grey shadow.
            int bw = s.right - s.left, bh = s.bottom - s.top;
            // The bar's ends scale with the box: a width of 18 leaves 2 on the left and 3 on the
            // right, the extra unit being taken by the shadow.
            int bl = s.left + bw * 2 / 18, br = s.right - bw * 3 / 18;
            int bt = s.top + (bh - 4 * u) / 2, bb = bt + 4 * u;
            // Painted from back to front: the shadow moved by one unit, the black bar over it,
            // then the light inside. Another order would hide the outline or the light.
            FillXY(dc, bl + u, bt + u, br + u, bb + u, Sys(COLOR_BTNSHADOW));
            FillXY(dc, bl, bt, br, bb, frame);
            FillXY(dc, bl + u, bt + u, br - u, bb - u, Sys(COLOR_BTNHIGHLIGHT));
        }
        if (!IsRectEmpty(&f.caption)) {
            Fill(dc, f.caption, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            // The font is selected before measuring, so the width compared below is that of the
            // text as drawn. The previous font goes back into the DC at the end.
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            RECT tr = f.caption;
            InflateRect(&tr, -Px(2), 0);
            std::string s(title);
            // DT_CALCRECT overwrites its rectangle, so a copy is measured and the original is kept
            // for drawing.
            RECT calc = tr;
            DrawText(dc, s.c_str(), static_cast<int>(s.size()), &calc,
                     DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            // Centred; a title wider than the bar starts at its left and is cut.
            UINT align = calc.right - calc.left > tr.right - tr.left ? DT_LEFT : DT_CENTER;
            Label(dc, tr, title, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, false,
                  Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            SelectObject(dc, old);
        }
    }
    if (!IsRectEmpty(&f.menuBar)) {
        Fill(dc, f.menuBar, Sys(COLOR_MENU));
        // The line lies directly below the menu bar's rectangle, not inside it.
        FillXY(dc, f.menuBar.left, f.menuBar.bottom, f.menuBar.right, f.menuBar.bottom + u, frame);
    }
}

int CheckMarkWidth() {
    return Px(14);
}

void CheckMark(HDC dc, const RECT& box, COLORREF color) {
    static const char* const kMark[] = {
        "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
    };
    // The 7-cell mark grows in whole steps and is centred in the box. The caller's colour lets it
    // follow highlighted or grey text.
    int s = Scale();
    int x = (box.left + box.right - 7 * s) / 2, y = (box.top + box.bottom - 7 * s) / 2;
    Bitmap(dc, x, y, kMark, 7, s, '#', color);
}

void PopupMenuFrame(HDC dc, const RECT& r) {
    Fill(dc, r, Sys(COLOR_MENU));
    BlackFrame(dc, r);
}

void MenuSeparator(HDC dc, const RECT& item) {
    Fill(dc, item, Sys(COLOR_MENU));
    int y = (item.top + item.bottom) / 2;
    FillXY(dc, item.left, y, item.right, y + Px(1), Sys(COLOR_MENUTEXT));
}

// The check column is left free whether or not the item is checked, so labels in a menu line up.
// Text after a tab is drawn against the right edge: "Open\tCtrl+O" shows Open on the left and
// Ctrl+O on the right.
void MenuItem(HDC dc, const RECT& item, std::string_view text, bool highlighted, bool disabled,
              bool checked, int checkWidth) {
    COLORREF bg = Sys(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU);
    COLORREF fg = Sys(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    // Grey wins over the highlight text colour, but the highlight background stays, so a disabled
    // item still shows the selection.
    if (disabled)
        fg = Sys(COLOR_GRAYTEXT);
    Fill(dc, item, bg);
    if (checked) {
        RECT box = item;
        box.right = static_cast<int16_t>(item.left + checkWidth);
        CheckMark(dc, box, fg);
    }
    size_t tab = text.find('\t');
    RECT tr = item;
    tr.left = static_cast<int16_t>(item.left + checkWidth);
    tr.right = static_cast<int16_t>(item.right - Px(8));
    // Without a tab the position is npos, and substr then returns the whole text.
    Label(dc, tr, text.substr(0, tab), DT_LEFT | DT_VCENTER | DT_SINGLELINE, false, fg);
    if (tab != std::string_view::npos)
        Label(dc, tr, text.substr(tab + 1), DT_RIGHT | DT_VCENTER | DT_SINGLELINE, false, fg);
}

} // namespace win16::style
