// The neighbourhood effects against plain per-pixel computations of what they promise, on
// random pictures of awkward sizes and on a real picture, and the 8-bit path against the
// 24-bit one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "HXEffectPalette.h"
#include "HXEffects.h"
#include "effect_frames.h"

using namespace effects_test;

namespace {

// The square of `size` around (x, row) as the effects place it, borders repeated.
std::vector<Colour> Square(const HXPackedBitmap& f, int x, int row, int size) {
    // An even square has no middle pixel, so its extra column goes to the right: size 4 reaches 1
    // left and 2 right, while size 5 reaches 2 each way.
    const int shorter = (size - 1) / 2;
    const int longer = size / 2;
    // Stored rows run upwards in a bottom-up frame and downwards in a top-down one. Swapping the
    // two reaches keeps the extra row of an even square on the upper side of the picture in both
    // cases.
    const int below = f.Height() > 0 ? shorter : longer;
    const int above = f.Height() > 0 ? longer : shorter;
    std::vector<Colour> out;
    for (int dy = -below; dy <= above; ++dy) {
        for (int dx = -shorter; dx <= longer; ++dx) {
            out.push_back(
                Get(f, std::clamp(x + dx, 0, f.Width() - 1), std::clamp(row + dy, 0, Rows(f) - 1)));
        }
    }
    return out;
}

// Sums each square afresh, with no running totals that could carry an error from pixel to pixel.
// The bytes come out row by row in storage order, three per pixel without padding, because the
// result is compared directly with Pixels().
std::vector<uint8_t> ReferenceMean(const HXPackedBitmap& f, int size) {
    std::vector<uint8_t> out;
    for (int y = 0; y < Rows(f); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            const std::vector<Colour> square = Square(f, x, y, size);
            for (int c = 0; c < 3; ++c) {
                int total = 0;
                for (const Colour& v : square) {
                    total += v[c];
                }
                const int area = size * size;
                // Adding half the area before the division rounds to nearest, with ties going up.
                // With size 3 a total of 95 gives (95 + 4) / 9 = 11, where plain division would
                // give 10.
                out.push_back(static_cast<uint8_t>((total + area / 2) / area));
            }
        }
    }
    return out;
}

// Sorts each channel on its own, so the resulting colour may be one that no pixel of the square
// has.
std::vector<uint8_t> ReferenceMedian(const HXPackedBitmap& f, int size) {
    std::vector<uint8_t> out;
    for (int y = 0; y < Rows(f); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            const std::vector<Colour> square = Square(f, x, y, size);
            for (int c = 0; c < 3; ++c) {
                std::vector<uint8_t> values;
                for (const Colour& v : square) {
                    values.push_back(v[c]);
                }
                std::sort(values.begin(), values.end());
                // Takes the lower of the two middle values when the count is even, without
                // averaging them: 16 values give index 7, and 9 values give index 4.
                out.push_back(values[(values.size() - 1) / 2]);
            }
        }
    }
    return out;
}

// Several of these pictures are smaller than the larger squares, so a square can run over opposite
// borders at once. Negative heights make top-down frames.
std::vector<std::unique_ptr<HXPackedBitmap>> Pictures() {
    std::vector<std::unique_ptr<HXPackedBitmap>> pictures;
    uint32_t seed = 100;
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {3, -2}, {13, 9}, {17, -12}, {4, 15}}) {
        pictures.push_back(MakeFrame(w, h, 24));
        // Each picture gets its own seed, 100 to 105, so a failure can be reproduced from its size
        // alone.
        FillRandom(*pictures.back(), seed++);
    }
    auto real = CorpusPicture("im_bmp3-24_64x48_grad.rgb", 64, 48);
    // A fatal assertion cannot be used in a function that returns a value. The missing picture is
    // therefore recorded as a failure and the tests go on with the random ones.
    EXPECT_NE(real, nullptr) << "corpus picture missing";
    if (real) {
        pictures.push_back(std::move(real));
    }
    return pictures;
}

TEST(EffectsReference, SoftenIsTheRoundedMeanOfItsSquare) {
    for (const auto& picture : Pictures()) {
        for (int size = kHXSoftenSizeMin; size <= kHXSoftenSizeMax; ++size) {
            // The effect works in place, so it gets a copy and the reference reads the untouched
            // original.
            auto frame = Copy(*picture);
            ASSERT_TRUE(HXSoften(*frame, size));
            ASSERT_EQ(Pixels(*frame), ReferenceMean(*picture, size))
                << "size " << size << " on " << picture->Width() << "x" << picture->Height();
        }
    }
}

