// Device contexts of windows: GetDC, GetWindowDC, BeginPaint and the class-brush erase,
// and the non-client area (WM_NCPAINT, WM_NCHITTEST).
#include <windows.h>

#include "gdi/device.h"
#include "gdi/frame.h"
#include "gdi/style.h"
#include "user/window_internal.h"

#include <algorithm>
#include <string>

namespace win16 {
namespace {

using gdi::IRect;
using gdi::Region;

IRect ToIRect(const RECT& r) {
    return IRect{r.left, r.top, r.right, r.bottom};
}

// The part of the surface a window may draw on: its rectangle (window or client), cut
// by the client areas of its ancestors, without the children (WS_CLIPCHILDREN) and the
// siblings above it (WS_CLIPSIBLINGS) that are shown.
Region VisibleRegion(HWND hwnd, const IRect& area) {
    // Starts as the full area and shrinks at each ancestor. For popups GetParent gives the owner,
    // so the WS_CHILD test in the loop condition keeps an owner from clipping its popup.
    Region region{area};
    for (HWND p = GetParent(hwnd); p && (user::WindowStyle(hwnd) & WS_CHILD); p = GetParent(p)) {
        RECT pc;
        // An ancestor with no client rectangle on the surface ends the walk, and the region keeps
        // the cuts made so far.
        if (!user::ClientRectInSurface(p, &pc))
            break;
        region = gdi::IntersectRegion(region, ToIRect(pc));
        // A parent that is not itself a child is the top of the chain. Its client area has just
        // been applied, and going further would reach its owner.
        if (!(user::WindowStyle(p) & WS_CHILD))
            break;
        hwnd = p;
    }
    return region;
}

// Takes the region by value and returns the reduced copy. WindowDC passes children as true for
// client DCs alone, so a window DC keeps the area under the child windows.
Region ExcludeWindows(Region region, HWND hwnd, bool children) {
    DWORD style = user::WindowStyle(hwnd);
    // Hidden windows and those without a rectangle on the surface cut nothing, so what lies
    // beneath them stays drawable.
    auto cut = [&](HWND other) {
        RECT r;
        if (other && IsWindowVisible(other) && user::WindowRectInSurface(other, &r))
            region = gdi::Subtract(region, ToIRect(r));
    };
    if (children && (style & WS_CLIPCHILDREN)) {
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            cut(c);
    }
    if ((style & WS_CHILD) && (style & WS_CLIPSIBLINGS)) {
        // GW_HWNDFIRST is the top of the Z order, so stopping at hwnd cuts just the siblings above
        // it. Those below do not reduce the region.
        for (HWND s = GetWindow(hwnd, GW_HWNDFIRST); s && s != hwnd; s = GetWindow(s, GW_HWNDNEXT))
            cut(s);
    }
    return region;
}

// Common path of GetDC, GetWindowDC and BeginPaint. It finds the origin on the surface, builds the
// clip and creates the DC. A null updateInClient means no further limit, while an empty rectangle
// limits the clip to nothing.
HDC WindowDC(HWND hwnd, bool client, gdi::DCKind kind, const RECT* updateInClient) {
    Surface* surface = user::WindowSurface(hwnd);
    RECT r;
    bool ok = client ? user::ClientRectInSurface(hwnd, &r) : user::WindowRectInSurface(hwnd, &r);
    if (!surface || !ok)
        return 0;
    IRect area = ToIRect(r);
    Region clip = ExcludeWindows(VisibleRegion(hwnd, area), hwnd, client);
    // The update rectangle is in client coordinates. With a client origin of (100, 50), an update
    // of (0, 0, 20, 10) becomes (100, 50, 120, 60) on the surface before it is intersected.
    if (updateInClient)
        clip = gdi::IntersectRegion(clip,
                                    area.Intersect(ToIRect(*updateInClient).Offset(r.left, r.top)));
    // With redraw off the caller still gets a valid DC, but its clip is empty, so drawing calls
    // succeed without changing the surface.
    if (!user::RedrawEnabled(hwnd))
        clip.clear();
    return gdi::CreateSurfaceDC(surface, kind, hwnd, r.left, r.top, clip);
}

// The part of the surface a DC may have changed, for the driver to show.
void MarkDrawn(HDC hdc) {
    // Needs a live handle, so ReleaseDC and EndPaint call this before DeleteDC.
    gdi::DC* dc = gdi::LookupDC(hdc);
    if (!dc || !dc->hwnd || dc->baseClip.empty())
        return;
    // Uses the clip the DC was created with, not the current one, which the program may have
    // narrowed after drawing. Rectangles (0, 0, 10, 10) and (20, 5, 30, 40) give the box (0, 0,
    // 30, 40).
    IRect box = dc->baseClip.front();
    for (const IRect& c : dc->baseClip)
        box = IRect{std::min(box.left, c.left), std::min(box.top, c.top),
                    std::max(box.right, c.right), std::max(box.bottom, c.bottom)};
    RECT r;
    SetRect(&r, box.left, box.top, box.right, box.bottom);
    user::MarkDirty(user::TopLevelOf(dc->hwnd), r);
}

bool IsChildStyle(DWORD style) {
    return style & WS_CHILD;
}

// Computes the frame layout in window coordinates, with (0, 0) at the window's top left corner,
// and hands back the size it used. Painting and hit testing both go through here, so they agree on
// where each part lies.
FrameLayout LayoutOf(HWND hwnd, int& width, int& height) {
    RECT wr{};
    user::WindowRectInSurface(hwnd, &wr);
    width = wr.right - wr.left;
    height = wr.bottom - wr.top;
    DWORD style = user::WindowStyle(hwnd);
    // For a child window the menu slot holds the control id, so a nonzero value there must not
    // reserve a menu bar.
    bool menu = !IsChildStyle(style) && user::WindowMenu(hwnd) != 0;
    return LayoutFrame(style, user::WindowExStyle(hwnd), menu, width, height);
}

} // namespace

// Returns 1 when the background was filled. Without a class brush it returns 0, which BeginPaint
// turns into fErase = TRUE when it comes back from WM_ERASEBKGND.
LRESULT EraseBackground(HWND hwnd, HDC hdc) {
    HBRUSH brush = user::ClassBackground(hwnd);
    if (!brush)
        return 0;
    // A DC fetched here is released here, and one passed in stays with the caller.
    bool own = hdc == 0;
    if (own)
        hdc = GetDC(hwnd);
    if (!hdc)
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    int ok = FillRect(hdc, &rc, brush);
    if (own)
        ReleaseDC(hwnd, hdc);
    return ok ? 1 : 0;
}

void PaintWindowFrame(HWND hwnd) {
    if (!user::IsShown(hwnd))
        return;
    int width = 0, height = 0;
    FrameLayout f = LayoutOf(hwnd, width, height);
    if (f.kind == FrameKind::None && IsRectEmpty(&f.caption) && IsRectEmpty(&f.menuBar))
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    // The frame only: the client area is the window's own to paint.
    gdi::DC* d = gdi::LookupDC(dc);
    // The layout is relative to the window and the clip to the surface, hence the offset by the
    // DC's base. This must come before WindowFrame, or the frame painter could draw over the
    // client area.
    d->state.clip = gdi::Subtract(d->state.clip, ToIRect(f.client).Offset(d->baseX, d->baseY));
    char title[256] = {};
    // The buffer holds 255 characters and the NUL, so a longer title is cut. The later max with 0
    // keeps a negative count from becoming a huge size_t.
    int n = GetWindowText(hwnd, title, sizeof title);
    style::WindowFrame(dc, f, width, height,
                       std::string_view(title, static_cast<size_t>(std::max(n, 0))),
                       user::IsFrameActive(hwnd));
    ReleaseDC(hwnd, dc);
}

LRESULT FrameHitTest(HWND hwnd, POINT screen) {
    RECT wr;
    if (!user::WindowRectOnScreen(hwnd, &wr) || !PtInRect(&wr, screen))
        return HTNOWHERE;
    int width = 0, height = 0;
    FrameLayout f = LayoutOf(hwnd, width, height);
    // From here on the point is relative to the window, like the rectangles of the layout.
    POINT p{static_cast<int16_t>(screen.x - wr.left), static_cast<int16_t>(screen.y - wr.top)};
    if (PtInRect(&f.client, p))
        return HTCLIENT;
    // Tested before the caption, so the system menu box wins wherever the two overlap.
    if (PtInRect(&f.sysMenu, p))
        return HTSYSMENU;
    if (PtInRect(&f.caption, p))
        return HTCAPTION;
    if (PtInRect(&f.menuBar, p))
        return HTMENU;
    if (PtInRect(&f.vscroll, p))
        return HTVSCROLL;
    if (PtInRect(&f.hscroll, p))
        return HTHSCROLL;
    if (f.kind == FrameKind::Thick) {
        // The sizing frame: corners as far as the notches, the sides between them.
        int c = GetSystemMetrics(SM_CYCAPTION) + f.frame;
        // With a frame of 4 and a width of 200, left covers x 0 to 3 and right covers 196 to 199.
        bool left = p.x < f.frame, right = p.x >= width - f.frame, top = p.y < f.frame,
             bottom = p.y >= height - f.frame;
        bool nearLeft = p.x < c, nearRight = p.x >= width - c, nearTop = p.y < c,
             nearBottom = p.y >= height - c;
        // With c = 24 and a frame of 4, (10, 2) and (2, 10) both give HTTOPLEFT. (10, 10) lies on
        // neither edge and does not. Corners must be tested before the plain sides, which would
        // otherwise claim these points.
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // Whatever is inside the window but in no part above, such as a border that cannot be sized.
    return HTBORDER;
}

} // namespace win16

HDC GetDC(HWND hwnd) {
    if (!hwnd)
        return CreateIC("DISPLAY", nullptr, nullptr, nullptr); // the screen: measuring only
    return win16::WindowDC(hwnd, true, win16::gdi::DCKind::Client, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd)
        return CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    return win16::WindowDC(hwnd, false, win16::gdi::DCKind::Window, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    win16::gdi::DC* dc = win16::gdi::LookupDC(hdc);
    // Paint DCs end in EndPaint and memory DCs in DeleteDC. Those, an unknown handle or a DC of
    // another window return 0 and are left alone.
    if (!dc || dc->hwnd != hwnd || dc->kind == win16::gdi::DCKind::Paint ||
        dc->kind == win16::gdi::DCKind::Memory)
        return 0;
    win16::MarkDrawn(hdc);
    DeleteDC(hdc);
    return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps)
        return 0;
    *ps = PAINTSTRUCT{};
    RECT update{};
    bool erase = false;
    win16::user::TakeUpdate(hwnd, &update, &erase);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The update may reach past the client area. After this, rcPaint and the clip describe the
    // same limited rectangle.
    IntersectRect(&update, &update, &client);
    HDC hdc = win16::WindowDC(hwnd, true, win16::gdi::DCKind::Paint, &update);
    if (!hdc)
        return 0;
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = FALSE;
    // ps->hdc is already set and clipped to the update, so the erase touches just the part to be
    // repainted. An empty update sends no message.
    if (erase && !IsRectEmpty(&update)) {
        // The window erases its background (DefWindowProc fills with the class brush);
        // a window that does not leaves fErase set for its WM_PAINT.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    }
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return;
    win16::gdi::DC* dc = win16::gdi::LookupDC(ps->hdc);
    // Accepts just the Paint DC of this window, so a second EndPaint with the same structure finds
    // no such DC and does nothing.
    if (!dc || dc->hwnd != hwnd || dc->kind != win16::gdi::DCKind::Paint)
        return;
    win16::MarkDrawn(ps->hdc);
    DeleteDC(ps->hdc);
}
