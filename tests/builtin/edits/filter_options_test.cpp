// Named options of the built-in filters.
#include <gtest/gtest.h>

#include "HXEffectFilters.h"
#include "HXFilterOptions.h"
#include "HXResizeEditFilter.h"
#include "HXTransparentFilter.h"
#include "HXVolumeSoundFilter.h"

namespace {

TEST(FilterOptions, GoodTextsRoundTrip) {
    std::string error;
    HXOverlayEditFilter overlay;
    // The text read back lists every option in a fixed order, including the mode and index that
    // were not given here.
    ASSERT_TRUE(overlay.SetOptionText("file=logo.bmp,colour=0x000000,tolerance=10", error))
        << error;
    EXPECT_EQ(overlay.GetOptionText(),
              "file=logo.bmp,mode=colour,colour=0x000000,tolerance=10,index=0");
    ASSERT_TRUE(overlay.SetOptionText("colour=0xFF8000", error));
    // The text is written red first, but the stored value has red lowest: FF, 80, 00 becomes
    // 0x0080FF. Reading the text back must reverse this swap.
    EXPECT_EQ(overlay.GetSettings().colour, 0x0080FFu); // red in the low byte
    EXPECT_EQ(overlay.GetOptionText().find("colour=0xFF8000") != std::string::npos, true);
    HXSharpenLeadEditFilter sharpen;
    // Blanks around the key and the value are ignored, and the text read back no longer has them.
    ASSERT_TRUE(sharpen.SetOptionText(" amount = -50 ", error));
    EXPECT_EQ(sharpen.GetOptionText(), "amount=-50");
    HXVolumeSoundFilter volume;
    ASSERT_TRUE(volume.SetOptionText("level=10000", error));
    EXPECT_EQ(volume.GetLevel(), 10000);
    ASSERT_TRUE(volume.SetOptionText("", error));
    EXPECT_EQ(volume.GetLevel(), 10000);
}

TEST(FilterOptions, BadTextsNameTheOptionAndChangeNothing) {
    struct Case {
        std::string text;
        std::string mentions;
    };
    const Case cases[] = {
        {"amount=101", "'amount'"}, {"amount=abc", "'amount'"}, {"amount=1,amount=2", "twice"},
        {"volume=3", "'volume'"},   {"amount", "key=value"},    {"amount=5,", "missing"},
        {"=5", "no name"},
    };
    for (const Case& c : cases) {
        // A new filter for each case means an amount of 0 afterwards shows that nothing was
        // applied, even for "amount=1,amount=2", whose first half is valid.
        HXSharpenLeadEditFilter sharpen;
        std::string error;
        EXPECT_FALSE(sharpen.SetOptionText(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(sharpen.GetSettings().amount, 0);
    }
    std::string error;
    HXOverlayEditFilter overlay;
    // The tolerance is valid and comes first, yet it must stay 0 because the colour after it
    // fails. Settings may therefore change only once the whole text has been parsed.
    EXPECT_FALSE(overlay.SetOptionText("tolerance=5,colour=red", error));
    EXPECT_NE(error.find("'colour'"), std::string::npos);
    EXPECT_EQ(overlay.GetSettings().tolerance, 0);
    EXPECT_FALSE(overlay.SetOptionText("index=256", error));
    EXPECT_FALSE(overlay.SetOptionText("file=", error));
    HXResizeEditFilter resize;
    // Zero is one below the accepted range, and the message has to state that range.
    EXPECT_FALSE(resize.SetOptionText("width=0", error));
    EXPECT_NE(error.find("from 1 to 32767"), std::string::npos);
    HXSoftenLeadEditFilter soften;
    EXPECT_FALSE(soften.SetOptionText("strength=12", error));
    HXAddNoiseLeadEditFilter noise;
    EXPECT_FALSE(noise.SetOptionText("channel=purple", error));
    EXPECT_NE(error.find("all, red, green, blue"), std::string::npos);
    HXVolumeSoundFilter volume;
    // The level's range is lopsided: 10000 is accepted above, but -101 is already too low below.
    EXPECT_FALSE(volume.SetOptionText("level=-101", error));
}

TEST(FilterOptions, Integers) {
    int64_t value = 0;
    // The prefix selects base 16: 1 * 16 + 15 = 31.
    EXPECT_TRUE(HXParseInteger("0x1F", value));
    EXPECT_EQ(value, 31);
    EXPECT_TRUE(HXParseInteger("-12", value));
    EXPECT_EQ(value, -12);
    // Trailing characters make the whole text invalid; the leading 12 is not taken on its own.
    EXPECT_FALSE(HXParseInteger("12x", value));
    EXPECT_FALSE(HXParseInteger("", value));
    // This exceeds what 64 bits hold, and it must be refused instead of wrapped or clamped.
    EXPECT_FALSE(HXParseInteger("99999999999999999999999", value));
}

} // namespace
