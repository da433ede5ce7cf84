// The volume filter and overlay and underlay.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "HXImageFile.h"
#include "HXTransparentFilter.h"
#include "HXVolumeSoundFilter.h"
#include "edit_frames.h"

namespace {

// Runs samples through a volume filter at the given level, as mono sound. Sample only decides how
// the data is stored, while bits describes it to the filter, so packed 24-bit sound can be passed
// as single bytes.
template <typename Sample>
std::vector<Sample> Scale(int32_t level, std::vector<Sample> samples, uint16_t bits) {
    HXVolumeSoundFilter volume;
    volume.SetLevel(level);
    MRPWAVEFORMATEX format = MakePcmFormat(22050, 1, bits);
    std::vector<Sample> out(samples.size());
    // The filter counts in bytes, not samples.
    const auto length = static_cast<uint32_t>(samples.size() * sizeof(Sample));
    MRPSOUNDFILTERDATA data{sizeof(data), MRP_FILTER_SOUND, samples.data(), length,
                            &format,      out.data(),       length,         &format};
    EXPECT_TRUE(volume.Filter(&data));
    return out;
}

TEST(VolumeFilter, ScalesClampsAndTruncates) {
    EXPECT_EQ(Scale<int16_t>(0, {20000, -5}, 16), (std::vector<int16_t>{20000, -5}));
    // The level is a change in percent, so 100 doubles. 20000 would become 40000 and is held at
    // 32767, -20000 is held at -32768, and 3 becomes 6.
    EXPECT_EQ(Scale<int16_t>(100, {20000, -20000, 3}, 16),
              (std::vector<int16_t>{32767, -32768, 6}));
    EXPECT_EQ(Scale<int16_t>(-100, {1234, -5}, 16), (std::vector<int16_t>{0, 0}));
    // Half of -3 is -1.5, which is cut towards zero to -1; an arithmetic shift would give -2.
    EXPECT_EQ(Scale<int16_t>(-50, {-3}, 16), (std::vector<int16_t>{-1}));
    // 8-bit samples are unsigned with silence at 128, so scaling applies to the distance from 128:
    // 200 is 72 above, doubled 144, and 272 is held at 255.
    EXPECT_EQ(Scale<uint8_t>(100, {200, 128, 0}, 8), (std::vector<uint8_t>{255, 128, 0}));
    // At -100 every sample lands on 128, not on 0, which would be full negative swing.
    EXPECT_EQ(Scale<uint8_t>(-100, {200, 3}, 8), (std::vector<uint8_t>{128, 128}));
    // The doubled values can exceed 32 bits, so the product needs a wider type before it is
    // clamped: -(2^30) - 5 doubles to -(2^31) - 10 and ends at INT32_MIN.
    EXPECT_EQ(Scale<int32_t>(100, {1 << 29, -(1 << 30) - 5, INT32_MAX}, 32),
              (std::vector<int32_t>{1 << 30, INT32_MIN, INT32_MAX}));
}

TEST(VolumeFilter, TwentyFourBitSamplesAreScaledAsSamples) {
    // 0x100000 (1 048 576) and -2 as packed little-endian 24-bit samples.
    std::vector<uint8_t> in = {0x00, 0x00, 0x10, 0xFE, 0xFF, 0xFF};
    // Half of 0x100000 is 0x080000, and half of -2 is -1, or FF FF FF. Scaling byte by byte would
    // lose the sign and the carries.
    std::vector<uint8_t> out = Scale<uint8_t>(-50, in, 24);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0x00, 0x08, 0xFF, 0xFF, 0xFF}));
    // 900 means ten times the volume: 10 485 760 passes the 24-bit maximum of 8 388 607 and is
    // held at 7F FF FF, while -2 becomes -20, or EC FF FF.
    out = Scale<uint8_t>(900, in, 24);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0xEC, 0xFF, 0xFF}));
}

