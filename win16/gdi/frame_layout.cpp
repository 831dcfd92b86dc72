// The layout of the non-client area, shared by WM_NCCALCSIZE, painting and hit testing.
#include "gdi/device.h"
#include "gdi/frame.h"

#include <algorithm>

namespace win16 {
namespace {
// Window style bits (the values of the documented API).
constexpr DWORD kCaption = 0x00C00000, kBorder = 0x00800000, kDlgFrame = 0x00400000;
constexpr DWORD kVScroll = 0x00200000, kHScroll = 0x00100000, kSysMenu = 0x00080000;
constexpr DWORD kThickFrame = 0x00040000;
constexpr DWORD kExDlgModalFrame = 0x00000001;

RECT Make(int l, int t, int r, int b) {
    RECT rc;
    SetRect(&rc, l, t, std::max(l, r), std::max(t, b));
    return rc;
}
} // namespace

FrameLayout LayoutFrame(DWORD style, DWORD exStyle, bool hasMenu, int width, int height) {
    FrameLayout f;
    const int border = GetSystemMetrics(SM_CXBORDER);
    if (style & kThickFrame) {
        f.kind = FrameKind::Thick;
        f.frame = GetSystemMetrics(SM_CXFRAME);
    } else if ((exStyle & kExDlgModalFrame) || (style & kCaption) == kDlgFrame) {
        f.kind = FrameKind::Dialog;
        f.frame = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & kBorder) {
        f.kind = FrameKind::Thin;
        f.frame = border;
    }
    int left = f.frame, top = f.frame, right = width - f.frame, bottom = height - f.frame;
    if ((style & kCaption) == kCaption) {
        // The caption bar ends in a line of the border's width; with a thin border its
        // top line is the border itself, so the whole is SM_CYCAPTION tall.
        int bar = GetSystemMetrics(SM_CYCAPTION) - border; // fill and its bottom line
        RECT cap = Make(left, top, right, top + bar - border);
        if (style & kSysMenu) {
            int box = std::min<int>(GetSystemMetrics(SM_CXSIZE), cap.right - cap.left);
            f.sysMenu = Make(cap.left, cap.top, cap.left + box, cap.bottom);
            cap.left = static_cast<int16_t>(std::min<int>(cap.right, cap.left + box + border));
        }
        f.caption = cap;
        top += bar;
    }
    if (hasMenu) {
        int menu = GetSystemMetrics(SM_CYMENU);
        f.menuBar = Make(left, top, right, top + menu - border);
        top += menu;
    }
    // Scroll bars overlap a thin border with their own outline.
    int overlap = f.kind == FrameKind::Thin ? border : 0;
    if (style & kVScroll) {
        int w = GetSystemMetrics(SM_CXVSCROLL);
        right = std::max(left, right + overlap - w);
        f.vscroll = Make(right, top - overlap, right + w, bottom + overlap);
    }
    if (style & kHScroll) {
        int h = GetSystemMetrics(SM_CYHSCROLL);
        bottom = std::max(top, bottom + overlap - h);
        f.hscroll = Make(left - overlap, bottom, right + overlap, bottom + h);
    }
    if (style & kVScroll)
        f.vscroll.bottom = static_cast<int16_t>(bottom + overlap);
    f.client = Make(left, top, right, bottom);
    return f;
}

FrameInsets FrameInsetsFor(DWORD style, DWORD exStyle, bool hasMenu) {
    // Insets do not depend on the size as long as the window is large enough.
    const int big = 4096;
    FrameLayout f = LayoutFrame(style, exStyle, hasMenu, big, big);
    return FrameInsets{f.client.left, f.client.top, big - f.client.right, big - f.client.bottom};
}

} // namespace win16
