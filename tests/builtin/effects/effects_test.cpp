// Behaviour of each effect on small pictures whose results can be worked out by hand.
#include <gtest/gtest.h>

#include <functional>

#include "HXEffects.h"
#include "effect_frames.h"
#include "every_effect.h"

using namespace effects_test;

namespace {

// One frame goes through the whole list, and its bytes are compared after each call. An effect
// that wrote something before refusing would show up under its own name.
TEST(Effects, RefuseParametersOutsideTheirRangesAndLeaveTheFrame) {
    // Numeric values lie one step outside the accepted range, at both ends. The casts carry
    // integers past either end into the enum parameters, which the type system alone does not
    // prevent.
    const std::vector<NamedEffect> refused = {
        {"amount -1001", [](HXPackedBitmap& f) { return HXSharpen(f, -1001); }},
        {"amount 1001", [](HXPackedBitmap& f) { return HXSharpen(f, 1001); }},
        {"soften 2", [](HXPackedBitmap& f) { return HXSoften(f, 2); }},
        {"soften 12", [](HXPackedBitmap& f) { return HXSoften(f, 12); }},
        {"median 2", [](HXPackedBitmap& f) { return HXReduceNoise(f, 2); }},
        {"median 12", [](HXPackedBitmap& f) { return HXReduceNoise(f, 12); }},
        {"range -1", [](HXPackedBitmap& f) { return HXAddNoise(f, -1, HXNoiseChannel::All, 1); }},
        {"range 1001",
         [](HXPackedBitmap& f) { return HXAddNoise(f, 1001, HXNoiseChannel::All, 1); }},
        {"channel 4",
         [](HXPackedBitmap& f) { return HXAddNoise(f, 10, static_cast<HXNoiseChannel>(4), 1); }},
        {"channel -1",
         [](HXPackedBitmap& f) { return HXAddNoise(f, 10, static_cast<HXNoiseChannel>(-1), 1); }},
        {"direction 8",
         [](HXPackedBitmap& f) { return HXEmboss(f, static_cast<HXEmbossDirection>(8), 10); }},
        {"direction -1",
         [](HXPackedBitmap& f) { return HXEmboss(f, static_cast<HXEmbossDirection>(-1), 10); }},
        {"depth -1", [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::North, -1); }},
        {"depth 1001",
         [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::North, 1001); }},
    };
    auto frame = MakeFrame(6, 5, 24);
    FillRandom(*frame, 1);
    const std::vector<uint8_t> before = Pixels(*frame);
    for (const NamedEffect& effect : refused) {
        EXPECT_FALSE(effect.apply(*frame)) << effect.name;
        EXPECT_EQ(Pixels(*frame), before) << effect.name;
    }
}

// Covers depths other than 8 and 24 bits, a compressed 8-bit frame and a frame without any data.
// Effects must return false for these instead of reading pixels.
TEST(Effects, RefuseFramesTheyCannotWorkOn) {
    std::vector<std::unique_ptr<HXPackedBitmap>> frames;
    frames.push_back(MakeFrame(4, 4, 16));
    frames.push_back(MakeFrame(4, 4, 32));
    MRPBITMAPINFOHEADER rle = MakeImageHeader(4, 4, 8, 1 /* BI_RLE8 */);
    // Run-length data has no size that follows from width and height, so the header has to state
    // one.
    rle.biSizeImage = 64;
    HeaderAndTable block{};
    block.header = rle;
    frames.push_back(std::make_unique<HXPackedBitmap>(&block.header, 256u));
    // A borrowed null pointer gives a frame with no header at all, so an effect has to notice this
    // before it relies on size or depth.
    frames.push_back(std::make_unique<HXPackedBitmap>(nullptr, HXPackedBitmap::Borrow{}));
    for (const auto& frame : frames) {
        for (const NamedEffect& effect : EveryEffect()) {
            EXPECT_FALSE(effect.apply(*frame)) << effect.name << " " << frame->BitCount();
        }
    }
}

// Checks only that the effects accept these frames. The squares of up to 11 pixels reach far
// beyond the borders here, and in the 1 x 1 frame each neighbour is the pixel itself.
TEST(Effects, WorkOnTinyFramesOfBothDepthsAndOrientations) {
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {3, 2}, {1, -4}, {5, 1}}) {
        for (const uint16_t bits : {8, 24}) {
            for (const NamedEffect& effect : EveryEffect()) {
                auto frame = MakeFrame(w, h, bits);
                FillRandom(*frame, 3);
                EXPECT_TRUE(effect.apply(*frame)) << effect.name << " " << w << "x" << h;
            }
        }
    }
}

