// Resampling through the scaler: size, orientation, depth and table handling.
#include <gtest/gtest.h>

#include "HXResample.h"
#include "effect_frames.h"

using namespace effects_test;

namespace {

int TopRow(const HXPackedBitmap& f, int top) {
    return f.Height() > 0 ? Rows(f) - 1 - top : top;
}

TEST(Resample, SameSizeKeepsThePicture) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {64, 48}, {17, -9}}) {
        auto source = MakeFrame(w, h, 24);
        FillRandom(*source, 4);
        auto target = MakeFrame(w, h, 24);
        ASSERT_TRUE(HXResample(*source, *target));
        const std::vector<uint8_t> a = Pixels(*source);
        const std::vector<uint8_t> b = Pixels(*target);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_NEAR(a[i], b[i], 1) << w << "x" << h << " at " << i;
        }
    }
}

TEST(Resample, AGradientStaysMonotonicAndAFlatPictureFlat) {
    // Horizontal ramp of 8 steps up to 20 columns and down to 5; the vertical direction flat.
    for (const int targetWidth : {20, 5, 13}) {
        auto source = MakeFrame(8, 4, 24);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const auto v = static_cast<uint8_t>(20 + 30 * x);
                Set(*source, x, y, {v, static_cast<uint8_t>(255 - v), 90});
            }
        }
        auto target = MakeFrame(targetWidth, 7, 24);
        ASSERT_TRUE(HXResample(*source, *target));
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x + 1 < targetWidth; ++x) {
                EXPECT_LE(Get(*target, x, y)[0], Get(*target, x + 1, y)[0])
                    << targetWidth << " " << x;
                EXPECT_GE(Get(*target, x, y)[1], Get(*target, x + 1, y)[1])
                    << targetWidth << " " << x;
                EXPECT_EQ(Get(*target, x, y)[2], 90);
            }
            EXPECT_EQ(Get(*target, 0, y), Get(*target, 0, 0));
        }
        EXPECT_NEAR(Get(*target, 0, 0)[0], 20, 12);
        EXPECT_NEAR(Get(*target, targetWidth - 1, 0)[0], 230, 12);
    }
}

TEST(Resample, KeepsThePictureUprightAcrossStorageOrders) {
    // Top half red, bottom half blue, in a top-down source scaled into a bottom-up target.
    auto source = MakeFrame(4, -8, 24);
    for (int top = 0; top < 8; ++top) {
        for (int x = 0; x < 4; ++x) {
            Set(*source, x, TopRow(*source, top), top < 4 ? Colour{0, 0, 255} : Colour{255, 0, 0});
        }
    }
    auto target = MakeFrame(8, 16, 24);
    ASSERT_TRUE(HXResample(*source, *target));
    EXPECT_EQ(Get(*target, 3, TopRow(*target, 0)), (Colour{0, 0, 255}));
    EXPECT_EQ(Get(*target, 3, TopRow(*target, 15)), (Colour{255, 0, 0}));
}

TEST(Resample, TinyFramesScaleBothWays) {
    auto one = MakeFrame(1, 1, 24);
    Set(*one, 0, 0, {10, 20, 30});
    auto big = MakeFrame(5, 4, 24);
    ASSERT_TRUE(HXResample(*one, *big));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(Get(*big, x, y), (Colour{10, 20, 30}));
        }
    }
    Fill(*big, {200, 100, 50});
    ASSERT_TRUE(HXResample(*big, *one));
    EXPECT_EQ(Get(*one, 0, 0), (Colour{200, 100, 50}));
}

TEST(Resample, IndexedFramesResampleInColourOntoTheSourceTable) {
    // Table: a ramp of 256 greys in reverse order, so index and colour differ.
    std::vector<MRPRGBQUAD> greys;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(255 - i);
        greys.push_back({v, v, v, 0});
    }
    // Black, black, black, white, white, white, stretched to 13 columns.
    auto source = MakeFrame(6, 1, 8, greys);
    for (int x = 0; x < 6; ++x) {
        *At(*source, x, 0) = x < 3 ? 255 : 0;
    }
    auto target = MakeFrame(13, 1, 8); // its own table (a plain ramp) is replaced
    ASSERT_TRUE(HXResample(*source, *target));
    EXPECT_EQ(Table(*target), Table(*source));
    EXPECT_EQ(Get(*target, 0, 0), (Colour{0, 0, 0}));
    EXPECT_EQ(Get(*target, 12, 0), (Colour{255, 255, 255}));
    int blended = 0;
    for (int x = 0; x < 13; ++x) {
        const uint8_t v = Get(*target, x, 0)[0];
        blended += v > 30 && v < 225 ? 1 : 0;
        // Every colour is a grey of the table, and its index says which.
        EXPECT_EQ(v, 255 - *At(*target, x, 0)) << x;
    }
    EXPECT_GE(blended, 1); // filtered, not picked

    // 8-bit into 24-bit gives the colours themselves.
    auto colour = MakeFrame(6, 1, 24);
    ASSERT_TRUE(HXResample(*source, *colour));
    EXPECT_EQ(Get(*colour, 0, 0), (Colour{0, 0, 0}));
    EXPECT_EQ(Get(*colour, 5, 0), (Colour{255, 255, 255}));
}

TEST(Resample, RefusesFramesItCannotScale) {
    auto good = MakeFrame(4, 4, 24);
    auto wide = MakeFrame(4, 4, 16);
    EXPECT_FALSE(HXResample(*good, *wide));
    EXPECT_FALSE(HXResample(*wide, *good));
    HXPackedBitmap empty(nullptr, HXPackedBitmap::Borrow{});
    EXPECT_FALSE(HXResample(*good, empty));
    EXPECT_FALSE(HXResample(empty, *good));
}

} // namespace