TEST(VolumeFilter, RefusesMismatchedBlocksAndAsksForSixteenBits) {
    HXVolumeSoundFilter volume;
    MRPWAVEFORMATEX a = MakePcmFormat(22050, 1, 16);
    MRPWAVEFORMATEX b = MakePcmFormat(44100, 1, 16);
    int16_t samples[2] = {1, 2};
    // The lengths agree and only the sample rates differ, which is enough for a refusal.
    MRPSOUNDFILTERDATA data{sizeof(data), MRP_FILTER_SOUND, samples, 4, &a, samples, 4, &b};
    EXPECT_FALSE(volume.Filter(&data));
    data.destinationFormat = &a;
    // The formats now match, so it is the 2 bytes of room for 4 bytes of sound that are refused.
    data.destinationLength = 2;
    EXPECT_FALSE(volume.Filter(&data));
    // Equal lengths of zero count as success with nothing to do.
    data.sourceLength = data.destinationLength = 0;
    EXPECT_TRUE(volume.Filter(&data));

    for (uint16_t bits : {uint16_t{24}, uint16_t{32}, uint16_t{4}}) {
        MRPSOUNDDATAFORMAT format{};
        format.size = 34;
        format.streamKind = MRP_FILTER_SOUND;
        format.format = MakePcmFormat(48000, 2, bits);
        format.format.wFormatTag = 2;
        ASSERT_TRUE(volume.GetPreferredFormat(&format));
        EXPECT_EQ(format.format.wFormatTag, MRP_WAVE_FORMAT_PCM);
        EXPECT_EQ(format.format.wBitsPerSample, 16);
        // The derived fields have to be worked out again along with the depth: 2 channels of 2
        // bytes make 4, and 48000 * 4 = 192000. Values left from the 32-bit format would be twice
        // that.
        EXPECT_EQ(format.format.nBlockAlign, 4);
        EXPECT_EQ(format.format.nAvgBytesPerSec, 192000u);
    }
    MRPSOUNDDATAFORMAT eight{};
    eight.format = MakePcmFormat(11025, 1, 8);
    ASSERT_TRUE(volume.GetPreferredFormat(&eight));
    // 8-bit sound can be scaled directly, so it is not raised to 16 bits.
    EXPECT_EQ(eight.format.wBitsPerSample, 8);
}

TEST(VolumeFilter, Names) {
    HXVolumeSoundFilter volume;
    std::string name;
    // The sign picks the word and the number is shown without it.
    volume.SetLevel(-25);
    volume.GetName(name);
    EXPECT_EQ(name, "Decrease Volume 25%");
    volume.SetLevel(500);
    volume.GetName(name);
    EXPECT_EQ(name, "Increase Volume 500%");
    auto clone = volume.Clone();
    clone->GetName(name);
    EXPECT_EQ(name, "Increase Volume 500%");
}

// Gives each test a temporary directory for its still images. Process id and test name are both
// part of the directory's name, so test processes running side by side do not overwrite each
// other's files.
class LayerFilters : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mirastel-layers-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Save(const HXPackedBitmap& frame, const std::string& name) {
        const std::string path = (dir / name).string();
        // A failed save is recorded but does not stop the test, and the path is returned
        // regardless.
        EXPECT_TRUE(HXSaveImageFile(frame, path, HXImageFileType::Bmp));
        return path;
    }
    // Runs one frame through the filter; the destination's first pixel as blue, green, red.
    std::vector<int> Run(HXTransparentFilter& filter, HXPackedBitmap& frame, bool& ok, int x = 0) {
        MRPIMAGEDATAFORMAT format = ImageFormat(frame.Width(), frame.Height(), frame.BitCount());
        MRPIMAGEDATAFORMAT output{};
        EXPECT_TRUE(filter.GetOutputFormat(&format, &output));
        // The destination starts as zeros, so a refused run returns black; callers tell the two
        // apart by ok.
        auto destination = MakeFrame(frame.Width(), frame.Height(), 24);
        // The still has to be ready before Filter is called, so the order is OpenStream, Filter,
        // CloseStream. The stream is closed even when Filter fails, but not when opening did.
        ok = filter.OpenStream(&format, &output);
        if (ok) {
            MRPFILTERDATA data = FilterData(frame, *destination);
            ok = filter.Filter(&data);
            filter.CloseStream();
        }
        const uint8_t* p = PixelAt(*destination, x, 0);
        return {p[0], p[1], p[2]};
    }

    std::filesystem::path dir;
};

