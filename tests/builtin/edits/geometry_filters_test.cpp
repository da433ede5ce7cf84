// Flip, mirror, resize and the conversion to 24 bit, and the order of registration.
#include <gtest/gtest.h>

#include "HXBuiltInFilters.h"
#include "HXConvert824EditFilter.h"
#include "HXFlipEditFilter.h"
#include "HXMirrorEditFilter.h"
#include "HXResizeEditFilter.h"
#include "edit_frames.h"

namespace {

// The list is compared whole, so adding, removing or moving a registered edit filter means
// changing the expected items too.
TEST(BuiltInEditFilters, RegisteredInMenuOrder) {
    HXFilterDialogs dialogs;
    auto registry = CreateFilterRegistry(dialogs);
    std::vector<std::string> items;
    for (const auto& filter : registry->EditFilters()) {
        items.emplace_back(filter->GetEditFilterInfo().item);
    }
    EXPECT_EQ(items, (std::vector<std::string>{
                         "Fl&ip", "&Mirror", "", "&Volume", "Fade &In", "Fade &Out",
                         "Sharpen / &Blur", "&Soften", "&Reduce Noise", "&Add Noise", "&Negative",
                         "&Emboss", "&Overlay", "&Underlay", "Convert to 16.8M colours"}));
    auto toTrueColour = registry->CreateTo24BitFilter();
    ASSERT_NE(toTrueColour, nullptr);
    std::string name;
    toTrueColour->GetName(name);
    // This name differs from the menu entry above, "Convert to 16.8M colours", although both
    // convert to 24 bits.
    EXPECT_EQ(name, "Convert to 24 bit");
    // The built-in registry has no filter for going down to 8 bits, so callers of this method have
    // to expect null.
    EXPECT_EQ(registry->CreateTo8BitFilter(), nullptr);
    auto resize = registry->CreateResizeFilter();
    ASSERT_NE(resize, nullptr);
    EXPECT_TRUE(resize->SetSize(64, 48));
}

TEST(FlipFilter, RowsAreReversed) {
    auto in = MakeFrame(2, 3, 8);
    auto out = MakeFrame(2, 3, 8);
    for (int r = 0; r < 3; ++r) {
        *PixelAt(*in, 0, r) = static_cast<uint8_t>(10 + r);
    }
    in->GetColours()[7] = MRPRGBQUAD{1, 2, 3, 0};
    HXFlipEditFilter flip;
    MRPFILTERDATA data = FilterData(*in, *out);
    ASSERT_TRUE(flip.Filter(&data));
    EXPECT_EQ(*PixelAt(*out, 0, 0), 12);
    EXPECT_EQ(*PixelAt(*out, 0, 1), 11);
    EXPECT_EQ(*PixelAt(*out, 0, 2), 10);
    EXPECT_EQ(out->GetColours()[7].rgbRed, 3);
    // One row more in the destination is enough for a refusal: flipping needs frames of equal
    // height.
    auto other = MakeFrame(2, 4, 8);
    data = FilterData(*in, *other);
    EXPECT_FALSE(flip.Filter(&data));
}

// Three pixels of 24 bits take 9 bytes of a 12-byte row, which leaves three bytes that the filter
// must not touch.
TEST(MirrorFilter, PixelsAreReversedAndPaddingIsNotWritten) {
    auto in = MakeFrame(3, 1, 24);
    auto out = MakeFrame(3, 1, 24);
    for (int x = 0; x < 3; ++x) {
        std::memset(PixelAt(*in, x, 0), 'A' + x, 3);
    }
    // The destination is filled with a value that no source pixel holds, so a byte that was never
    // written can be told from one that was.
    std::memset(out->GetBits(), 0x55, out->GetImageSize());
    HXMirrorEditFilter mirror;
    MRPFILTERDATA data = FilterData(*in, *out);
    ASSERT_TRUE(mirror.Filter(&data));
    EXPECT_EQ(*PixelAt(*out, 0, 0), 'C');
    EXPECT_EQ(*PixelAt(*out, 1, 0), 'B');
    EXPECT_EQ(*PixelAt(*out, 2, 0), 'A');
    EXPECT_EQ(out->GetBits()[9], 0x55); // padding of the 12-byte row
    // Mirroring does not convert: a 24-bit source with an 8-bit destination of the same size is
    // refused.
    auto eight = MakeFrame(3, 1, 8);
    data = FilterData(*in, *eight);
    EXPECT_FALSE(mirror.Filter(&data));
}

TEST(MirrorAndConvert, WideRowsMatchPixelByPixel) {
    // Widths that use the grouped paths and leave every possible remainder.
    for (int width : {4, 8, 13, 17, 31}) {
        auto in = MakeFrame(width, 2, 24);
        auto out = MakeFrame(width, 2, 24);
        for (uint32_t i = 0; i < in->GetImageSize(); ++i) {
            // As 13 is odd, the values repeat only after 256 bytes, and the largest frame here has
            // 2 * 96 = 192. Every byte is thus unique, and a swapped pixel, channel or row shows
            // up.
            in->GetBits()[i] = static_cast<uint8_t>(i * 13 + 1);
        }
        HXMirrorEditFilter mirror;
        MRPFILTERDATA data = FilterData(*in, *out);
        ASSERT_TRUE(mirror.Filter(&data));
        for (int r = 0; r < 2; ++r) {
            for (int x = 0; x < width; ++x) {
                // All three bytes are compared in their stored order: the pixels trade places, but
                // the channels within a pixel do not.
                ASSERT_EQ(std::memcmp(PixelAt(*out, x, r), PixelAt(*in, width - 1 - x, r), 3), 0)
                    << width << " " << x;
            }
        }

        auto indices = MakeFrame(width, 2, 8);
        for (int r = 0; r < 2; ++r) {
            for (int x = 0; x < width; ++x) {
                *PixelAt(*indices, x, r) = static_cast<uint8_t>(x * 37 + r);
            }
        }
        const auto padding = static_cast<uint8_t>(0xA5);
        // The frame still holds the mirrored picture. Filling it again makes the padding known
        // before the conversion, so the check after the pixels can find stray writes.
        std::memset(out->GetBits(), padding, out->GetImageSize());
        HXConvert824EditFilter convert;
        data = FilterData(*indices, *out);
        ASSERT_TRUE(convert.Filter(&data));
        for (int r = 0; r < 2; ++r) {
            for (int x = 0; x < width; ++x) {
                // The expected colour comes straight from the table, one pixel at a time, so it
                // does not depend on how the filter groups its work. Stored pixels run blue,
                // green, red.
                const MRPRGBQUAD& c = indices->GetColours()[*PixelAt(*indices, x, r)];
                const uint8_t* p = PixelAt(*out, x, r);
                ASSERT_EQ(p[0], c.rgbBlue);
                ASSERT_EQ(p[1], c.rgbGreen);
                ASSERT_EQ(p[2], c.rgbRed);
            }
            const std::size_t used = static_cast<std::size_t>(width) * 3;
            // Rows are padded to a multiple of four bytes. Width 13 uses 39 of 40 bytes and width
            // 31 uses 93 of 96, while widths 4 and 8 have no padding and skip this loop.
            for (std::size_t b = used; b < out->GetRowStride(); ++b) {
                ASSERT_EQ(out->GetBits()[r * out->GetRowStride() + b], padding);
            }
        }
    }
}

// Each source pixel holds y * 4 + x, so a result names the pixel it was taken from. Halving takes
// every second column and row: target (1, 1) reads source (2, 2), which is 2 * 4 + 2 = 10.
TEST(ResizeFilter, NearestPixelDownAndUp) {
    HXResizeEditFilter resize;
    std::string error;
    ASSERT_TRUE(resize.SetOptionText("width=2,height=2,resample=0", error));
    auto in = MakeFrame(4, 4, 8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            *PixelAt(*in, x, y) = static_cast<uint8_t>(y * 4 + x);
        }
    }
    auto small = MakeFrame(2, 2, 8);
    MRPFILTERDATA data = FilterData(*in, *small);
    ASSERT_TRUE(resize.Filter(&data));
    EXPECT_EQ(*PixelAt(*small, 0, 0), 0);
    EXPECT_EQ(*PixelAt(*small, 1, 0), 2);
    EXPECT_EQ(*PixelAt(*small, 0, 1), 8);
    EXPECT_EQ(*PixelAt(*small, 1, 1), 10);

