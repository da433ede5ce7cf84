/*
 * Checks the brightness, contrast and colour-level filters without opening a dialog. The helpers
 * fill an options block, build a filter from it and run it over small bitmaps from the fixture,
 * and the expected values are worked out by hand. A larger frame is compared pixel by pixel with
 * the filter's own single-pixel operation. Other tests cover the records exchanged with a host:
 * their size checks, the owner field, and the exact error texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "ExceptionSpace/Exceptions.h"
#include "ImageFilterSpace/BrightnessFilter.h"
#include "ImageFilterSpace/ContrastFilter.h"
#include "ImageFilterSpace/RgbFilter.h"
#include "packed_fixture.h"

using namespace ImageFilterSpace;
using BitmapSpace::InfoOf;
using mrptest::Packed;

namespace {

// The size field has to be set before the block reaches a filter, since a block that claims too
// small a size is refused with a Parameter exception. The other fields start at zero.
template <typename Options> Options Block() {
    Options options{};
    options.size = sizeof(Options);
    return options;
}

MRPFILTEROPTIONS& Base(auto& options) {
    return reinterpret_cast<MRPFILTEROPTIONS&>(options);
}

// The filtered (red, green, blue) of one 1 x 1 pixel.
template <typename Filter> std::array<int, 3> Apply(Filter& filter, int red, int green, int blue) {
    // MakeFilled takes blue first, and pixels are stored as blue, green, red, so the order is
    // turned round here and again in the result.
    Packed packed = mrptest::MakeFilled(1, 1, static_cast<uint8_t>(blue),
                                        static_cast<uint8_t>(green), static_cast<uint8_t>(red));
    filter.PerformModify(InfoOf(packed));
    const unsigned char* pixel = mrptest::Raster(packed);
    return {pixel[2], pixel[1], pixel[0]};
}

// The block is a local that is gone when the caller uses the filter, so the filter has to carry
// the level itself.
BrightnessFilter Brightness(int level) {
    auto options = Block<LevelOptions>();
    options.level = level;
    return BrightnessFilter(Base(options));
}

ContrastFilter Contrast(int level) {
    auto options = Block<LevelOptions>();
    options.level = level;
    return ContrastFilter(Base(options));
}

} // namespace

TEST(PointFilters, BrightnessAddsTheLevelClamped) {
    BrightnessFilter up = Brightness(100);
    BrightnessFilter down = Brightness(-100);
    // 200 + 100 is 300 and stops at 255, while 100 and 0 become 200 and 100. Going down, 100 - 100
    // is 0 and 0 - 100 stops at 0.
    EXPECT_EQ(Apply(up, 200, 100, 0), (std::array<int, 3>{255, 200, 100}));
    EXPECT_EQ(Apply(down, 200, 100, 0), (std::array<int, 3>{100, 0, 0}));
    BrightnessFilter beyond = Brightness(1 << 30);
    EXPECT_EQ(beyond.Level(), 100) << "levels from a block are kept in range";
}

TEST(PointFilters, ContrastTablesAtTheEndsOfTheRange) {
    const ContrastFilter none = Contrast(0);
    const ContrastFilter::Lut& identity = none.Table();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(identity[i], i);
    }
    const ContrastFilter most = Contrast(100);
    struct Point {
        int in;
        int out;
    };
    // These points lie on 3 * (in - 85), held to 0..255: 86 gives 3, 169 gives 252, and 170 gives
    // 255. Inputs up to 85 give 0.
    for (const Point p : {Point{0, 0}, Point{85, 0}, Point{86, 3}, Point{169, 252}, Point{170, 255},
                          Point{255, 255}}) {
        EXPECT_EQ(most.Table()[p.in], p.out) << p.in;
    }
    const ContrastFilter least = Contrast(-100);
    // At -100 both ends of the range meet at 127.
    EXPECT_EQ(least.Table()[0], 127);
    EXPECT_EQ(least.Table()[255], 127);
    const ContrastFilter half = Contrast(-50);
    // The fraction is dropped, not rounded: 63.75 becomes 63, where rounding would give 64.
    EXPECT_EQ(half.Table()[0], 63); // x = 63.75
    EXPECT_EQ(half.Table()[255], 191);
}

TEST(PointFilters, RgbTablesAtTheEndsOfTheRange) {
    std::array<unsigned char, 256> table{};
    struct Case {
        float level;
        int at;
        int value;
    };
    // At -0.5 values are halved and the fraction dropped, so 255 gives 127 and 3 gives 1. At 0.5
    // the entry for 0 is 128, half of 255 rounded up. Negative zero must act like zero and leave
    // 77 as it is.
    for (const Case c : {Case{0.0F, 77, 77}, Case{-0.0F, 77, 77}, Case{1.0F, 0, 255},
                         Case{1.0F, 200, 255}, Case{-1.0F, 255, 0}, Case{0.5F, 0, 128},
                         Case{0.5F, 254, 255}, Case{-0.5F, 255, 127}, Case{-0.5F, 3, 1}}) {
        RgbFilter::BuildTable(c.level, table);
        EXPECT_EQ(table[c.at], c.value) << c.level << " at " << c.at;
    }
    auto options = Block<RgbOptions>();
    options.red = 0.5F;
    RgbFilter filter(Base(options));
    EXPECT_EQ(Apply(filter, 0, 0, 0), (std::array<int, 3>{128, 0, 0}));
    // NaN compares false with both ends of the range, so a plain clamp would let it through. It
    // has to become 0, while 7 is held to 1.
    options.green = std::numeric_limits<float>::quiet_NaN();
    options.blue = 7.0F;
    // Assigning a block to an existing filter loads its levels anew.
    filter = Base(options);
    EXPECT_EQ(filter.GreenLevel(), 0.0F);
    EXPECT_EQ(filter.BlueLevel(), 1.0F);
}

TEST(PointFilters, EightBitBitmapsChangeOnlyTheirColourTable) {
    Packed packed = mrptest::MakePacked(5, 3, 8);
    // A copy taken before the filter runs, used below both for comparison and as the source of the
    // copy test.
    Packed original = packed;
    BrightnessFilter filter = Brightness(10);
    filter.PerformModify(InfoOf(packed));
    // 24 bytes are three rows of five indices, each padded to eight bytes.
    EXPECT_EQ(std::memcmp(mrptest::Raster(packed), mrptest::Raster(original), 24), 0);
    const auto* colours = reinterpret_cast<const MRPRGBQUAD*>(packed.Data() + 40);
    // Entry 3 starts as blue 3, green 252, red 1. Adding 10 gives 13, 262 held to 255, and 11.
    EXPECT_EQ(colours[3].rgbBlue, 13);
    EXPECT_EQ(colours[3].rgbGreen, 255);
    EXPECT_EQ(colours[3].rgbRed, 11);

    Packed target = mrptest::MakePacked(5, 3, 8);
    // 0xEE marks the index bytes, so a write to them by PerformCopy would show.
    std::memset(mrptest::Raster(target), 0xEE, 24);
    filter.PerformCopy(InfoOf(original), InfoOf(target));
    EXPECT_EQ(mrptest::Raster(target)[0], 0xEE) << "the caller copies the pixel indices";
    EXPECT_EQ(reinterpret_cast<const MRPRGBQUAD*>(target.Data() + 40)[3].rgbBlue, 13);
}

TEST(PointFilters, CopyWritesTheTargetFromTheSource) {
    Packed source = mrptest::MakePacked(3, 2, 24);
    Packed target = mrptest::MakeFilled(3, 2, 1, 1, 1);
    RgbFilter filter;
    filter.PerformCopy(InfoOf(source), InfoOf(target));
    // Nine bytes are the three pixels of the first stored row. The padding after them is left out,
    // since it holds no pixels and differs in how the two bitmaps were built.
    EXPECT_EQ(std::memcmp(mrptest::Raster(source), mrptest::Raster(target), 9), 0);
    Packed small = mrptest::MakeFilled(2, 2, 1, 1, 1);
    // The target is one pixel narrower than the source, and bitmaps of unequal size must be
    // refused.
    EXPECT_THROW(filter.PerformCopy(InfoOf(source), InfoOf(small)), ExceptionSpace::Parameter);
}

// Large frames go through tables of byte pairs that the filter keeps between frames; each
// pixel must still be what the filter's own pixel operation gives, also after a new level.
TEST(PointFilters, LargeFramesMapAsEachPixelDoes) {
    // 1021 is 4 * 255 + 1, so one pixel is left over in each row, and its 3063 bytes are padded to
    // 3064.
    constexpr int32_t kWidth = 1021; // rows end inside a group of four pixels
    constexpr int32_t kHeight = 260;
    Packed source = mrptest::MakePacked(kWidth, kHeight, 24);
    auto rgbLevels = Block<RgbOptions>();
    rgbLevels.red = 0.5F;
    rgbLevels.blue = -0.25F;
    RgbFilter rgb(Base(rgbLevels));
    ContrastFilter contrast = Contrast(60);
    // Runs both paths, source to target and in place, and takes CopyPixel24 as the truth for each.
    // The in-place bitmap is built with the same pattern as the source, so one expected pixel
    // serves both.
    const auto check = [&source](PointProcessFilter& filter, const char* name) {
        Packed target = mrptest::MakeFilled(kWidth, kHeight, 0, 0, 0);
        filter.PerformCopy(InfoOf(source), InfoOf(target));
        Packed inPlace = mrptest::MakePacked(kWidth, kHeight, 24);
        filter.PerformModify(InfoOf(inPlace));
        const auto rowWidth = BitmapSpace::RowWidth(kWidth, 24);
        // Mismatches are counted and reported once, since an expectation for each of the 265460
        // pixels could flood the output.
        int wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            auto* in = reinterpret_cast<Pixel24*>(mrptest::Raster(source) + y * rowWidth);
            auto* out = reinterpret_cast<Pixel24*>(mrptest::Raster(target) + y * rowWidth);
            auto* modified = reinterpret_cast<Pixel24*>(mrptest::Raster(inPlace) + y * rowWidth);
            for (int32_t x = 0; x < kWidth; ++x) {
                Pixel24 expected{};
                filter.CopyPixel24(in[x], expected);
                wrong += std::memcmp(&expected, &out[x], 3) != 0;
                wrong += std::memcmp(&expected, &modified[x], 3) != 0;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
    };
    check(rgb, "rgb");
    check(contrast, "contrast 60");
    auto lower = Block<LevelOptions>();
    lower.level = -30;
    // The same object takes the new level after it has already mapped a frame at 60, so tables
    // kept from that frame would give wrong pixels here.
    contrast = Base(lower);
    check(contrast, "contrast -30 after 60");
}

TEST(PointFilters, UnsupportedBitmapsAreRefused) {
    Packed packed = mrptest::MakePacked(3, 2, 24);
    // The size and bit count stay valid, so the compression alone must cause the refusal.
    InfoOf(packed).biCompression = MRP_BI_RLE8;
    BrightnessFilter filter;
    try {
        filter.PerformModify(InfoOf(packed));
        // Reached only if nothing was thrown. FAIL returns from the test and does not throw, so
        // the handler below cannot hide it.
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        EXPECT_STREQ(error.HintText(), "Incompatible bitmap");
    }
}

TEST(PointFilters, PreferredFormatKeepsEightOrTwentyFourBits) {
    MRPIMAGEDATAFORMAT format{};
    format.size = sizeof format;
    BrightnessFilter filter;
    for (const auto& [asked, kept] : {std::pair{16, 24}, std::pair{8, 8}, std::pair{32, 24}}) {
        format.header.biBitCount = static_cast<uint16_t>(asked);
        // Set again on each pass, because the call before has replaced it with MRP_BI_RGB.
        format.header.biCompression = MRP_BI_RLE8;
        filter.GetPreferredFormat(format);
        EXPECT_EQ(format.header.biBitCount, kept);
        EXPECT_EQ(format.header.biCompression, MRP_BI_RGB);
    }
    // The header still holds an accepted format at this point, so the refusal comes from the size
    // field.
    format.size = 1075;
    try {
        filter.GetPreferredFormat(format);
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        EXPECT_STREQ(error.HintText(), "Incompatible MRPIMAGEDATAFORMAT structure");
    }
}

TEST(PointFilters, OptionsBlocksRecordTheirOwner) {
    auto levelBlock = Block<LevelOptions>();
    levelBlock.level = 40;
    BrightnessFilter brightness(Base(levelBlock));
    // Building a filter from a block writes the filter's address into that block.
    EXPECT_EQ(levelBlock.owner, &brightness);
    EXPECT_TRUE(brightness == Base(levelBlock));
    BrightnessFilter other;
    // The other filter differs from the block in both owner and level.
    EXPECT_FALSE(other == Base(levelBlock));
    // Both fields are cleared so that whatever GetState writes can be seen.
    levelBlock.owner = nullptr;
    levelBlock.level = 0;
    brightness.GetState(Base(levelBlock));
    EXPECT_EQ(levelBlock.owner, nullptr) << "brightness writes only its level";
    EXPECT_EQ(levelBlock.level, 40);

    RgbFilter rgb;
    auto rgbBlock = Block<RgbOptions>();
    rgb.GetState(Base(rgbBlock));
    // Unlike the brightness filter, the colour filter does record itself as owner in GetState.
    EXPECT_EQ(rgbBlock.owner, &rgb);
    EXPECT_TRUE(BrightnessFilter(brightness) == brightness);

    auto tooSmall = Block<LevelOptions>();
    tooSmall.size = 8;
    EXPECT_THROW(ContrastFilter{Base(tooSmall)}, ExceptionSpace::Parameter);
}

TEST(PointFilters, EditFilterRecords) {
    MRPEDITFILTERINFO info{};
    // The size must be set before the calls, which check it. One record serves the three filters,
    // each overwriting the texts of the one before.
    info.size = sizeof info;
    BrightnessFilter::GetSizeAndSome(info);
    EXPECT_STREQ(info.menu, "Effects");
    // The ampersand marks the next letter as the menu item's keyboard shortcut, so it is part of
    // the expected text.
    EXPECT_STREQ(info.item, "Br&ightness");
    EXPECT_EQ(info.optionsSize, sizeof(LevelOptions));
    ContrastFilter::GetSizeAndSome(info);
    EXPECT_STREQ(info.description, "This filter alters the contrast of the image.");
    RgbFilter::GetSizeAndSome(info);
    EXPECT_STREQ(info.item, "Red/&Green/Blue");
    EXPECT_EQ(info.optionsSize, sizeof(RgbOptions));
    EXPECT_EQ(info.streamKind, MRP_FILTER_VIDEO);

    info.size = 360;
    try {
        RgbFilter::GetSizeAndSome(info);
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        EXPECT_STREQ(error.HintText(), "Incompatible MRPEDITFILTERINFO structure");
    }
    try {
        ContrastFilter::GetSizeAndSome(info);
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        // For the same wrong size, the contrast filter reports this general text where the colour
        // filter names the structure. Both texts are fixed by this test.
        EXPECT_STREQ(error.HintText(), "Parameter derived instance thrown");
    }
}

TEST(PointFilters, AlterStateWithoutDialogsChangesNothing) {
    BrightnessFilter filter = Brightness(30);
    // No DialogsScope is alive in this test, so AlterState has no dialog to show and must answer
    // False.
    EXPECT_EQ(filter.AlterState(), GeneralSpace::False);
    EXPECT_EQ(filter.Level(), 30);
}