TEST(Effects, NeverWriteTheRowPadding) {
    for (const NamedEffect& effect : EveryEffect()) {
        for (const uint16_t bits : {8, 24}) {
            auto frame = MakeFrame(5, 4, bits); // 24-bit rows 15 + 1 bytes, 8-bit 5 + 3
            FillRandom(*frame, 9);
            // Bytes of a row that hold pixels: 5 at 8 bits and 15 at 24 bits. What follows up to
            // the stride is padding.
            const int used = 5 * bits / 8;
            for (int y = 0; y < 4; ++y) {
                // Marks the padding after the random fill, so that the fill cannot disturb the
                // marks, and before the effect runs.
                std::memset(At(*frame, 0, y) + used, 0xA5, frame->GetRowStride() - used);
            }
            ASSERT_TRUE(effect.apply(*frame));
            for (int y = 0; y < 4; ++y) {
                for (uint32_t i = used; i < frame->GetRowStride(); ++i) {
                    EXPECT_EQ(At(*frame, 0, y)[i], 0xA5) << effect.name << " row " << y;
                }
            }
        }
    }
}

TEST(Effects, NegativeInvertsEveryChannelAndTwiceIsIdentity) {
    auto frame = MakeFrame(7, 3, 24);
    FillRandom(*frame, 11);
    const std::vector<uint8_t> before = Pixels(*frame);
    ASSERT_TRUE(HXNegative(*frame));
    const std::vector<uint8_t> once = Pixels(*frame);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Inverting needs no rounding or clamping, so the expected byte is exact and a second pass
        // restores the original.
        ASSERT_EQ(once[i], 255 - before[i]);
    }
    ASSERT_TRUE(HXNegative(*frame));
    EXPECT_EQ(Pixels(*frame), before);

    // The grey-ramp table holds every inverse exactly, so indices invert too.
    auto indexed = MakeFrame(7, 3, 8);
    FillRandom(*indexed, 12);
    const std::vector<uint8_t> indices = Pixels(*indexed);
    ASSERT_TRUE(HXNegative(*indexed));
    // Entry i of the ramp is grey i, so the nearest entry to the inverse of index 40 is index 215.
    // One pixel is checked directly, and the round trip below covers the others.
    EXPECT_EQ(*At(*indexed, 0, 0), 255 - indices[0]);
    ASSERT_TRUE(HXNegative(*indexed));
    EXPECT_EQ(Pixels(*indexed), indices);
}

TEST(Effects, SoftenKeepsAConstantPictureAndSpreadsAPointEvenly) {
    for (int size = kHXSoftenSizeMin; size <= kHXSoftenSizeMax; ++size) {
        auto flat = MakeFrame(9, 7, 24);
        // Three different channel values would expose channels being mixed up, as well as a
        // rounding error in the mean.
        Fill(*flat, {17, 200, 99});
        ASSERT_TRUE(HXSoften(*flat, size));
        // Two opposite corners and the middle are read, because squares at the corners consist
        // largely of repeated border pixels.
        EXPECT_EQ(Get(*flat, 0, 0), (Colour{17, 200, 99})) << size;
        EXPECT_EQ(Get(*flat, 8, 6), (Colour{17, 200, 99})) << size;
        EXPECT_EQ(Get(*flat, 4, 3), (Colour{17, 200, 99})) << size;
    }

    // 90 in the middle of black: a 3 x 3 mean gives 10 on the nine pixels around it.
    auto point = MakeFrame(7, 7, 24);
    Set(*point, 3, 3, {90, 90, 90});
    ASSERT_TRUE(HXSoften(*point, 3));
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The point is inside the square of a pixel at most one column and one row away, and
            // 90 / 9 is exactly 10, so rounding plays no part here.
            const uint8_t expected = (x >= 2 && x <= 4 && y >= 2 && y <= 4) ? 10 : 0;
            EXPECT_EQ(Get(*point, x, y)[0], expected) << x << "," << y;
        }
    }

    // A 4 x 4 square reaches one further right and up (in a bottom-up frame, one more row
    // after it), so the point, 90/16 rounded to 6, spreads one further left and down.
    auto even = MakeFrame(7, 7, 24);
    Set(*even, 3, 3, {90, 90, 90});
    ASSERT_TRUE(HXSoften(*even, 4));
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The square of column x covers x - 1 to x + 2, which contains column 3 for x from 1
            // to 4. The same holds for the rows.
            const uint8_t expected = (x >= 1 && x <= 4 && y >= 1 && y <= 4) ? 6 : 0;
            EXPECT_EQ(Get(*even, x, y)[0], expected) << x << "," << y;
        }
    }
}

