/*
 * Checks where LayOutPlayer puts the picture in a window and how far it can scroll. A picture
 * smaller than the window is centred; a larger one starts at 0 and the excess becomes the scroll
 * range, separately for width and height.
 */
#include <gtest/gtest.h>

#include <array>

#include "HXPlayerLayout.h"

namespace {

TEST(PlayerLayoutTest, EachZoomPlacesAndSizesThePicture) {
    struct Case {
        HXZoom zoom;
        int32_t movieW, movieH, clientW, clientH;
        HXRect video;
        int32_t maxX, maxY;
    };
    // Halves are taken before subtracting: a 2 x 1 picture in 100 x 100 lands at 50 - 1 = 49 and
    // 50 - 0 = 50.
    const std::array<Case, 6> cases{{
        {HXZoom::OriginalSize, 320, 240, 400, 300, {40, 30, 320, 240}, 0, 0},
        {HXZoom::StretchToFit, 320, 240, 400, 300, {0, 0, 400, 300}, 0, 0},
        {HXZoom::HalfSize, 5, 3, 100, 100, {49, 50, 2, 1}, 0, 0},
        // Larger than the window: at the corner, and both bars active.
        {HXZoom::DoubleSize, 320, 240, 400, 300, {0, 0, 640, 480}, 240, 180},
        {HXZoom::OriginalSize, 320, 240, 100, 300, {0, 30, 320, 240}, 220, 0},
        {HXZoom::OriginalSize, 0, 0, 50, 50, {25, 25, 0, 0}, 0, 0},
    }};
    for (const Case& c : cases) {
        const HXPlayerLayout layout =
            LayOutPlayer(c.zoom, c.movieW, c.movieH, c.clientW, c.clientH, 0, 0);
        EXPECT_EQ(layout.video.x, c.video.x) << static_cast<int>(c.zoom);
        EXPECT_EQ(layout.video.y, c.video.y);
        EXPECT_EQ(layout.video.width, c.video.width);
        EXPECT_EQ(layout.video.height, c.video.height);
        EXPECT_EQ(layout.maxScrollX, c.maxX);
        EXPECT_EQ(layout.maxScrollY, c.maxY);
    }
}

TEST(PlayerLayoutTest, ScrollPositionsShrinkWhenTheWindowGrows) {
    HXPlayerLayout layout = LayOutPlayer(HXZoom::DoubleSize, 320, 240, 400, 300, 200, 170);
    EXPECT_EQ(layout.scrollX, 200);
    EXPECT_EQ(layout.scrollY, 170);
    // The picture is 640 x 480, so the ranges shrink to 40 and 80 and the old positions are cut to
    // them.
    layout = LayOutPlayer(HXZoom::DoubleSize, 320, 240, 600, 400, layout.scrollX, layout.scrollY);
    EXPECT_EQ(layout.scrollX, 40);
    EXPECT_EQ(layout.scrollY, 80);
    // Everything fits, so both positions become 0.
    layout = LayOutPlayer(HXZoom::DoubleSize, 320, 240, 800, 600, -5, 10);
    EXPECT_EQ(layout.scrollX, 0);
    EXPECT_EQ(layout.scrollY, 0);
}

} // namespace