TEST(EffectsReference, ReduceNoiseIsTheMedianOfItsSquare) {
    for (const auto& picture : Pictures()) {
        for (int size = kHXReduceNoiseSizeMin; size <= kHXReduceNoiseSizeMax; ++size) {
            auto frame = Copy(*picture);
            ASSERT_TRUE(HXReduceNoise(*frame, size));
            // Comparing the complete picture also covers the borders, where the result depends on
            // how the repeated pixels are counted.
            ASSERT_EQ(Pixels(*frame), ReferenceMedian(*picture, size))
                << "size " << size << " on " << picture->Width() << "x" << picture->Height();
        }
    }
}

TEST(EffectsReference, EmbossFollowsItsFormulaEverywhere) {
    // Direction codes as (columns, picture rows up) towards the light.
    const int towards[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                               {0, -1}, {1, -1}, {1, 0},  {1, 1}};
    for (const auto& picture : Pictures()) {
        for (int code = 0; code < 8; ++code) {
            // Depths from 137 to 837 are not multiples of 250, so the formula yields fractions and
            // its rounding is tested too.
            const int depth = 137 + 100 * code;
            auto frame = Copy(*picture);
            ASSERT_TRUE(HXEmboss(*frame, static_cast<HXEmbossDirection>(code), depth));
            // The table counts rows upwards in the picture. A step up is +1 in the storage of a
            // bottom-up frame and -1 in a top-down one.
            const int up = picture->Height() > 0 ? 1 : -1;
            for (int y = 0; y < Rows(*picture); ++y) {
                for (int x = 0; x < picture->Width(); ++x) {
                    const int dx = towards[code][0];
                    const int dy = towards[code][1] * up;
                    const auto pick = [&](int px, int py) {
                        return Get(*picture, std::clamp(px, 0, picture->Width() - 1),
                                   std::clamp(py, 0, Rows(*picture) - 1));
                    };
                    // The two samples lie on opposite sides of the pixel, and the pixel's own
                    // value takes no part. At a border the clamped sample is the border pixel
                    // itself.
                    const Colour lit = pick(x + dx, y + dy);
                    const Colour shaded = pick(x - dx, y - dy);
                    for (int c = 0; c < 3; ++c) {
                        // Ties round away from 128 on both sides. At depth 137 a difference of 125
                        // gives 196.5 and becomes 197, while -125 gives 59.5 and becomes 59.
                        // Clamping comes after the rounding.
                        const double v = 128 + (shaded[c] - lit[c]) * depth / 250.0;
                        const int expected = std::clamp(
                            static_cast<int>(v >= 128 ? std::floor(v + 0.5) : std::ceil(v - 0.5)),
                            0, 255);
                        ASSERT_EQ(Get(*frame, x, y)[c], expected)
                            << "code " << code << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Runs each effect on an 8-bit frame and on its 24-bit twin. The 24-bit result says which colour
// was wanted, and the 8-bit result must hold an entry as near to it as the table allows.
TEST(EffectsReference, IndexedFramesGetTheNearestEntryOfTheirUnchangedTable) {
    auto picture = CorpusPicture("im_bmp3-8_64x48_256c.rgb", 64, 48);
    ASSERT_NE(picture, nullptr);
    auto indexed = IndexedFrom(*picture);
    ASSERT_NE(indexed, nullptr);
    // The noise entry has a fixed seed, because both frames must receive the same offsets to be
    // comparable.
    const std::vector<std::pair<const char*, std::function<bool(HXPackedBitmap&)>>> effects = {
        {"blur", [](HXPackedBitmap& f) { return HXSharpen(f, -400); }},
        {"sharpen", [](HXPackedBitmap& f) { return HXSharpen(f, 900); }},
        {"soften", [](HXPackedBitmap& f) { return HXSoften(f, 5); }},
        {"median", [](HXPackedBitmap& f) { return HXReduceNoise(f, 3); }},
        {"median 6", [](HXPackedBitmap& f) { return HXReduceNoise(f, 6); }},
        {"noise", [](HXPackedBitmap& f) { return HXAddNoise(f, 250, HXNoiseChannel::Red, 3); }},
        {"negative", [](HXPackedBitmap& f) { return HXNegative(f); }},
        {"emboss", [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::East, 300); }},
    };
    const std::vector<uint8_t> table = Table(*indexed);
    for (const auto& [name, apply] : effects) {
        // The twin is expanded from the indexed frame, not taken from the loaded picture, so both
        // runs start from the same colours even where the table only approximates the picture.
        auto colour = Expanded(*indexed);
        auto result = Copy(*indexed);
        ASSERT_TRUE(apply(*colour)) << name;
        ASSERT_TRUE(apply(*result)) << name;
        EXPECT_EQ(Table(*result), table) << name;
        const MRPRGBQUAD* entries = result->GetColours();
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Colour wanted = Get(*colour, x, y);
                int best = 1 << 30;
                for (int i = 0; i < 256; ++i) {
                    best = std::min(best, Distance(wanted, entries[i]));
                }
                const int got = Distance(wanted, entries[*At(*result, x, y)]);
                // Distances are compared instead of indices, since different entries can be
                // equally near.
                ASSERT_EQ(got, best) << name << " at " << x << "," << y;
            }
        }
        // If an effect did nothing to either frame, each pixel would still match its own entry and
        // the checks above would pass. This one makes sure that something changed.
        EXPECT_NE(Pixels(*result), Pixels(*indexed)) << name;
    }
}

TEST(EffectsReference, IndexedFramesPreferTheLowestOfEqualEntries) {
    // Entries 0 and 3 are both black, 2 grey 100, all others white: a black result takes
    // index 0.
    std::vector<MRPRGBQUAD> table(256, MRPRGBQUAD{255, 255, 255, 0});
    table[0] = {0, 0, 0, 0};
    table[2] = {100, 100, 100, 0};
    table[3] = {0, 0, 0, 0};
    auto frame = MakeFrame(3, 1, 8, table);
    *At(*frame, 0, 0) = 1;
    *At(*frame, 1, 0) = 1;
    *At(*frame, 2, 0) = 2;
    ASSERT_TRUE(HXNegative(*frame)); // black, black, grey 155 -> nearest grey 100
    EXPECT_EQ(*At(*frame, 0, 0), 0);
    EXPECT_EQ(*At(*frame, 1, 0), 0);
    // Grey 155 is 55 away from entry 2 in each channel and 100 away from white, so the pixel keeps
    // its index.
    EXPECT_EQ(*At(*frame, 2, 0), 2);
}

TEST(EffectsReference, NearestEntryMatchesAFullSearch) {
    std::mt19937 random(77);
    // A full random table, a small one with duplicates, and a clustered one where the search
    // by green has to look far to either side.
    std::vector<std::vector<MRPRGBQUAD>> tables(3);
    for (int i = 0; i < 256; ++i) {
        // Braced lists are evaluated from left to right, so the draws land in the same channels
        // with any compiler and the fixed seed gives the same table.
        tables[0].push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                             static_cast<uint8_t>(random()), 0});
        tables[2].push_back({static_cast<uint8_t>(random() % 256),
                             static_cast<uint8_t>(120 + random() % 16),
                             static_cast<uint8_t>(random() % 256), 0});
    }
    tables[1] = {{0, 0, 0, 0},     {10, 200, 30, 0},   {0, 0, 0, 0},  {255, 255, 255, 0},
                 {10, 200, 30, 0}, {128, 128, 128, 0}, {0, 255, 0, 0}};
    for (const auto& table : tables) {
        // One palette serves the whole series for its table, so answers kept from earlier colours
        // are in play for later ones.
        HXEffectPalette palette(table);
        for (int n = 0; n < 20000; ++n) {
            const Colour c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                              static_cast<uint8_t>(random())};
            int best = 1 << 30;
            int bestIndex = -1;
            for (std::size_t i = 0; i < table.size(); ++i) {
                const int d = Distance(c, table[i]);
                // The strict comparison keeps the first of equally near entries, so duplicates in
                // the table resolve to the lowest index. The palette must return that same index,
                // not merely an equal distance.
                if (d < best) {
                    best = d;
                    bestIndex = static_cast<int>(i);
                }
            }
            ASSERT_EQ(palette.Nearest(c[0], c[1], c[2]), bestIndex) << table.size();
            // Asked again, the cached answer must agree.
            ASSERT_EQ(palette.Nearest(c[0], c[1], c[2]), bestIndex);
        }
    }
}

} // namespace