TEST(Effects, SoftenRepeatsTheBorderBeyondTheEdge) {
    // Left column 255, rest 0: at column 0 the square sees columns 0, 0, 1 -> 2/3 of 255.
    auto frame = MakeFrame(4, 3, 24);
    for (int y = 0; y < 3; ++y) {
        Set(*frame, 0, y, {255, 255, 255});
    }
    ASSERT_TRUE(HXSoften(*frame, 3));
    for (int y = 0; y < 3; ++y) {
        // The rows are identical, so the mean depends on columns alone: 2 x 255 / 3 = 170 at
        // column 0 and 255 / 3 = 85 at column 1. Column 2 sees columns 1 to 3, which are black.
        EXPECT_EQ(Get(*frame, 0, y)[1], 170);
        EXPECT_EQ(Get(*frame, 1, y)[1], 85);
        EXPECT_EQ(Get(*frame, 2, y)[1], 0);
    }
}

TEST(Effects, ReduceNoiseRemovesASingleOutlierAtEverySize) {
    for (int size = kHXReduceNoiseSizeMin; size <= kHXReduceNoiseSizeMax; ++size) {
        // In a corner the repeated border outweighs the rest of an even square, so corners
        // are checked with odd sizes only.
        for (const auto& [x, y] : {std::pair{6, 5}, {0, 0}, {12, 10}}) {
            // At (12, 10) a 4 x 4 square sees columns 11, 12, 12, 12 and the rows likewise, so the
            // outlier counts 9 times out of 16 and becomes the median. A 3 x 3 square counts it
            // only 4 times out of 9.
            if (x != 6 && size % 2 == 0) {
                continue;
            }
            auto frame = MakeFrame(13, 11, 24);
            Fill(*frame, {50, 60, 70});
            // The outlier is above the background in two channels and below it in green, so it is
            // sorted to both ends of the values.
            Set(*frame, x, y, {255, 0, 255});
            ASSERT_TRUE(HXReduceNoise(*frame, size));
            const std::vector<uint8_t> pixels = Pixels(*frame);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                // The bytes of the background repeat as 50, 60, 70, so the index modulo 3 gives
                // the expected value, also where the outlier was.
                ASSERT_EQ(pixels[i], 50 + 10 * (i % 3)) << size << " at " << i;
            }
        }
    }
}

TEST(Effects, ReduceNoiseKeepsAnEdge) {
    // A median keeps a straight edge where a mean would smear it.
    auto frame = MakeFrame(8, 6, 24);
    // Beside the step the pixel's own side still has the majority: at column 3 a square of size 3
    // sees columns 2 to 4, with 6 of 9 values dark, and size 5 sees 15 of 25 dark.
    for (int y = 0; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) {
            Set(*frame, x, y, {200, 200, 200});
        }
    }
    const std::vector<uint8_t> before = Pixels(*frame);
    ASSERT_TRUE(HXReduceNoise(*frame, 3));
    EXPECT_EQ(Pixels(*frame), before);
    // Runs on the output of the first pass, which has just been shown to equal the original.
    ASSERT_TRUE(HXReduceNoise(*frame, 5));
    EXPECT_EQ(Pixels(*frame), before);
}

// Both neighbours are equal in a flat picture, so the depth multiplies zero and 128 remains in
// each channel, whatever the fill colour. Repeated borders must not introduce a difference.
TEST(Effects, EmbossOfAFlatPictureIsMidGrey) {
    for (int code = 0; code < 8; ++code) {
        for (const int depth : {0, 1, 500, 1000}) {
            auto frame = MakeFrame(5, 4, 24);
            Fill(*frame, {10, 240, 77});
            ASSERT_TRUE(HXEmboss(*frame, static_cast<HXEmbossDirection>(code), depth));
            const std::vector<uint8_t> pixels = Pixels(*frame);
            EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 128)) << code << " " << depth;
        }
    }
}

// Picture row `top` counted from the top, whichever way the frame stores rows.
int StorageRow(const HXPackedBitmap& f, int top) {
    // In a bottom-up frame of 6 rows, picture row 0 is storage row 5.
    return f.Height() > 0 ? Rows(f) - 1 - top : top;
}