TEST_F(LayerFilters, OverlayToleranceRule) {
    auto still = MakeFrame(3, 1, 24);
    // Pixels as (red, green, blue): (25, 0, 25), (26, 0, 0), (200, 100, 50).
    uint8_t* p = PixelAt(*still, 0, 0);
    // Stored as blue, green, red, so the second pixel's 26 is its red.
    const uint8_t pixels[9] = {25, 0, 25, 0, 0, 26, 50, 100, 200};
    std::memcpy(p, pixels, 9);
    const std::string path = Save(*still, "still.bmp");
    auto frame = MakeFrame(3, 1, 24);
    // Sevens mark the frame, so a result of 7, 7, 7 means the still was transparent there.
    std::memset(frame->GetBits(), 7, frame->GetImageSize());

    HXOverlayEditFilter overlay;
    std::string error;
    ASSERT_TRUE(overlay.SetOptionText("file=" + path + ",tolerance=10", error)) << error;
    bool ok = false;
    // Each channel is judged by itself: 10 percent of 255 is 25.5, so two channels of 25 still
    // pass as the transparent colour, while a single 26 in the next pixel does not.
    EXPECT_EQ(Run(overlay, *frame, ok, 0), (std::vector<int>{7, 7, 7}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(overlay, *frame, ok, 1), (std::vector<int>{0, 0, 26}));
    EXPECT_EQ(Run(overlay, *frame, ok, 2), (std::vector<int>{50, 100, 200}));

    // Tolerance 100: everything is transparent; overlay shows the frame, underlay the still.
    ASSERT_TRUE(overlay.SetOptionText("tolerance=100", error));
    // Only the tolerance was set again; the file from the earlier text is still in force.
    EXPECT_EQ(Run(overlay, *frame, ok, 2), (std::vector<int>{7, 7, 7}));
    HXUnderlayEditFilter underlay;
    // The roles are swapped: in an underlay the frame is the top layer, so it is the frame's
    // pixels that become transparent and let the still through.
    ASSERT_TRUE(underlay.SetOptionText("file=" + path + ",tolerance=100", error));
    EXPECT_EQ(Run(underlay, *frame, ok, 2), (std::vector<int>{50, 100, 200}));

    // Tolerance 0 wants an exact match with black.
    ASSERT_TRUE(overlay.SetOptionText("tolerance=0", error));
    EXPECT_EQ(Run(overlay, *frame, ok, 0), (std::vector<int>{25, 0, 25}));
}

TEST_F(LayerFilters, EightBitTopLayerInColourAndIndexModes) {
    auto still = MakeFrame(2, 1, 24);
    std::memset(still->GetBits(), 9, still->GetImageSize());
    const std::string path = Save(*still, "bottom.bmp");
    // Underlay: the frame is the top layer; it uses 16 colours, so index 20 is transparent.
    auto frame = MakeFrame(2, 1, 8, 16);
    *PixelAt(*frame, 0, 0) = 20;
    *PixelAt(*frame, 1, 0) = 3;
    HXUnderlayEditFilter underlay;
    std::string error;
    // White matches neither pixel, so index 20 is transparent only because it lies beyond the 16
    // colours in use, and index 3 stays visible.
    ASSERT_TRUE(underlay.SetOptionText("file=" + path + ",colour=0xFFFFFF", error)) << error;
    bool ok = false;
    EXPECT_EQ(Run(underlay, *frame, ok, 0), (std::vector<int>{9, 9, 9}));
    EXPECT_TRUE(ok);
    // Entry 3 of the test table is (blue 3, green 252, red 1).
    EXPECT_EQ(Run(underlay, *frame, ok, 1), (std::vector<int>{3, 252, 1}));

    ASSERT_TRUE(underlay.SetOptionText("mode=index,index=3", error));
    EXPECT_EQ(Run(underlay, *frame, ok, 1), (std::vector<int>{9, 9, 9}));
    // An index beyond the colours used has no colour of its own: black.
    EXPECT_EQ(Run(underlay, *frame, ok, 0), (std::vector<int>{0, 0, 0}));
    // Palette-index mode on an overlay needs an 8-bit still image.
    HXOverlayEditFilter overlay;
    // Here the still is the top layer, and it was saved with 24 bits, so it has no indices to
    // compare.
    ASSERT_TRUE(overlay.SetOptionText("file=" + path + ",mode=index", error));
    auto trueColour = MakeFrame(2, 1, 24);
    Run(overlay, *trueColour, ok);
    EXPECT_FALSE(ok);
}

TEST_F(LayerFilters, UnderlayByIndexNeedsEightBitFrames) {
    auto still = MakeFrame(2, 1, 24);
    const std::string path = Save(*still, "under.bmp");
    HXUnderlayEditFilter underlay;
    std::string error;
    ASSERT_TRUE(underlay.SetOptionText("file=" + path + ",mode=index", error));
    MRPIMAGEDATAFORMAT format = ImageFormat(2, 1, 24);
    // In index mode the underlay looks at the frame's own indices, so it asks for 8-bit frames
    // even when offered 24.
    ASSERT_TRUE(underlay.GetPreferredFormat(&format));
    EXPECT_EQ(format.header.biBitCount, 8);
    auto frame = MakeFrame(2, 1, 24);
    // Starts as true, so the refusal must really come from the run.
    bool ok = true;
    Run(underlay, *frame, ok);
    EXPECT_FALSE(ok);
    HXOverlayEditFilter overlay;
    format = ImageFormat(2, 1, 24);
    // An overlay with its default settings has no need of indices in the frame and leaves the
    // 24-bit format as it is.
    ASSERT_TRUE(overlay.GetPreferredFormat(&format));
    EXPECT_EQ(format.header.biBitCount, 24);
}

TEST_F(LayerFilters, StillIsStretchedToTheFrameSize) {
    auto still = MakeFrame(2, 1, 24);
    std::memset(PixelAt(*still, 0, 0), 40, 3);
    std::memset(PixelAt(*still, 1, 0), 80, 3);
    const std::string path = Save(*still, "small.bmp");
    HXOverlayEditFilter overlay;
    std::string error;
    ASSERT_TRUE(overlay.SetOptionText("file=" + path, error));
    // Twice the still's width and height: columns 0 and 1 come from its first pixel, 40, and
    // columns 2 and 3 from its second, 80. Neither is black, so with the default settings both
    // cover the frame.
    auto frame = MakeFrame(4, 2, 24);
    bool ok = false;
    EXPECT_EQ(Run(overlay, *frame, ok, 1), (std::vector<int>{40, 40, 40}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(overlay, *frame, ok, 2), (std::vector<int>{80, 80, 80}));
}

TEST_F(LayerFilters, OpenFailsWithoutAnImageAndClonesStartFromDefaults) {
    HXOverlayEditFilter overlay;
    MRPIMAGEDATAFORMAT format = ImageFormat(2, 1, 24);
    EXPECT_FALSE(overlay.OpenStream(&format, &format));
    std::string error;
    ASSERT_TRUE(overlay.SetOptionText("file=" + (dir / "missing.bmp").string(), error));
    EXPECT_FALSE(overlay.OpenStream(&format, &format));
    auto frame = MakeFrame(2, 1, 24);
    auto destination = MakeFrame(2, 1, 24);
    MRPFILTERDATA data = FilterData(*frame, *destination);
    // Filtering needs a successful OpenStream first; after the failed attempts it refuses instead
    // of working without a still.
    EXPECT_FALSE(overlay.Filter(&data));
    auto clone = overlay.Clone();
    EXPECT_EQ(static_cast<HXTransparentFilter&>(*clone).GetSettings().path, "");
    // The clone's record is not identical to the source's: the two descriptions differ in one
    // capital letter, and both spellings are pinned here.
    EXPECT_STREQ(clone->GetEditFilterInfo().description, "Overlay still Image");
    EXPECT_STREQ(overlay.GetEditFilterInfo().description, "Overlay still image");
    std::string name;
    overlay.GetName(name);
    EXPECT_EQ(name, "Overlay " + (dir / "missing.bmp").string());
}

} // namespace
