// GDI objects and device contexts: the handle table, stock objects, DC state and clipping.
#include "display/driver.h"
#include "gdi/device.h"
#include "gdi/font.h"
#include "user/window_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <type_traits>
#include <utility>
#include <variant>

namespace win16::gdi {
namespace {

int g_overrideDpi = 0, g_overrideWidth = 0, g_overrideHeight = 0;

struct FontObject {
    LOGFONT lf;
    std::shared_ptr<Font> font;
};
using Object = std::variant<Brush, Pen, FontObject, Bitmap, std::unique_ptr<DC>>;

struct Entry {
    Object object;
    bool stock = false;
};

// Handles start high so the system-colour brushes (1 .. 21) and small numbers never
// name an object, and are 1 modulo 4, so no window (0), memory block (2) or menu (3)
// handle can be taken for an object.
constexpr HANDLE kFirstHandle = 0x2001;
constexpr HANDLE kLastHandle = 0xFFFD;
constexpr HANDLE kHandleStep = 4;

HANDLE Following(HANDLE h) {
    return h >= kLastHandle ? kFirstHandle : static_cast<HANDLE>(h + kHandleStep);
}

struct Table {
    std::map<HANDLE, Entry> entries;
    HANDLE next = kFirstHandle;
    HANDLE stock[SYSTEM_FIXED_FONT + 1] = {};