TEST(Effects, EmbossLightsTheSlopesFacingTheLight) {
    // Left half 0, right half 100, depth 250 (differences kept): light from the west lights the
    // step (228), light from the east shades it (28), north light sees no change (128).
    const auto vertical = [](HXEmbossDirection d) {
        auto frame = MakeFrame(6, 3, 24);
        for (int y = 0; y < 3; ++y) {
            for (int x = 3; x < 6; ++x) {
                Set(*frame, x, y, {100, 100, 100});
            }
        }
        EXPECT_TRUE(HXEmboss(*frame, d, 250));
        std::vector<uint8_t> row;
        for (int x = 0; x < 6; ++x) {
            // Rows are alike, so the middle one stands for the frame.
            row.push_back(Get(*frame, x, 1)[0]);
        }
        return row;
    };
    // With light from the west, columns 2 and 3 each have 0 on the lit side and 100 on the other:
    // 128 + (100 - 0) x 250 / 250 = 228. The outer columns see equal neighbours, at the borders
    // through repetition.
    EXPECT_EQ(vertical(HXEmbossDirection::West),
              (std::vector<uint8_t>{128, 128, 228, 228, 128, 128}));
    EXPECT_EQ(vertical(HXEmbossDirection::East),
              (std::vector<uint8_t>{128, 128, 28, 28, 128, 128}));
    EXPECT_EQ(vertical(HXEmbossDirection::North), (std::vector<uint8_t>(6, 128)));

    // Top half of the picture 100, bottom 0: the step faces south. Storage order must not
    // matter.
    for (const int height : {6, -6}) {
        const auto horizontal = [height](HXEmbossDirection d) {
            auto frame = MakeFrame(3, height, 24);
            for (int top = 0; top < 3; ++top) {
                for (int x = 0; x < 3; ++x) {
                    // Rows are set and later read by their position in the picture, so the same
                    // expectations serve both storage orders.
                    Set(*frame, x, StorageRow(*frame, top), {100, 100, 100});
                }
            }
            EXPECT_TRUE(HXEmboss(*frame, d, 250));
            std::vector<uint8_t> column;
            for (int top = 0; top < 6; ++top) {
                column.push_back(Get(*frame, 1, StorageRow(*frame, top))[0]);
            }
            return column;
        };
        // Light from the south makes the lower neighbour the lit one. Picture rows 2 and 3 then
        // have 0 below and 100 above, which gives 228.
        EXPECT_EQ(horizontal(HXEmbossDirection::South),
                  (std::vector<uint8_t>{128, 128, 228, 228, 128, 128}))
            << height;
        EXPECT_EQ(horizontal(HXEmbossDirection::North),
                  (std::vector<uint8_t>{128, 128, 28, 28, 128, 128}))
            << height;
        // The columns are alike, so the sideways part of a diagonal changes nothing and these
        // results equal those for plain south and north. A wrong vertical sign would swap 228 and
        // 28.
        EXPECT_EQ(horizontal(HXEmbossDirection::SouthEast)[2], 228) << height;
        EXPECT_EQ(horizontal(HXEmbossDirection::NorthWest)[3], 28) << height;
    }
}

TEST(Effects, BlurSoftensAndSharpenSteepensAnEdge) {
    // 50 | 150 step across columns 0..4 | 5..9.
    const auto edge = [](int amount) {
        auto frame = MakeFrame(10, 3, 24);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 10; ++x) {
                const uint8_t v = x < 5 ? 50 : 150;
                Set(*frame, x, y, {v, v, v});
            }
        }
        EXPECT_TRUE(HXSharpen(*frame, amount));
        std::vector<int> row;
        for (int x = 0; x < 10; ++x) {
            row.push_back(Get(*frame, x, 1)[2]);
        }
        return row;
    };
    const std::vector<int> none = edge(0);
    // Amount 0 is accepted and must leave the pixels exactly as they were.
    EXPECT_EQ(none, (std::vector<int>{50, 50, 50, 50, 50, 150, 150, 150, 150, 150}));

    const std::vector<int> blurred = edge(-500);
    EXPECT_GT(blurred[4], 50);
    EXPECT_LT(blurred[5], 150);
    for (int x = 0; x < 9; ++x) {
        EXPECT_LE(blurred[x], blurred[x + 1]) << x; // no ringing, still monotonic
    }
    EXPECT_GE(blurred[0], 50);
    EXPECT_LE(blurred[9], 150);
    // Stronger blur spreads further.
    const std::vector<int> strongest = edge(-1000);
    // Column 2 lies three columns before the first bright one, so a higher value there means a
    // wider reach, not just a softer step.
    EXPECT_GT(strongest[2], blurred[2]);

    const std::vector<int> sharpened = edge(500);
    EXPECT_LT(sharpened[4], 50);  // undershoot before the step
    EXPECT_GT(sharpened[5], 150); // overshoot after it
    EXPECT_EQ(sharpened[0], 50);  // far from the edge nothing changes
    EXPECT_EQ(sharpened[9], 150);
    // A larger amount must push the dark side of the step further down.
    EXPECT_LT(edge(1000)[4], sharpened[4]);
}

