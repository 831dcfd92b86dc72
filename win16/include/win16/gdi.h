// GDI: geometry, device contexts, objects, text, drawing, colours and system metrics.
#pragma once

#include "win16/types.h"

// ---- Geometry (16-bit signed, as in Win16) --------------------------------------------
struct POINT {
    int16_t x;
    int16_t y;
};
struct RECT {
    int16_t left;
    int16_t top;
    // Right and bottom are exclusive, so the width is right - left and a rectangle from 0 to 10
    // covers pixels 0 to 9.
    int16_t right;
    int16_t bottom;
};
struct SIZE {
    int16_t cx;
    int16_t cy;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using NPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

// The point packed in a 32-bit lParam (x in the low word, y in the high word).
inline POINT MAKEPOINT(LPARAM l) {
    // The casts restore the sign. 0x0005FFFE gives x = -2 and y = 5, as needed for points left of
    // or above the origin.
    return POINT{static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))};
}

// Takes int but stores 16-bit fields, so coordinates must fit -32768 to 32767.
void SetRect(LPRECT r, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT r);
void CopyRect(LPRECT dst, LPCRECT src);
// Moves all four sides. With dx = 2, edges 10 and 20 become 8 and 22, so the width grows by 4.
// Negative values shrink.
void InflateRect(LPRECT r, int dx, int dy);
void OffsetRect(LPRECT r, int dx, int dy);
// Returns FALSE and empties dst when there is no overlap. dst may be one of the sources, and
// BeginPaint relies on that.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
// An empty source is ignored, so a running union can start from an empty rectangle.
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// TRUE when the width or the height is zero or negative, not just when all four fields are 0.
BOOL IsRectEmpty(LPCRECT r);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// Points on the right or bottom edge are outside, so adjoining rectangles do not both claim a
// point.
BOOL PtInRect(LPCRECT r, POINT p);

// ---- System metrics (Windows 3.1 values at 96 DPI, scaled with the screen's DPI) ------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
// FrameHitTest adds the frame width to this to get the reach of the sizing corners.
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// One more than the last index, 42. The indices have a gap from 24 to 27.
#define SM_CMETRICS 43

int GetSystemMetrics(int index);

// ---- System colours (the Windows 3.1 default scheme) ----------------------------------
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index, not a count. Loops over the colours run up to and including it, which
// makes 21 entries.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

COLORREF GetSysColor(int index);
// indices and colors are parallel arrays of count entries, with colors[i] applied to the system
// colour indices[i].
void SetSysColors(int count, const int* indices, const COLORREF* colors);

// ---- Device contexts ---------------------------------------------------------------------
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// Gives a memory DC, which ends with DeleteDC because ReleaseDC refuses that kind.
HDC CreateCompatibleDC(HDC hdc);
// DCs from GetDC and GetWindowDC go to ReleaseDC instead, which marks the drawn area for display
// before deleting. Deleting them directly skips that step.
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive value is a level returned by SaveDC, and a negative one counts back, -1 being the
// latest. Levels saved after the restored one are dropped.
BOOL RestoreDC(HDC hdc, int saved);

HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

struct PAINTSTRUCT {
    HDC hdc;
    // TRUE when the background still needs erasing, because WM_ERASEBKGND returned 0.
    BOOL fErase;
    // In client coordinates and already cut to the client area.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
// Millimetres, while HORZRES and VERTRES are in pixels.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Pixels per logical inch, used to turn points into font heights. 12 points at 96 give 12 * 96 /
// 72 = 16 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_PLOTTER 0
// A TECHNOLOGY value. It shares the DT_ prefix with the DrawText flags but not their meaning, as
// DT_CENTER is also 1.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
int GetDeviceCaps(HDC hdc, int index);

// Coordinates and clipping.
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
// Returns the previous origin, x in the low word and y in the high word.
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
// The clip functions below return one of these four values, so NULLREGION (1) is a success with
// nothing left to draw on.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// Intersects with the current clip, so it can shrink but not grow. Use SaveDC and RestoreDC around
// it to get the old clip back.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT r);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, LPCRECT r);

// ---- Objects -----------------------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Stock objects are shared and need no DeleteObject.
HGDIOBJ GetStockObject(int object);
// Returns the object it replaces. Keep it and select it back before deleting your own object,
// which must not be deleted while it is selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, void* buffer);

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
};
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
struct LOGPEN {
    UINT lopnStyle;
    // The width is in x, and y is unused.
    POINT lopnWidth;
    COLORREF lopnColor;
};
// A width of 0 gives a pen one pixel wide.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);

