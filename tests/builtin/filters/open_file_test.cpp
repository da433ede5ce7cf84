/*
 * Follows an open from a path to delivered frames with the real filters in place. The registry
 * picks and clones an import filter, the manager takes ownership of it and builds its entries, and
 * frames are then read through OpenStream, ReadFrame and CloseStream. Delivered pixels and samples
 * are compared with the image library and with a raw reference file. The fixture is built anew for
 * each test, so every manager starts out empty.
 */
#include <gtest/gtest.h>

#include "HXUserInterface.h"

#include <cstring>

#include "HXBuiltInFilters.h"
#include "HXImageFile.h"
#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXVideoSourceManager.h"

namespace {

const std::string kCorpus = MIRASTEL_CORPUS_DIR;
constexpr uint32_t kAll = HXFilterRegistry::kAllStreams;

// The road of an open: the registry finds the filter, the manager builds the chain over it.
class OpenThroughRegistryTest : public ::testing::Test {
protected:
    // When the registry finds no filter the condition stops there, and the manager is not called
    // at all.
    bool Open(const std::string& path) {
        auto filter = registry->CreateImportFilter(path, 0, kAll);
        return filter && manager.OpenFile(std::move(filter), "Load: " + path, false);
    }

    // Declaration order matters: the registry is created from dialogs and the manager from ui, so
    // each of these must exist first. Destruction runs the other way, which ends the manager
    // before ui and the registry before dialogs.
    HXFilterDialogs dialogs;
    std::unique_ptr<HXFilterRegistry> registry = CreateFilterRegistry(dialogs);
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
};

TEST_F(OpenThroughRegistryTest, AStillImagePlaysItsOneFrameAtFifteenFramesPerSecond) {
    const std::string path = kCorpus + "/images/im_bmp3-8_64x48_256c.bmp";
    ASSERT_TRUE(Open(path));
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    EXPECT_EQ(movie->frames, 1);
    // The image filter itself reports no frame rate, so this value is supplied on the way through
    // the manager.
    EXPECT_EQ(movie->frameDuration, 66666u);
    const int current = manager.GetCurrentIndex();
    const HXStreamInfoPtr wanted = manager.CopyStreamInfo(current, 0);
    ASSERT_NE(wanted, nullptr);
    ASSERT_TRUE(manager.OpenStream(current, 0, wanted.get()));
    // Each position stands for one stream, and a null marks a stream that is not wanted. The
    // buffer comes back at the same position in out.
    HXWantedStreams streams{wanted.get(), nullptr};
    HXStreamBuffers out{};
    ASSERT_TRUE(manager.ReadFrame(current, streams, out, 0, -1, false));
    auto* frame = dynamic_cast<HXPackedBitmap*>(out[0]);
    ASSERT_NE(frame, nullptr);
    const auto loaded = HXLoadImageFile(path);
    ASSERT_NE(loaded, nullptr);
    // Equal sizes are required first, since the comparison below reads that many bytes from both
    // pictures.
    ASSERT_EQ(frame->GetImageSize(), loaded->GetImageSize());
    EXPECT_EQ(std::memcmp(frame->GetBits(), loaded->GetBits(), loaded->GetImageSize()), 0);
    EXPECT_TRUE(manager.CloseStream(current, 0, wanted.get()));
}

TEST_F(OpenThroughRegistryTest, AWaveDeliversItsSamplesFrameByFrame) {
    const std::string path = kCorpus + "/sound/ff_pcm-s16_mono_22050_bitexact.wav";
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(manager.GetCurrentIndex(), 0); // the wave has its own rate
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    EXPECT_EQ(movie->frames, 8); // 500 ms: seven frames of 1470 samples and half of one
    const MRPSTREAMINFO* info = manager.GetStreamInfo(0, 0);
    ASSERT_TRUE(manager.OpenStream(0, 0, info));
    std::vector<uint8_t> joined;
    for (int32_t f = 0; f < movie->frames; ++f) {
        HXWantedStreams streams{info, nullptr};
        HXStreamBuffers out{};
        ASSERT_TRUE(manager.ReadFrame(0, streams, out, f, -1, false));
        auto* sound = dynamic_cast<HXSoundBuffer*>(out[0]);
        ASSERT_NE(sound, nullptr);
        // At 22050 samples a second a fifteenth is 1470 samples, or 2940 bytes. Seven frames use
        // 10290 of the 11025 samples and leave 735 for the last.
        EXPECT_EQ(sound->GetValidLength(), (f < 7 ? 1470u : 735u) * 2);
        joined.insert(joined.end(), sound->GetData(), sound->GetData() + sound->GetValidLength());
    }
    EXPECT_TRUE(manager.CloseStream(0, 0, info));
    std::FILE* reference =
        std::fopen((kCorpus + "/sound/ff_pcm-s16_mono_22050_bitexact.s16").c_str(), "rb");
    ASSERT_NE(reference, nullptr);
    std::vector<uint8_t> expected(joined.size());
    // The vector has the length of what was delivered, so a reference with fewer bytes fails here.
    ASSERT_EQ(std::fread(expected.data(), 1, expected.size(), reference), expected.size());
    std::fclose(reference);
    EXPECT_EQ(joined, expected);
}

TEST_F(OpenThroughRegistryTest, AFileNoFilterReadsOpensNothing) {
    EXPECT_FALSE(Open(kCorpus + "/README.md"));
    EXPECT_FALSE(Open(kCorpus + "/sound/broken_pcm-u8_mono_8000_no-data-chunk.wav"));
    // Whichever step turns the file down, no half-built entry may stay behind.
    EXPECT_EQ(manager.GetEntryCount(), 0);
}

} // namespace
