/*
 * Feeds run-length streams to DecodeRle and compares the result, the pixels or both with what is
 * expected. Hand-written streams cover each way a picture can end or overrun its frame, and random
 * ones look for accesses outside the buffers. The last test takes the path of real callers
 * instead: it reads a bitmap, gets a decompressor from the registry and compares the output with a
 * stored reference. Frames are bottom-up, with padded rows, so expected bytes are located by
 * stride and not by width. A null expand table asks for 8-bit indexes, and a table asks for 24-bit
 * colours.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "HXDecompressorRegistry.h"
#include "HXImageLayout.h"
#include "HXRleDecompressor.h"
#include "mrprowstride.h"
#include "test_files.h"

namespace {

// One stream with the frame it is meant for; decodes is the result expected from DecodeRle. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct RleCase {
    const char* name;
    bool fourBit;
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> data;
    bool decodes;
};

// Inputs are held in exactly sized vectors so that the sanitizer build sees any read past
// their end; the output is exactly one frame, with a guard row checked afterwards.
class RleCaseTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleCaseTest, DecodesOrFailsWithoutTouchingMemoryOutsideTheFrame) {
    const RleCase& c = GetParam();
    const auto stride = static_cast<uint32_t>(MRPRowStride(c.width, 8));
    // The frame has one row more than the picture, filled with 0xEE. DecodeRle is given only the
    // first height rows, so a changed byte in the last row means it wrote past the end.
    std::vector<uint8_t> frame(std::size_t{stride} * (c.height + 1), 0xEE);
    const std::span<uint8_t> picture(frame.data(), std::size_t{stride} * c.height);
    const std::vector<uint8_t> input(c.data);
    EXPECT_EQ(DecodeRle(input, c.fourBit, c.width, c.height, picture, stride, nullptr), c.decodes);
    for (std::size_t i = picture.size(); i < frame.size(); ++i) {
        ASSERT_EQ(frame[i], 0xEE) << "written past the frame at " << i;
    }
}

// In the first case 4,1 fills row 0, 0,0 ends it, 1,2 sets one pixel, 0,3,5,6,7,0 gives three
// literals and a padding byte, and 0,1 ends the picture. A stream may stop without an end code
// once the last row is full, as LastRowWithoutEndCode does, but MissingRows stops after one row of
// three and fails. Literals are padded to an even byte count: five 4-bit pixels take three bytes
// and one of padding, while three pixels take two bytes and none.
INSTANTIATE_TEST_SUITE_P(
    Rle, RleCaseTest,
    ::testing::Values(
        RleCase{"FullFrameWithEndOfPicture",
                false,
                4,
                2,
                {4, 1, 0, 0, 1, 2, 0, 3, 5, 6, 7, 0, 0, 1},
                true},
        RleCase{"LastRowWithoutEndCode", false, 2, 2, {2, 1, 0, 0, 2, 3}, true},
        RleCase{"DeltaWithinFrame", false, 4, 2, {0, 2, 3, 1, 1, 9, 0, 1}, true},
        RleCase{"RunPastRow", false, 4, 2, {5, 1, 0, 1}, false},
        RleCase{"RunsAddingUpPastRow", false, 4, 2, {3, 1, 2, 1, 0, 1}, false},
        RleCase{"LiteralPastRow", false, 4, 2, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, false},
        RleCase{"EndOfLinePastFrame", false, 2, 1, {2, 1, 0, 0, 0, 0, 0, 1}, false},
        RleCase{"RunAfterLastRow", false, 2, 1, {2, 1, 0, 0, 2, 1}, false},
        RleCase{"DeltaPastRow", false, 4, 2, {0, 2, 5, 0, 0, 1}, false},
        RleCase{"DeltaPastFrame", false, 4, 2, {0, 2, 0, 3, 0, 1}, false},
        RleCase{"TruncatedPair", false, 4, 2, {4, 1, 0, 0, 4}, false},
        RleCase{"TruncatedLiteral", false, 8, 1, {0, 6, 1, 2, 3}, false},
        RleCase{"TruncatedDelta", false, 4, 2, {0, 2, 1}, false},
        RleCase{"MissingRows", false, 2, 3, {2, 1, 0, 0}, false},
        RleCase{"EmptyInput", false, 2, 2, {}, false},
        RleCase{"FourBitFullFrame", true, 6, 1, {3, 0x12, 0, 3, 0x45, 0x60, 0, 1}, true},
        RleCase{"FourBitRunPastRow", true, 4, 1, {5, 0x12, 0, 1}, false},
        RleCase{"FourBitLiteralPastRow", true, 4, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, false},
        RleCase{"FourBitTruncatedLiteral", true, 8, 1, {0, 7, 0x12, 0x34}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RleDecodeTest, RandomStreamsStayInsideTheirBuffers) {
    // The fixed seed gives the same streams on every run, so a failure can be repeated.
    std::mt19937 random(11);
    // Stream bytes go up to 47, so 8-bit streams also carry indexes beyond these 16 colours.
    std::vector<MRPRGBQUAD> colours(16);
    const HXExpandTable table = MakeExpandTable(colours);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t width = 1 + random() % 40;
        const uint32_t height = 1 + random() % 12;
        // The two low bits of the round choose source depth and output depth separately, so each
        // of the four combinations gets 750 of the 3000 rounds.
        const bool fourBit = (round & 1) != 0;
        const bool bgr = (round & 2) != 0;
        // The length may be 0, so empty input is among the cases.
        std::vector<uint8_t> input(random() % 300);
        for (auto& byte : input) {
            // Small values make escape codes and short runs common.
            byte = static_cast<uint8_t>(random() % 4 == 0 ? random() % 4 : random() % 48);
        }
        const auto stride = static_cast<uint32_t>(MRPRowStride(width, bgr ? 24 : 8));
        // The frame has exactly the size of the picture and no guard row, so a stray write shows
        // up only under the sanitizer. The result is ignored because a random stream may either
        // decode or fail.
        std::vector<uint8_t> frame(std::size_t{stride} * height);
        (void)DecodeRle(input, fourBit, width, height, frame, stride, bgr ? &table : nullptr);
    }
}

TEST(RleDecodeTest, EightAndFourBitRunsAndLiteralsLandOnTheirPixels) {
    // Row 0: run of 2 x 7, literal 1 2 3; row 1: one pixel skipped, then a run of 2 x 9.
    const std::vector<uint8_t> rle8{2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 2, 9, 0, 1};
    // Five pixels are padded to a stride of 8, so row 1 begins at byte 8 of the 16.
    std::vector<uint8_t> frame(16, 0);
    ASSERT_TRUE(DecodeRle(rle8, false, 5, 2, frame, 8, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 5),
              (std::vector<uint8_t>{7, 7, 1, 2, 3}));
    // Pixel 0 was skipped by the delta and pixels 3 and 4 were never reached. They keep the 0 the
    // frame started with, and the decode still succeeds.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 8, frame.begin() + 13),
              (std::vector<uint8_t>{0, 9, 9, 0, 0}));

    // A 4-bit run alternates the two halves of its byte, so 3 x 0x12 gives 1 2 1. The literal 0x45
    // 0x60 gives 4 5 6, and its last half byte is filler.
    const std::vector<uint8_t> rle4{3, 0x12, 0, 3, 0x45, 0x60, 0, 1};
    std::vector<uint8_t> small(8, 0);
    ASSERT_TRUE(DecodeRle(rle4, true, 6, 1, small, 8, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(small.begin(), small.begin() + 6),
              (std::vector<uint8_t>{1, 2, 1, 4, 5, 6}));
}

TEST(RleDecodeTest, TwentyFourBitOutputTakesColoursFromTheTable) {
    std::vector<MRPRGBQUAD> colours(2);
    colours[1] = MRPRGBQUAD{10, 20, 30, 0};
    const HXExpandTable table = MakeExpandTable(colours);
    const std::vector<uint8_t> rle{2, 1, 0, 1};
    // Two 24-bit pixels take 6 of the 8 bytes in the row. The 0xEE in the other two has to
    // survive, because the decoder leaves row padding alone.
    std::vector<uint8_t> frame(8, 0xEE);
    ASSERT_TRUE(DecodeRle(rle, false, 2, 1, frame, 8, &table));
    EXPECT_EQ(frame, (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 0xEE, 0xEE}));
    // An index beyond the table gives black, never a read past it.
    const std::vector<uint8_t> outside{2, 200, 0, 1};
    ASSERT_TRUE(DecodeRle(outside, false, 2, 1, frame, 8, &table));
    // The earlier decode left 10 here, so a 0 shows that the pixel was really written as black.
    EXPECT_EQ(frame[0], 0);
}

// Applies a bottom-up frame's pixels (8-bit through its table, or 24-bit BGR) as top-down
// RGB, the form of the corpus references.
std::vector<uint8_t> AsTopDownRgb(const std::vector<uint8_t>& bits, uint32_t width, uint32_t height,
                                  uint32_t bitCount, const std::vector<MRPRGBQUAD>& colours) {
    const auto stride = static_cast<uint32_t>(MRPRowStride(width, bitCount));
    std::vector<uint8_t> rgb;
    // The test comes before the decrement, so the body sees height - 1 down to 0 and the unsigned
    // counter is never used after wrapping. A height of 0 gives an empty result.
    for (uint32_t row = height; row-- > 0;) {
        const uint8_t* line = bits.data() + std::size_t{row} * stride;
        for (uint32_t x = 0; x < width; ++x) {
            if (bitCount == 8) {
                // at() throws on an index outside the table, so a bad pixel fails the test instead
                // of reading stray memory.
                const MRPRGBQUAD& c = colours.at(line[x]);
                rgb.insert(rgb.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
            } else {
                rgb.insert(rgb.end(), {line[x * 3 + 2], line[x * 3 + 1], line[x * 3]});
            }
        }
    }
    return rgb;
}

TEST(RleDecodeTest, CorpusRle8BitmapDecodesToItsReferenceAt8And24Bits) {
    const auto bmp = ReadBmp(CorpusPath("images/im_bmp3-rle8_64x48_256c.bmp"));
    ASSERT_TRUE(bmp.has_value());
    // If the fixture were not run-length coded, the rest would pass without testing the decoder.
    ASSERT_EQ(bmp->header.biCompression, MRP_BI_RLE8);
    const std::vector<uint8_t> reference =
        ReadWholeFile(CorpusPath("images/im_bmp3-rle8_64x48_256c.rgb"));
    ASSERT_EQ(reference.size(), 64u * 48u * 3u);
    // Only the biSizeImage bytes of the compressed stream are passed on, even if the bitmap holds
    // more after them.
    const std::vector<uint8_t> data(bmp->bits.begin(), bmp->bits.begin() + bmp->header.biSizeImage);

    for (const uint16_t depth : {uint16_t{8}, uint16_t{24}}) {
        SCOPED_TRACE(depth);
        MRPBITMAPINFOHEADER target = bmp->header;
        target.biCompression = MRP_BI_RGB;
        target.biBitCount = depth;
        target.biClrUsed = 0;
        auto decompressor = HXDecompressorRegistry::Default().Locate(bmp->header, target);
        ASSERT_NE(decompressor, nullptr);
        const auto layout = ImageLayoutOf(target);
        std::vector<uint8_t> out(layout->imageSize);
        // A 24-bit target has no colour table, so its vector is empty; the 8-bit target needs room
        // for all 256 entries.
        std::vector<MRPRGBQUAD> outColours(depth == 8 ? 256 : 0);
        const HXImageSource in{&bmp->header, bmp->colours, data};
        ASSERT_TRUE(decompressor->Decompress(in, {&target, outColours, out}, false));
        EXPECT_EQ(AsTopDownRgb(out, 64, 48, depth, outColours), reference);
        // Indexes are copied unchanged at 8 bits, so they stay correct only if the table arrives
        // with its order intact.
        if (depth == 8) {
            EXPECT_EQ(std::memcmp(outColours.data(), bmp->colours.data(), 256 * 4), 0);
        }
    }
}

} // namespace