// Fonts.
#define LF_FACESIZE 32
struct LOGFONT {
    // A negative value asks for the character height, a positive one for the cell height including
    // internal leading, and 0 for the default size.
    int16_t lfHeight;
    int16_t lfWidth;
    // In tenths of a degree, so 900 is a quarter turn counterclockwise.
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    // Pitch in the two low bits, family in the high four. VARIABLE_PITCH | FF_SWISS is 0x22.
    BYTE lfPitchAndFamily;
    // Room for 31 characters and the NUL.
    char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

struct TEXTMETRIC {
    // Sum of tmAscent and tmDescent. Internal leading is already part of it, while external
    // leading is not, so the line spacing is tmHeight + tmExternalLeading.
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};
using LPTEXTMETRIC = TEXTMETRIC*;
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
int GetTextFace(HDC hdc, int size, LPSTR face);

// ---- Text ----------------------------------------------------------------------------------
#define TRANSPARENT 1
// Fills the character cells with the background colour, whereas TRANSPARENT leaves what is behind
// the glyphs.
#define OPAQUE 2
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

#define TA_NOUPDATECP 0
// Text then starts at the current position instead of the x and y passed, and moves that position
// on.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, as TA_BASELINE contains the TA_BOTTOM bit. Mask with TA_CENTER or
// TA_BASELINE and compare, instead of testing one bit.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// Width in the low word, height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// dx, when not null, holds one advance per character and replaces the font's own widths.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int16_t* dx);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabs,
                   int tabOrigin);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int16_t* tabs);
BOOL GrayString(HDC hdc, HBRUSH brush, void* proc, LPARAM data, int count, int x, int y, int cx,
                int cy);

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
// Takes effect with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
// The tab width then sits in the high byte of the format, where DT_NOCLIP, DT_CALCRECT and the
// other high flags lie, so they cannot be combined with it.
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
// Adjusts the rectangle to fit the text and draws nothing.
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000
// Returns the height of the text drawn (or measured).
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);

// ---- Drawing -------------------------------------------------------------------------------
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
// Each code minus one is a truth table, taking pen as 1100 and destination as 1010. Here 7 - 1 =
// 0110, their XOR, and R2_COPYPEN gives 12 = 1100, the pen itself.
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
int SetROP2(HDC hdc, int rop);
int GetROP2(HDC hdc);

// Bits 16 to 23 are a truth table over pattern 0xF0, source 0xCC and destination 0xAA. SRCINVERT
// is 0xCC ^ 0xAA = 0x66 and PATINVERT is 0xF0 ^ 0xAA = 0x5A.
#define SRCCOPY 0x00CC0020L
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define NOTSRCCOPY 0x00330008L
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Leaves out the right and bottom edges. The brush is passed in and need not be selected.
int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
void InvertRect(HDC hdc, LPCRECT rect);
// Drawn with XOR, so a second call with the same rectangle removes it.
void DrawFocusRect(HDC hdc, LPCRECT rect);
// Has no source DC, so use codes without a source, such as PATCOPY, PATINVERT, DSTINVERT,
// BLACKNESS or WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
// Pass the window DC. A new memory DC holds a monochrome bitmap, and one compatible with it would
// be monochrome too.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Leaves out the end point. From (0, 0) to (5, 0) it draws x 0 to 4, then makes (5, 0) the current
// position, so joined lines do not draw a point twice.
BOOL LineTo(HDC hdc, int x, int y);
// Outlines with the selected pen and fills with the selected brush, so select NULL_BRUSH for an
// outline alone.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