    // An 8-bit movie with resampling on still takes the nearest pixel.
    ASSERT_TRUE(resize.SetOptionText("width=4,height=4,resample=1", error));
    auto big = MakeFrame(4, 4, 8);
    data = FilterData(*small, *big);
    // Enlarging the 2 x 2 result repeats each pixel in a 2 x 2 block, so (1, 1) still reads 0 and
    // (3, 3) reads 10. Blending would average colour table indices, which have no order of their
    // own.
    ASSERT_TRUE(resize.Filter(&data));
    EXPECT_EQ(*PixelAt(*big, 0, 0), 0);
    EXPECT_EQ(*PixelAt(*big, 1, 1), 0);
    EXPECT_EQ(*PixelAt(*big, 2, 0), 2);
    EXPECT_EQ(*PixelAt(*big, 3, 3), 10);
}

TEST(ResizeFilter, FormatNameAndClone) {
    HXResizeEditFilter resize;
    std::string name;
    resize.GetName(name);
    EXPECT_EQ(name, "Resample 320 x 240");
    ASSERT_TRUE(resize.SetSize(160, 120));
    MRPIMAGEDATAFORMAT in = ImageFormat(320, 240, 24);
    MRPIMAGEDATAFORMAT out{};
    // The size comes from the filter and the depth from the input, so 320 x 240 at 24 bits becomes
    // 160 x 120 at 24 bits.
    ASSERT_TRUE(resize.GetOutputFormat(&in, &out));
    EXPECT_EQ(out.header.biWidth, 160);
    EXPECT_EQ(out.header.biHeight, 120);
    EXPECT_EQ(out.header.biBitCount, 24);
    EXPECT_FALSE(resize.SetSize(0, 10));

    HXResizeEditFilter fromHeader(MakeImageHeader(64, 32, 8));
    fromHeader.GetName(name);
    EXPECT_EQ(name, "Resize 64 x 32");
    auto clone = fromHeader.Clone();
    clone->GetName(name);
    EXPECT_EQ(name, "Resample 64 x 32");
    bool value = false;
    // The return value tells whether the capability is known and `value` holds the answer, so both
    // have to be true.
    EXPECT_TRUE(resize.GetCaps(MRP_CAP_RESIZES, value) && value);
}

