// The popup's and the dialog's geometry as arithmetic: 16-bit edges, 32-bit products,
// divisions truncating toward zero (C++ integer division does).
#include "app/geometry.h"

namespace {
int32_t Max32(int32_t a, int32_t b) {
    return a > b ? a : b;
}
int32_t Min32(int32_t a, int32_t b) {
    return a < b ? a : b;
}

int32_t EdgeFromPerMille(int16_t perMille, int16_t extent) {
    int32_t sign = perMille < 0 ? -1 : 1;
    return (10 * int32_t(perMille) + 9 * sign) * int32_t(extent) / 10000;
}
} // namespace

void PopupEdgesFromPerMille(int16_t x, int16_t y, int16_t screenW, int16_t screenH,
                            const PopupMetrics& m, int16_t* left, int16_t* top) {
    int32_t l = EdgeFromPerMille(x, screenW);
    l = Max32(l, -3 * int32_t(m.tmAveCharWidth));
    l = Min32(l, int32_t(screenW) - 3 * int32_t(m.tmAveCharWidth));
    int32_t half = m.tmHeight / 2;
    int32_t t = EdgeFromPerMille(y, screenH);
    t = Max32(t, -half);
    t = Min32(t, int32_t(screenH) - half);
    *left = int16_t(l);
    *top = int16_t(t);
}

int16_t FloorHeightAdjustment(int16_t adjustment, const PopupMetrics& m) {
    int16_t a = int16_t((m.tmHeight - 2 * m.tmInternalLeading) / 2);
    return adjustment < -a ? int16_t(-a) : adjustment;
}

void PopupSize(const PopupMetrics& m, int16_t widthEighths, int16_t heightAdjustment,
               int16_t* width, int16_t* height) {
    *width = int16_t(2 * m.cxDlgFrame + 5 * m.tmAveCharWidth + widthEighths / 8);
    *height = int16_t(2 * (m.cyDlgFrame - m.tmInternalLeading) + m.tmHeight + heightAdjustment - 1);
}

void KeepPartOnScreen(int16_t screenW, int16_t screenH, int16_t width, int16_t height,
                      int16_t* left, int16_t* top) {
    int32_t l = Min32(*left, int32_t(screenW) - width / 4);
    l = Max32(l, -(width / 4));
    int32_t t = Min32(*top, int32_t(screenH) - height / 4);
    t = Max32(t, -(3 * height / 4));
    *left = int16_t(l);
    *top = int16_t(t);
}

PopupPlace ComputePopupPlace(const PopupMetrics& m, int16_t screenW, int16_t screenH,
                             BOOL fromPerMille, int16_t x, int16_t y, int16_t presentLeft,
                             int16_t presentTop, int16_t widthEighths, int16_t* heightAdjustment) {
    PopupPlace p{presentLeft, presentTop, 0, 0};
    if (fromPerMille)
        PopupEdgesFromPerMille(x, y, screenW, screenH, m, &p.left, &p.top);
    *heightAdjustment = FloorHeightAdjustment(*heightAdjustment, m);
    PopupSize(m, widthEighths, *heightAdjustment, &p.width, &p.height);
    KeepPartOnScreen(screenW, screenH, p.width, p.height, &p.left, &p.top);
    return p;
}

namespace {
// One axis of the corner. A dialog larger than the screen on this axis starts at its edge,
// so that the caption, the system-menu box and the left edge stay within reach.
int16_t DialogEdgeAtPopup(int16_t screen, int16_t popupEdge, int16_t extent) {
    if (extent > screen)
        return 0;
    return int16_t(Max32(Min32(int32_t(screen) - extent, popupEdge), -5));
}
} // namespace

void DialogCornerAtPopup(int16_t screenW, int16_t screenH, int16_t popupLeft, int16_t popupTop,
                         int16_t width, int16_t height, int16_t* left, int16_t* top) {
    *left = DialogEdgeAtPopup(screenW, popupLeft, width);
    *top = DialogEdgeAtPopup(screenH, popupTop, height);
}
