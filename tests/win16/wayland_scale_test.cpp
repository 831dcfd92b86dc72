// Screen pixels and the compositor's logical pixels: where a layer surface goes and how
// large its buffer is, and where a pointer inside it is on the screen.
#include "display/wayland/scale.h"

#include <gtest/gtest.h>

namespace {

using win16::display::ScreenRect;
using win16::display::wayland::LogicalPlace;
using win16::display::wayland::ToLogical;
using win16::display::wayland::ToScreen;

TEST(WaylandScale, AWindowMapsToMarginsSizeAndABufferOfWholeLogicalPixels) {
    struct Case {
        ScreenRect rect;
        int scale;
        LogicalPlace want;
    } cases[] = {
        // At scale 1 a screen pixel is a logical one.
        {{621, 0, 659, 16}, 1, {621, 0, 38, 16, 38, 16}},
        // At scale 2 the place rounds down and the size up: the buffer holds every pixel.
        {{1243, 0, 1318, 31}, 2, {621, 0, 38, 16, 76, 32}},
        // Beyond the top-left edge the place still rounds down, not toward zero.
        {{-5, -3, 95, 47}, 2, {-3, -2, 50, 25, 100, 50}},
        // The compositor refuses a size of 0: an empty window is one logical pixel.
        {{10, 10, 10, 10}, 2, {5, 5, 1, 1, 2, 2}},
        // A scale the output never gives counts as 1.
        {{7, 9, 17, 19}, 0, {7, 9, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        LogicalPlace got = ToLogical(c.rect, c.scale);
        SCOPED_TRACE(testing::Message()
                     << "rect " << c.rect.left << "," << c.rect.top << " " << c.rect.Width() << "x"
                     << c.rect.Height() << " scale " << c.scale);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(got.bufferWidth, c.want.bufferWidth);
        EXPECT_EQ(got.bufferHeight, c.want.bufferHeight);
    }
}

TEST(WaylandScale, APointerInsideASurfaceIsAtItsPixelOfTheWindow) {
    EXPECT_EQ(ToScreen(621, 10.0, 1), 631);
    // Half a logical pixel at scale 2 is one screen pixel.
    EXPECT_EQ(ToScreen(1243, 10.5, 2), 1264);
    // Left of the surface's edge (a grabbed pointer outside it): still rounded down.
    EXPECT_EQ(ToScreen(100, -0.25, 2), 99);
}

} // namespace
