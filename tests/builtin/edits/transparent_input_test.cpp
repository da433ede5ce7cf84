// The frame format the overlay and underlay filters hand to their options dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HXFilterDialogs.h"
#include "HXStreamInfo.h"
#include "HXTransparentFilter.h"

namespace {

// Records what the dialog was given, then answers as told, optionally writing a pointer of
// its own into the block as a careless dialog might.
class RecordingDialogs : public HXFilterDialogs {
public:
    // The block is cast unchecked, so this recorder serves only filters whose settings are
    // HXTransparentSettings. The format is copied by value, which lets a test inspect it after the
    // call without relying on how long the filter's pointer stays good.
    bool RunFilterOptions(std::string_view dialog, HXWindow, void* settings) override {
        auto& block = *static_cast<HXTransparentSettings*>(settings);
        shown = std::string(dialog);
        seenInput = block.input != nullptr;
        if (seenInput) {
            seenFormat = *block.input;
        }
        // A refusal leaves the block as it came. Acceptance changes the mode to 1 and plants the
        // address of stray, so a test can tell a filter that drops the pointer from one that keeps
        // it.
        if (accept) {
            block.mode = 1;
            block.input = &stray;
        }
        return accept;
    }

    bool accept = true;
    std::string shown;
    bool seenInput = false;
    MRPIMAGEDATAFORMAT seenFormat{};
    MRPIMAGEDATAFORMAT stray{};
};

MRPIMAGEDATAFORMAT VideoFormat(uint16_t bits) {
    MRPIMAGEDATAFORMAT format{};
    format.size = sizeof(format);
    format.streamKind = MRP_FILTER_VIDEO;
    format.header = MakeImageHeader(16, 8, bits);
    if (bits == 8) {
        // Four colours in use make index 3 the last one. Marking that entry shows whether the
        // whole used part of the table was carried along, not just its start.
        format.header.biClrUsed = 4;
        format.colours[3] = MRPRGBQUAD{9, 8, 7, 0};
    }
    return format;
}

class TransparentInput : public ::testing::Test {
protected:
    RecordingDialogs dialogs;
};

TEST_F(TransparentInput, DialogSeesNoFormatUntilOneIsKnown) {
    HXUnderlayEditFilter underlay;
    underlay.SetDialogs(dialogs);
    EXPECT_TRUE(underlay.ModifyOptions(nullptr));
    EXPECT_EQ(dialogs.shown, HXUnderlayEditFilter::kDialog);
    EXPECT_FALSE(dialogs.seenInput);
    EXPECT_FALSE(underlay.GetInputFormat().has_value());
}

// The dialog must see the movie's own depth, not the 8 bits underlay's palette mode asks for.
TEST_F(TransparentInput, PreferredFormatIsRememberedAsItCameIn) {
    HXUnderlayEditFilter underlay;
    underlay.SetDialogs(dialogs);
    HXTransparentSettings settings;
    settings.mode = 0;
    underlay.SetSettings(settings);
    MRPIMAGEDATAFORMAT format = VideoFormat(24);
    // The call rewrites the record in place: it goes in at 24 bits and comes out at 8. The 24 bits
    // the dialog sees below can therefore only come from a copy taken before the rewrite.
    ASSERT_TRUE(underlay.GetPreferredFormat(&format));
    EXPECT_EQ(format.header.biBitCount, 8);

    EXPECT_TRUE(underlay.ModifyOptions(nullptr));
    ASSERT_TRUE(dialogs.seenInput);
    EXPECT_EQ(dialogs.seenFormat.header.biBitCount, 24);
    EXPECT_EQ(dialogs.seenFormat.header.biWidth, 16);
}

TEST_F(TransparentInput, SetterAndOpenStreamGiveTheFormatWithItsPalette) {
    HXOverlayEditFilter overlay;
    overlay.SetDialogs(dialogs);
    const MRPIMAGEDATAFORMAT eight = VideoFormat(8);
    overlay.SetInputFormat(eight);
    EXPECT_TRUE(overlay.ModifyOptions(nullptr));
    EXPECT_EQ(dialogs.shown, HXTransparentFilter::kDialog);
    ASSERT_TRUE(dialogs.seenInput);
    EXPECT_EQ(dialogs.seenFormat.header.biBitCount, 8);
    EXPECT_EQ(dialogs.seenFormat.colours[3].rgbBlue, 9);

    // Opening fails without a still image, but the format it was given is still the latest.
    MRPIMAGEDATAFORMAT wide = VideoFormat(24);
    MRPIMAGEDATAFORMAT output{};
    EXPECT_FALSE(overlay.OpenStream(&wide, &output));
    EXPECT_TRUE(overlay.ModifyOptions(nullptr));
    EXPECT_EQ(dialogs.seenFormat.header.biBitCount, 24);
}

TEST_F(TransparentInput, FormatNeverReachesTheKeptSettings) {
    HXUnderlayEditFilter underlay;
    underlay.SetDialogs(dialogs);
    HXTransparentSettings settings;
    settings.mode = 0;
    settings.path = "still.bmp";
    MRPIMAGEDATAFORMAT outside = VideoFormat(8);
    // A non-null pointer goes in here, so the null read back shows that SetSettings cleared it
    // rather than that it was never set.
    settings.input = &outside;
    underlay.SetSettings(settings);
    EXPECT_EQ(underlay.GetSettings().input, nullptr);

    underlay.SetInputFormat(VideoFormat(24));
    // The refusal comes first, while the mode is still 0. Once an accepted call has moved it to 1,
    // an unchanged mode would prove nothing about refusal.
    dialogs.accept = false;
    EXPECT_FALSE(underlay.ModifyOptions(nullptr));
    EXPECT_EQ(underlay.GetSettings().mode, 0);
    EXPECT_EQ(underlay.GetSettings().input, nullptr);

    dialogs.accept = true;
    EXPECT_TRUE(underlay.ModifyOptions(nullptr));
    EXPECT_EQ(underlay.GetSettings().mode, 1);
    EXPECT_EQ(underlay.GetSettings().path, "still.bmp");
    EXPECT_EQ(underlay.GetSettings().input, nullptr);
}

TEST_F(TransparentInput, RecordTooShortForAHeaderIsNotKept) {
    HXUnderlayEditFilter underlay;
    underlay.SetDialogs(dialogs);
    MRPIMAGEDATAFORMAT shortRecord = VideoFormat(24);
    // Only the stated size is spoiled; the header fields behind it stay valid. A rejection thus
    // depends on the size alone, first too small and then four bytes too large.
    shortRecord.size = 12;
    underlay.SetInputFormat(shortRecord);
    EXPECT_FALSE(underlay.GetInputFormat().has_value());
    shortRecord.size = sizeof(shortRecord) + 4; // claims more than a format holds
    underlay.SetInputFormat(shortRecord);
    EXPECT_FALSE(underlay.GetInputFormat().has_value());
}

} // namespace
