// The effect filters around the imaging kernels.
#include <gtest/gtest.h>

#include "HXEffectFilters.h"
#include "HXEffects.h"
#include "edit_frames.h"

namespace {

// Fills the whole pixel block, row padding included, with a repeatable sequence; byte 7 is 259 %
// 251 = 8. Calling it twice gives equal frames, which lets a filter and its kernel start from the
// same input.
std::unique_ptr<HXPackedBitmap> Pattern(uint16_t bits) {
    auto frame = MakeFrame(9, 7, bits);
    for (uint32_t i = 0; i < frame->GetImageSize(); ++i) {
        frame->GetBits()[i] = static_cast<uint8_t>((i * 37) % 251);
    }
    return frame;
}

// Copies padding as well as pixels, so frames compared through it must agree in every byte of the
// block.
std::vector<uint8_t> Pixels(const HXPackedBitmap& frame) {
    return {frame.GetBits(), frame.GetBits() + frame.GetImageSize()};
}

TEST(EffectFilters, EachFilterCallsItsKernelWithScaledParameters) {
    std::string error;
    HXSharpenLeadEditFilter sharpen;
    // The filter options are in smaller units than the kernels take: an amount of -100 reaches the
    // kernel as -1000 and a depth of 30 as 300, while the soften and median strengths pass
    // unchanged.
    ASSERT_TRUE(sharpen.SetOptionText("amount=-100", error));
    HXEmbossLeadEditFilter emboss;
    ASSERT_TRUE(emboss.SetOptionText("light=east,depth=30", error));
    HXAddNoiseLeadEditFilter noise;
    ASSERT_TRUE(noise.SetOptionText("strength=40,channel=green", error));
    HXSoftenLeadEditFilter soften;
    ASSERT_TRUE(soften.SetOptionText("strength=5", error));
    HXReduceNoiseLeadEditFilter median;
    ASSERT_TRUE(median.SetOptionText("strength=7", error));
    HXNegativeLeadEditFilter negative;

    struct Case {
        HXLeadEditFilter* filter;
        // A plain function pointer is enough because the lambdas below capture nothing; each holds
        // the kernel call its filter should amount to.
        bool (*kernel)(HXPackedBitmap&);
    };
    const Case cases[] = {
        {&sharpen, [](HXPackedBitmap& f) { return HXSharpen(f, -1000); }},
        {&emboss, [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::East, 300); }},
        {&soften, [](HXPackedBitmap& f) { return HXSoften(f, 5); }},
        {&median, [](HXPackedBitmap& f) { return HXReduceNoise(f, 7); }},
        {&negative, [](HXPackedBitmap& f) { return HXNegative(f); }},
    };
    for (uint16_t bits : {uint16_t{24}, uint16_t{8}}) {
        for (const Case& c : cases) {
            auto in = Pattern(bits);
            auto out = MakeFrame(9, 7, bits);
            // Red 9 differs from entry 0 of the table MakeFrame builds, whose red is 0, so a
            // filter that copied the source's table would be noticed.
            const MRPRGBQUAD kept{9, 9, 9, 0};
            if (bits == 8) {
                out->GetColours()[0] = kept;
            }
            MRPFILTERDATA data = FilterData(*in, *out);
            ASSERT_TRUE(c.filter->Filter(&data));
            // The kernels work in place, so the expected frame starts as a fresh copy of the
            // pattern and the filter's source is left alone.
            auto expected = Pattern(bits);
            ASSERT_TRUE(c.kernel(*expected));
            EXPECT_EQ(Pixels(*out), Pixels(*expected)) << c.filter->GetEditFilterInfo().item;
            // The destination's table stays as it was; only indices change.
            if (bits == 8) {
                EXPECT_EQ(out->GetColours()[0].rgbRed, kept.rgbRed);
            }
        }
    }
    // Noise is repeatable: the same frame gives the same result.
    auto in = Pattern(24);
    auto first = MakeFrame(9, 7, 24);
    auto second = MakeFrame(9, 7, 24);
    MRPFILTERDATA data = FilterData(*in, *first);
    ASSERT_TRUE(noise.Filter(&data));
    data = FilterData(*in, *second);
    ASSERT_TRUE(noise.Filter(&data));
    EXPECT_EQ(Pixels(*first), Pixels(*second));
    // Without this check a filter that merely copied the frame would also pass as repeatable.
    EXPECT_NE(Pixels(*first), Pixels(*in));
}

TEST(EffectFilters, DifferentHeadersAreRefused) {
    HXNegativeLeadEditFilter negative;
    auto in = Pattern(24);
    // Six rows against the source's seven: equal width and depth are not enough.
    auto out = MakeFrame(9, 6, 24);
    MRPFILTERDATA data = FilterData(*in, *out);
    EXPECT_FALSE(negative.Filter(&data));
}

TEST(EffectFilters, RecordsNamesAndClones) {
    HXSharpenLeadEditFilter sharpen;
    std::string name;
    sharpen.GetName(name);
    EXPECT_EQ(name, "Sharpen / Blur");
    EXPECT_EQ(sharpen.GetEditFilterInfo().optionsSize, 4u);
    EXPECT_STREQ(sharpen.GetEditFilterInfo().menu, "Effects");
    HXNegativeLeadEditFilter negative;
    EXPECT_EQ(negative.GetEditFilterInfo().optionsSize, 0u);
    std::string error;
    ASSERT_TRUE(sharpen.SetOptionText("amount=35", error));
    // The clone carries the amount of 35 with it, not the default.
    auto clone = sharpen.Clone();
    EXPECT_EQ(static_cast<HXSharpenLeadEditFilter&>(*clone).GetSettings().amount, 35);
    EXPECT_STREQ(clone->GetEditFilterInfo().item, "Sharpen / &Blur");
    HXEmbossLeadEditFilter emboss;
    EXPECT_EQ(emboss.GetSettings().direction, 1);
    EXPECT_EQ(emboss.GetOptionText(), "light=north-west,depth=50");
    // The preferred format is written over the offered one, so both the 16-bit depth and the
    // bit-field compression must be replaced; changing the depth alone would leave a header that
    // contradicts itself.
    MRPIMAGEDATAFORMAT format = ImageFormat(4, 4, 16);
    format.header.biCompression = MRP_BI_BITFIELDS;
    ASSERT_TRUE(emboss.GetPreferredFormat(&format));
    EXPECT_EQ(format.header.biBitCount, 24);
    EXPECT_EQ(format.header.biCompression, MRP_BI_RGB);
}

} // namespace
