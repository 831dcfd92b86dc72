#include "app/geometry.h"

#include <gtest/gtest.h>

namespace {
// The popup font and frames of the worked example.
const PopupMetrics kHelv8{13, 2, 5, 4, 4};

PopupPlace Place(int16_t x, int16_t y, int16_t widthEighths = 0, int16_t heightAdj = 0) {
    return ComputePopupPlace(kHelv8, 640, 480, TRUE, x, y, 0, 0, widthEighths, &heightAdj);
}
} // namespace

TEST(PopupGeometry, DefaultPositionIsTopMiddleAndSizeIs33By16) {
    PopupPlace p = Place(500, -1);
    EXPECT_EQ(p.left, 320);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.width, 33);
    EXPECT_EQ(p.height, 16);
}

TEST(PopupGeometry, ClampsKeepThePopupPartlyOnTheScreen) {
    struct Case {
        int16_t x, y, left, top;
    } cases[] = {
        // -160 raised to -15 by the character clamp, then to -(33 / 4) by the last one.
        {-250, -1, -8, 0},
        // 480 lowered to 480 - 13 / 2 = 474, which is below 480 - 16 / 4.
        {500, 1000, 320, 474},
        {1000, 500, 625, 240},  // 640 - 3 * 5
        {-1000, -1000, -8, -6}, // -15 -> -8; -480 -> -6 -> stays above -(3 * 16 / 4)
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PopupPlace p = Place(c.x, c.y);
        EXPECT_EQ(p.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(p.top, c.top) << c.x << "," << c.y;
    }
}

TEST(PopupGeometry, PixelAdjustmentsWidenAndHeighten) {
    struct Case {
        int16_t widthEighths, heightAdj, width, height, flooredAdj;
    } cases[] = {
        {15, 0, 34, 16, 0}, {-15, 0, 32, 16, 0}, {7, 0, 33, 16, 0},     {-7, 0, 33, 16, 0},
        {0, 3, 33, 19, 3},  {0, -4, 33, 12, -4}, {0, -100, 33, 12, -4}, // floor -(13 - 4) / 2
    };
    for (const Case& c : cases) {
        int16_t adj = c.heightAdj;
        PopupPlace p =
            ComputePopupPlace(kHelv8, 640, 480, TRUE, 500, -1, 0, 0, c.widthEighths, &adj);
        EXPECT_EQ(p.width, c.width) << c.widthEighths;
        EXPECT_EQ(p.height, c.height) << c.heightAdj;
        EXPECT_EQ(adj, c.flooredAdj) << c.heightAdj;
    }
}

TEST(PopupGeometry, PresentPositionIsKeptButClamped) {
    int16_t adj = 0;
    PopupPlace p = ComputePopupPlace(kHelv8, 640, 480, FALSE, 500, -1, 100, 200, 0, &adj);
    EXPECT_EQ(p.left, 100);
    EXPECT_EQ(p.top, 200);
    p = ComputePopupPlace(kHelv8, 640, 480, FALSE, 500, -1, 700, -100, 0, &adj);
    EXPECT_EQ(p.left, 640 - 8);
    EXPECT_EQ(p.top, -12);
}

TEST(DialogGeometry, OpensAtThePopupShiftedOnlyToFit) {
    struct Case {
        int16_t popupLeft, popupTop, w, h, left, top;
    } cases[] = {
        {320, 0, 200, 100, 320, 0},
        {620, 470, 200, 100, 440, 380}, // bottom right: edges on the screen's edges
        {-20, 10, 200, 100, -5, 10},    // never more than 5 pixels beyond the left edge
        {10, -30, 200, 100, 10, -5},
        // Larger than the screen: the caption and the left edge on it.
        {0, 0, 700, 500, 0, 0},
        {300, 200, 700, 100, 0, 200},
        {-20, 470, 700, 100, 0, 380},
        {620, -30, 200, 500, 440, 0},
    };
    for (const Case& c : cases) {
        int16_t left, top;
        DialogCornerAtPopup(640, 480, c.popupLeft, c.popupTop, c.w, c.h, &left, &top);
        EXPECT_EQ(left, c.left) << c.popupLeft;
        EXPECT_EQ(top, c.top) << c.popupTop;
    }
}