    HANDLE Add(Object o, bool stock = false) {
        if (entries.size() > (kLastHandle - kFirstHandle) / kHandleStep)
            return 0;
        // Cycle through the range before reusing a number, so a stale handle rarely
        // names a new object.
        while (entries.count(next))
            next = Following(next);
        HANDLE h = next;
        next = Following(next);
        entries.emplace(h, Entry{std::move(o), stock});
        return h;
    }
    Entry* Find(HANDLE h) {
        auto it = entries.find(h);
        return it == entries.end() ? nullptr : &it->second;
    }
};

Table& table() {
    static Table t;
    return t;
}

LOGFONT MakeLogFont(int height, int weight, BYTE pitchFamily, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfPitchAndFamily = pitchFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

HANDLE MakeStock(int which) {
    switch (which) {
    case WHITE_BRUSH:
        return table().Add(Brush{BS_SOLID, RGB(255, 255, 255)}, true);
    case LTGRAY_BRUSH:
        return table().Add(Brush{BS_SOLID, RGB(192, 192, 192)}, true);
    case GRAY_BRUSH:
        return table().Add(Brush{BS_SOLID, RGB(128, 128, 128)}, true);
    case DKGRAY_BRUSH:
        return table().Add(Brush{BS_SOLID, RGB(64, 64, 64)}, true);
    case BLACK_BRUSH:
        return table().Add(Brush{BS_SOLID, RGB(0, 0, 0)}, true);
    case NULL_BRUSH:
        return table().Add(Brush{BS_NULL, 0}, true);
    case WHITE_PEN:
        return table().Add(Pen{PS_SOLID, 1, RGB(255, 255, 255)}, true);
    case BLACK_PEN:
        return table().Add(Pen{PS_SOLID, 1, RGB(0, 0, 0)}, true);
    case NULL_PEN:
        return table().Add(Pen{PS_NULL, 1, 0}, true);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: {
        // The System font: bold sans, a 16-pixel cell and characters 7 pixels wide on
        // average at 96 DPI, as captions and menus were laid out for; the sans faces that
        // stand in for it are wider at that height.
        LOGFONT lf = MakeLogFont(Scaled(16), FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        lf.lfWidth = static_cast<int16_t>(7 * ScreenDpi() / 96);
        return table().Add(FontObject{lf, RealizeFont(lf, ScreenDpi())}, true);
    }
    case ANSI_VAR_FONT: {
        LOGFONT lf = MakeLogFont(-((8 * ScreenDpi() + 36) / 72), FW_NORMAL,
                                 VARIABLE_PITCH | FF_SWISS, "Helv");
        return table().Add(FontObject{lf, RealizeFont(lf, ScreenDpi())}, true);
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        LOGFONT lf = MakeLogFont(Scaled(16), FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        return table().Add(FontObject{lf, RealizeFont(lf, ScreenDpi())}, true);
    }
    default:
        return 0;
    }
}

HANDLE Stock(int which) {
    if (which < 0 || which > SYSTEM_FIXED_FONT)
        return 0;
    HANDLE& h = table().stock[which];
    if (!h)
        h = MakeStock(which);
    return h;
}

void ResetState(DC& dc) {
    dc.state = DCState{};
    dc.state.clip = dc.baseClip;
    dc.state.font = Stock(SYSTEM_FONT);
    dc.state.brush = Stock(WHITE_BRUSH);
    dc.state.pen = Stock(BLACK_PEN);
}

HDC NewDC(std::unique_ptr<DC> dc) {
    ResetState(*dc);
    return table().Add(std::move(dc));
}

bool IsDisplay(LPCSTR driver) {
    if (!driver)
        return false;
    return std::strlen(driver) == 7 && strcasecmp(driver, "DISPLAY") == 0;
}

} // namespace

IRect IRect::Intersect(const IRect& o) const {
    IRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
    if (r.Empty())
        return IRect{};
    return r;
}

Region Subtract(const Region& region, const IRect& cut) {
    Region out;
    for (const IRect& r : region) {
        IRect in = r.Intersect(cut);
        if (in.Empty()) {
            out.push_back(r);
            continue;
        }
        if (r.top < in.top)
            out.push_back({r.left, r.top, r.right, in.top});
        if (in.bottom < r.bottom)
            out.push_back({r.left, in.bottom, r.right, r.bottom});
        if (r.left < in.left)
            out.push_back({r.left, in.top, in.left, in.bottom});
        if (in.right < r.right)
            out.push_back({in.right, in.top, r.right, in.bottom});
    }
    return out;
}

Region IntersectRegion(const Region& region, const IRect& with) {
    Region out;
    for (const IRect& r : region) {
        IRect in = r.Intersect(with);
        if (!in.Empty())
            out.push_back(in);
    }
    return out;
}

int ScreenDpi() {
    if (g_overrideDpi)
        return g_overrideDpi;
    int dpi = display::Current().Dpi();
    return dpi > 0 ? dpi : 96;
}
int ScreenWidth() {
    if (g_overrideDpi)
        return g_overrideWidth;
    return display::Current().ScreenWidth();
}
int ScreenHeight() {
    if (g_overrideDpi)
        return g_overrideHeight;
    return display::Current().ScreenHeight();
}
void OverrideScreen(int dpi, int width, int height) {
    g_overrideDpi = dpi;
    g_overrideWidth = width;
    g_overrideHeight = height;
}

HDC CreateSurfaceDC(Surface* surface, DCKind kind, HWND hwnd, int originX, int originY,
                    const Region& clip) {
    auto dc = std::make_unique<DC>();
    dc->kind = kind;
    dc->surface = surface;
    dc->hwnd = hwnd;
    dc->baseX = originX;
    dc->baseY = originY;
    dc->baseClip = clip;
    dc->surfaceWidth = surface ? surface->width : 0;
    dc->surfaceHeight = surface ? surface->height : 0;
    if (surface)
        dc->baseClip = IntersectRegion(clip, IRect{0, 0, surface->width, surface->height});
    return NewDC(std::move(dc));
}

DC* LookupDC(HDC hdc) {
    Entry* e = table().Find(hdc);
    if (!e)
        return nullptr;
    auto* p = std::get_if<std::unique_ptr<DC>>(&e->object);
    if (!p)
        return nullptr;
    DC* dc = p->get();
    // A window's surface goes with the window and is reallocated when it is resized: a
    // DC kept past either draws nothing rather than into freed or foreign pixels.
    if (dc->hwnd && dc->surface &&
        (user::WindowSurface(dc->hwnd) != dc->surface || dc->surface->width != dc->surfaceWidth ||
         dc->surface->height != dc->surfaceHeight))
        dc->surface = nullptr;
    return dc;
}

bool LookupBrush(HBRUSH h, Brush& out) {
    if (h >= 1 && h <= COLOR_ENDCOLORS + 1) {
        out = Brush{BS_SOLID, GetSysColor(h - 1)};
        return true;
    }
    Entry* e = table().Find(h);
    if (!e)
        return false;
    auto* b = std::get_if<Brush>(&e->object);
    if (!b)
        return false;
    out = *b;
    return true;
}

const Pen* LookupPen(HPEN h) {
    Entry* e = table().Find(h);
    return e ? std::get_if<Pen>(&e->object) : nullptr;
}

std::shared_ptr<Font> LookupFont(HFONT h) {
    Entry* e = table().Find(h);
    if (!e)
        return nullptr;
    auto* f = std::get_if<FontObject>(&e->object);
    return f ? f->font : nullptr;
}

Bitmap* LookupBitmap(HBITMAP h) {
    Entry* e = table().Find(h);
    return e ? std::get_if<Bitmap>(&e->object) : nullptr;
}

std::shared_ptr<Font> SelectedFont(const DC& dc) {
    auto f = LookupFont(dc.state.font);
    if (!f)
        f = LookupFont(Stock(SYSTEM_FONT));
    return f;
}

} // namespace win16::gdi

using namespace win16::gdi;

// ---- Device contexts ---------------------------------------------------------------------

HDC CreateIC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    if (!IsDisplay(driver))
        return 0;
    return CreateSurfaceDC(nullptr, DCKind::Info, 0, 0, 0, {});
}

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    // The whole screen has no pixels of its own here: a DC of it measures and draws nothing.
    if (!IsDisplay(driver))
        return 0;
    return CreateSurfaceDC(nullptr, DCKind::Info, 0, 0, 0, {});
}

HDC CreateCompatibleDC(HDC) {
    // A memory DC starts with a 1 x 1 bitmap, as in Windows.
    HBITMAP bm = CreateCompatibleBitmap(0, 1, 1);
    if (!bm)
        return 0;
    Bitmap* b = LookupBitmap(bm);
    HDC h = CreateSurfaceDC(&b->surface, DCKind::Memory, 0, 0, 0, {IRect{0, 0, 1, 1}});
    if (DC* dc = LookupDC(h)) {
        dc->state.bitmap = bm;
        dc->defaultBitmap = bm;
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return 0;
    Bitmap b;
    b.surface.Resize(width, height);
    return table().Add(std::move(b));
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The 1 x 1 bitmap a memory DC starts with goes with it; bitmaps the program
    // selected are the program's to delete.
    HBITMAP own = dc->defaultBitmap;
    table().entries.erase(hdc);
    if (own)
        table().entries.erase(own);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    if (saved < 0)
        saved = n + 1 + saved;
    if (saved < 1 || saved > n)
        return FALSE;
    dc->state = dc->saved[saved - 1];
    dc->saved.resize(saved - 1);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!LookupDC(hdc))
        return 0;
    int dpi = ScreenDpi();
    switch (index) {
    case DRIVERVERSION:
        return 0x030A;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return (ScreenWidth() * 254 + dpi * 5) / (dpi * 10);
    case VERTSIZE:
        return (ScreenHeight() * 254 + dpi * 5) / (dpi * 10);
    case HORZRES:
        return ScreenWidth();
    case VERTRES:
        return ScreenHeight();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMBRUSHES:
        return -1;
    case NUMPENS:
        return -1;
    case NUMFONTS:
        return 0;
    case NUMCOLORS:
        return -1;
    case PDEVICESIZE:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

DWORD win16::gdi::SwapDCPoint(HDC hdc, int DCState::*x, int DCState::*y, int newX, int newY) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    DWORD old = MAKELONG(dc->state.*x, dc->state.*y);
    dc->state.*x = newX;
    dc->state.*y = newY;
    return old;
}
DWORD win16::gdi::DCPoint(HDC hdc, int DCState::*x, int DCState::*y) {
    const DC* dc = LookupDC(hdc);
    return dc ? MAKELONG(dc->state.*x, dc->state.*y) : 0;
}

DWORD SetWindowOrg(HDC hdc, int x, int y) {
    return SwapDCPoint(hdc, &DCState::windowX, &DCState::windowY, x, y);
}
DWORD GetWindowOrg(HDC hdc) {
    return DCPoint(hdc, &DCState::windowX, &DCState::windowY);
}
DWORD SetViewportOrg(HDC hdc, int x, int y) {
    return SwapDCPoint(hdc, &DCState::viewportX, &DCState::viewportY, x, y);
}
DWORD GetViewportOrg(HDC hdc) {
    return DCPoint(hdc, &DCState::viewportX, &DCState::viewportY);
}

namespace {
int RegionKind(const Region& r) {
    if (r.empty())
        return NULLREGION;
    return r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
IRect LogicalToSurface(const DC& dc, int l, int t, int r, int b) {
    return IRect{dc.ToSurfaceX(std::min(l, r)), dc.ToSurfaceY(std::min(t, b)),
                 dc.ToSurfaceX(std::max(l, r)), dc.ToSurfaceY(std::max(t, b))};
}
} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    dc->state.clip =
        IntersectRegion(dc->state.clip, LogicalToSurface(*dc, left, top, right, bottom));
    return RegionKind(dc->state.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    dc->state.clip = Subtract(dc->state.clip, LogicalToSurface(*dc, left, top, right, bottom));
    return RegionKind(dc->state.clip);
}

int GetClipBox(HDC hdc, LPRECT r) {
    DC* dc = LookupDC(hdc);
    if (!dc || !r)
        return ERROR;
    if (dc->state.clip.empty()) {
        SetRectEmpty(r);
        return NULLREGION;
    }
    IRect box = dc->state.clip.front();
    for (const IRect& c : dc->state.clip) {
        box = IRect{std::min(box.left, c.left), std::min(box.top, c.top),
                    std::max(box.right, c.right), std::max(box.bottom, c.bottom)};
    }
    int dx = dc->ToSurfaceX(0), dy = dc->ToSurfaceY(0);
    SetRect(r, box.left - dx, box.top - dy, box.right - dx, box.bottom - dy);
    return RegionKind(dc->state.clip);
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    int sx = dc->ToSurfaceX(x), sy = dc->ToSurfaceY(y);
    for (const IRect& c : dc->state.clip) {
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom)
            return TRUE;
    }
    return FALSE;
}

BOOL RectVisible(HDC hdc, LPCRECT r) {
    DC* dc = LookupDC(hdc);
    if (!dc || !r)
        return FALSE;
    IRect s = LogicalToSurface(*dc, r->left, r->top, r->right, r->bottom);
    return IntersectRegion(dc->state.clip, s).empty() ? FALSE : TRUE;
}

// ---- Objects -------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int object) {
    return Stock(object);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DC* dc = LookupDC(hdc);
    Entry* e = table().Find(object);
    if (!dc || !e)
        return 0;
    HGDIOBJ old = 0;
    if (std::holds_alternative<Brush>(e->object)) {
        old = dc->state.brush;
        dc->state.brush = object;
    } else if (std::holds_alternative<Pen>(e->object)) {
        old = dc->state.pen;
        dc->state.pen = object;
    } else if (std::holds_alternative<FontObject>(e->object)) {
        old = dc->state.font;
        dc->state.font = object;
    } else if (auto* bm = std::get_if<Bitmap>(&e->object)) {
        if (dc->kind != DCKind::Memory)
            return 0;
        old = dc->state.bitmap;
        dc->state.bitmap = object;
        dc->surface = &bm->surface;
        dc->surfaceWidth = bm->surface.width;
        dc->surfaceHeight = bm->surface.height;
        dc->baseClip = {IRect{0, 0, bm->surface.width, bm->surface.height}};
        dc->state.clip = dc->baseClip;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    Entry* e = table().Find(object);
    if (!e || e->stock || std::holds_alternative<std::unique_ptr<DC>>(e->object))
        return FALSE;
    // A bitmap selected into a memory DC stays until it is deselected.
    if (std::holds_alternative<Bitmap>(e->object)) {
        for (auto& [h, other] : table().entries) {
            if (auto* p = std::get_if<std::unique_ptr<DC>>(&other.object)) {
                if ((*p)->state.bitmap == object)
                    return FALSE;
            }
        }
    }
    table().entries.erase(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    Entry* e = table().Find(object);
    if (!e || size < 0)
        return 0;
    auto copy = [&](const void* src, int n) {
        if (!buffer)
            return n;
        n = std::min(n, size);
        std::memcpy(buffer, src, static_cast<size_t>(n));
        return n;
    };
    if (auto* b = std::get_if<Brush>(&e->object)) {
        LOGBRUSH lb{b->style, b->color, 0};
        return copy(&lb, sizeof lb);
    }
    if (auto* p = std::get_if<Pen>(&e->object)) {
        LOGPEN lp{static_cast<UINT>(p->style), POINT{static_cast<int16_t>(p->width), 0}, p->color};
        return copy(&lp, sizeof lp);
    }
    if (auto* f = std::get_if<FontObject>(&e->object))
        return copy(&f->lf, sizeof f->lf);
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return table().Add(Brush{BS_SOLID, color & 0xFFFFFF});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return 0;
    if (lb->lbStyle == BS_NULL)
        return table().Add(Brush{BS_NULL, 0});
    // Hatches and patterns are drawn solid.
    return table().Add(Brush{BS_SOLID, lb->lbColor & 0xFFFFFF});
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return 0;
    return table().Add(Pen{style, std::max(1, width), color & 0xFFFFFF});
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp)
        return 0;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return 0;
    LOGFONT copy = *lf;
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    auto font = RealizeFont(copy, ScreenDpi());
    if (!font)
        return 0;
    return table().Add(FontObject{copy, std::move(font)});
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfEscapement = static_cast<int16_t>(escapement);
    lf.lfOrientation = static_cast<int16_t>(orientation);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DC* dc = LookupDC(hdc);
    if (!dc || !tm)
        return FALSE;
    auto f = SelectedFont(*dc);
    if (!f)
        return FALSE;
    *tm = f->Metrics();
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    DC* dc = LookupDC(hdc);
    if (!dc || !face || size <= 0)
        return 0;
    Entry* e = table().Find(dc->state.font);
    const char* name = "System";
    if (e) {
        if (auto* f = std::get_if<FontObject>(&e->object))
            name = f->lf.lfFaceName;
    }
    int n = std::min<int>(size - 1, static_cast<int>(std::strlen(name)));
    std::memcpy(face, name, static_cast<size_t>(n));
    face[n] = 0;
    return n;
}

namespace {
// Sets one attribute of a DC's state and returns the one it replaces; 0 for an unknown DC.
template <class T> T SwapAttribute(HDC hdc, T DCState::*field, std::type_identity_t<T> value) {
    DC* dc = LookupDC(hdc);
    return dc ? std::exchange(dc->state.*field, value) : 0;
}
template <class T> T Attribute(HDC hdc, T DCState::*field) {
    const DC* dc = LookupDC(hdc);
    return dc ? dc->state.*field : 0;
}
} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SwapAttribute(hdc, &DCState::textColor, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
    return Attribute(hdc, &DCState::textColor);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return SwapAttribute(hdc, &DCState::bkColor, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
    return Attribute(hdc, &DCState::bkColor);
}
int SetBkMode(HDC hdc, int mode) {
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return SwapAttribute(hdc, &DCState::bkMode, mode);
}
int GetBkMode(HDC hdc) {
    return Attribute(hdc, &DCState::bkMode);
}
UINT SetTextAlign(HDC hdc, UINT align) {
    return SwapAttribute(hdc, &DCState::textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
    return Attribute(hdc, &DCState::textAlign);
}
int SetROP2(HDC hdc, int rop) {
    if (rop < R2_BLACK || rop > R2_WHITE)
        return 0;
    return SwapAttribute(hdc, &DCState::rop2, rop);
}
int GetROP2(HDC hdc) {
    return Attribute(hdc, &DCState::rop2);
}