TEST(Effects, BlurAndSharpenKeepAConstantPicture) {
    for (const int amount : {-1000, -333, -1, 1, 250, 1000}) {
        auto frame = MakeFrame(11, 8, 24);
        // The values 0 and 255 sit at the clamping limits, where a drift outwards would be hidden.
        // The 128 in the middle shows a drift in either direction.
        Fill(*frame, {0, 128, 255});
        ASSERT_TRUE(HXSharpen(*frame, amount));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 11; ++x) {
                ASSERT_EQ(Get(*frame, x, y), (Colour{0, 128, 255})) << amount;
            }
        }
    }
}

TEST(Effects, AddNoiseRepeatsForASeedAndStaysWithinItsRange) {
    // The flat 128 makes an offset readable as the byte minus 128.
    const auto noisy = [](int range, HXNoiseChannel channel, uint32_t seed) {
        auto frame = MakeFrame(64, 32, 24);
        Fill(*frame, {128, 128, 128});
        EXPECT_TRUE(HXAddNoise(*frame, range, channel, seed));
        return Pixels(*frame);
    };
    EXPECT_EQ(noisy(200, HXNoiseChannel::All, 42), noisy(200, HXNoiseChannel::All, 42));
    // Without this check, an effect that ignored the seed would pass the comparison above.
    EXPECT_NE(noisy(200, HXNoiseChannel::All, 42), noisy(200, HXNoiseChannel::All, 43));
    EXPECT_EQ(noisy(0, HXNoiseChannel::All, 42), std::vector<uint8_t>(64 * 32 * 3, 128));

    // Range 100 is 10 % of full scale: offsets -26..26 (25.5 rounded), and both ends occur.
    const std::vector<uint8_t> all = noisy(100, HXNoiseChannel::All, 5);
    const auto [low, high] = std::minmax_element(all.begin(), all.end());
    // There are 64 x 32 x 3 = 6144 draws and only 53 possible offsets, so the ends are reached,
    // and the fixed seed makes the outcome repeatable.
    EXPECT_EQ(*low, 128 - 26);
    EXPECT_EQ(*high, 128 + 26);

    // One channel: red is the third byte of a pixel; the others stay.
    const std::vector<uint8_t> red = noisy(500, HXNoiseChannel::Red, 5);
    int changed = 0;
    for (std::size_t i = 0; i < red.size(); ++i) {
        if (i % 3 != 2) {
            ASSERT_EQ(red[i], 128) << i;
        } else {
            changed += red[i] != 128 ? 1 : 0;
        }
    }
    // An offset of zero leaves a red byte at 128, so not each of the 2048 pixels has to change.
    // The limit works out at 1843.
    EXPECT_GT(changed, 64 * 32 * 9 / 10);
    const std::vector<uint8_t> blue = noisy(500, HXNoiseChannel::Blue, 5);
    for (std::size_t i = 0; i < blue.size(); ++i) {
        if (i % 3 != 0) {
            ASSERT_EQ(blue[i], 128) << i;
        }
    }

    // Full range clamps rather than wraps.
    auto black = MakeFrame(16, 16, 24);
    // On black, a negative offset must end at 0. If it wrapped, it would turn into a bright value
    // and the zeros would nearly vanish.
    ASSERT_TRUE(HXAddNoise(*black, 1000, HXNoiseChannel::All, 1));
    int zeros = 0;
    for (const uint8_t v : Pixels(*black)) {
        zeros += v == 0 ? 1 : 0;
    }
    // The limit is 256 of 768 bytes, a third, which leaves a margin below the expected half.
    EXPECT_GT(zeros, 16 * 16 * 3 / 3); // about half the draws are negative
}

} // namespace