TEST(ResizeFilter, ResamplesTrueColour) {
    HXResizeEditFilter resize;
    ASSERT_TRUE(resize.SetSize(8, 8));
    auto in = MakeFrame(4, 4, 24);
    // In a flat picture any weighted average of neighbours is again 100, so the check holds
    // whatever the resampling kernel; the tolerance of 1 allows for rounding.
    std::memset(in->GetBits(), 100, in->GetImageSize());
    auto out = MakeFrame(8, 8, 24);
    MRPFILTERDATA data = FilterData(*in, *out);
    ASSERT_TRUE(resize.Filter(&data));
    EXPECT_NEAR(*PixelAt(*out, 3, 3), 100, 1);
}

TEST(Convert824Filter, LooksPixelsUpInTheTable) {
    // Only 16 colours count as used, although MakeFrame fills all 256 entries. Index 5 gives blue
    // 5, green 250 and red 2, while index 200 lies past the used colours and must come out black,
    // not as the entry stored there.
    auto in = MakeFrame(2, 1, 8, 16);
    auto out = MakeFrame(2, 1, 24);
    *PixelAt(*in, 0, 0) = 5;
    *PixelAt(*in, 1, 0) = 200;
    HXConvert824EditFilter convert;
    MRPFILTERDATA data = FilterData(*in, *out);
    ASSERT_TRUE(convert.Filter(&data));
    EXPECT_EQ(PixelAt(*out, 0, 0)[0], 5);
    EXPECT_EQ(PixelAt(*out, 0, 0)[1], 250);
    EXPECT_EQ(PixelAt(*out, 0, 0)[2], 2);
    EXPECT_EQ(PixelAt(*out, 1, 0)[0], 0);
    EXPECT_EQ(PixelAt(*out, 1, 0)[1], 0);
    EXPECT_EQ(PixelAt(*out, 1, 0)[2], 0);

    // All 256 entries when colours-used is 0.
    auto full = MakeFrame(2, 1, 8);
    *PixelAt(*full, 0, 0) = 200;
    data = FilterData(*full, *out);
    ASSERT_TRUE(convert.Filter(&data));
    EXPECT_EQ(PixelAt(*out, 0, 0)[0], 200);

    auto trueColour = MakeFrame(2, 1, 24);
    data = FilterData(*trueColour, *out);
    // The converter takes 8-bit input only; a source that already has 24 bits is refused, not
    // copied.
    EXPECT_FALSE(convert.Filter(&data));

    MRPIMAGEDATAFORMAT format = ImageFormat(2, 1, 24);
    // The preferred format is written over the one passed in: 24 bits go in and 8 come back. The
    // same record then serves as the input format for GetOutputFormat.
    ASSERT_TRUE(convert.GetPreferredFormat(&format));
    EXPECT_EQ(format.header.biBitCount, 8);
    MRPIMAGEDATAFORMAT output{};
    ASSERT_TRUE(convert.GetOutputFormat(&format, &output));
    EXPECT_EQ(output.header.biBitCount, 24);
    std::string name;
    convert.GetName(name);
    EXPECT_EQ(name, "Convert to 16.8M colours");
}

} // namespace
