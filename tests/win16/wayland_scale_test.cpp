// Screen pixels and the compositor's logical pixels: an output's scale, where a layer
// surface goes and how large its buffer is, and where a pointer inside it is on the screen.
#include "display/wayland/scale.h"

#include <gtest/gtest.h>

namespace {

using win16::display::ScreenRect;
using win16::display::wayland::DpiAt;
using win16::display::wayland::LogicalPlace;
using win16::display::wayland::ScaleOf;
using win16::display::wayland::ToLogical;
using win16::display::wayland::ToScreen;

TEST(WaylandScale, AnOutputsScaleIsItsDevicePixelsPerLogicalOneInWholeDpi) {
    struct Case {
        int device, logical, whole;
        int scale, dpi;
    } cases[] = {
        {1280, 1280, 1, 120, 96},
        {1280, 640, 2, 240, 192},
        // 1280 / 1.5 is 853.3, which the compositor gives as 853: still 1.5.
        {1280, 853, 2, 180, 144},
        {1280, 1024, 1, 150, 120},
        // Without a logical size only the whole-number scale is known.
        {1280, 0, 2, 240, 192},
        {0, 0, 0, 120, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " over " << c.logical << ", " << c.whole);
        EXPECT_EQ(ScaleOf(c.device, c.logical, c.whole), c.scale);
        EXPECT_EQ(DpiAt(c.scale), c.dpi);
    }
}

TEST(WaylandScale, AWindowMapsToMarginsSizeAndABufferOfWholeLogicalPixels) {
    struct Case {
        ScreenRect rect;
        int scale;
        LogicalPlace want;
    } cases[] = {
        // At scale 1 a screen pixel is a logical one.
        {{621, 0, 659, 16}, 120, {621, 0, 38, 16, 38, 16}},
        // At scale 2 the place rounds down and the size up: the buffer holds every pixel.
        {{1243, 0, 1318, 31}, 240, {621, 0, 38, 16, 76, 32}},
        // At 1.5 the buffer is the size's device pixels, rounded half up: 39 * 1.5 = 58.5.
        {{641, -1, 699, 23}, 180, {427, -1, 39, 16, 59, 24}},
        // Beyond the top-left edge the place still rounds down, not toward zero.
        {{-5, -3, 95, 47}, 240, {-3, -2, 50, 25, 100, 50}},
        // The compositor refuses a size of 0: an empty window is one logical pixel.
        {{10, 10, 10, 10}, 240, {5, 5, 1, 1, 2, 2}},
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
    EXPECT_EQ(ToScreen(621, 10.0, 120), 631);
    // Half a logical pixel at scale 2 is one screen pixel.
    EXPECT_EQ(ToScreen(1243, 10.5, 240), 1264);
    EXPECT_EQ(ToScreen(640, 10.0, 180), 655);
    // Left of the surface's edge (a grabbed pointer outside it): still rounded down.
    EXPECT_EQ(ToScreen(100, -0.25, 240), 99);
}

} // namespace
