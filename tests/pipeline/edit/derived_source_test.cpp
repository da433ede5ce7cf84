// Frame-rate conversion through the manager, and the format-conversion source.
#include <gtest/gtest.h>

#include "HXFormatConversionVideoSource.h"
#include "HXUserInterface.h"
#include "edit_chain_reader.h"
#include "fake_chain_test.h"

namespace {

using DerivedSources = FakeChainTest;

// Ten frames of 66666 last exactly as long as 20 frames of 33333, yet 21 are expected. Output
// frame f shows input frame f / 2, and the extra frame 20, which would need input frame 10,
// repeats frame 9.
TEST_F(DerivedSources, DropAndDuplicateDoublesTheRate) {
    Open({.frames = 10, .frameDuration = 66666});
    ASSERT_TRUE(manager.ConvertFrameRate(33333, true, "Convert"));
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    EXPECT_EQ(movie->frames, 21);
    EXPECT_EQ(movie->frameDuration, 33333u);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Values(0, 21),
              (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9}));
    // Entry 0 is the opened movie, so the conversion is entry 1.
    const auto* entry = manager.GetScriptEntryAt(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->description, "Convert");
    EXPECT_EQ(entry->mask, kMaskVideo);
}

// The same ten frames are kept and each is shown for half the time, so the movie plays twice as
// fast.
TEST_F(DerivedSources, WithoutDropAndDuplicateOnlyTheDurationChanges) {
    Open({.frames = 10, .frameDuration = 66666});
    ASSERT_TRUE(manager.ConvertFrameRate(33333, false, "Convert"));
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frames, 10);
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frameDuration, 33333u);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 9), 9);
}

TEST_F(DerivedSources, SoundIsCutIntoChunksOfTheNewFrameLength) {
    // 22 050 Hz at 15 frames per second: 1470 sample frames per input frame.
    Open({.frames = 4, .frameDuration = 66666, .sound = true, .samplesPerFrame = 1470});
    ASSERT_TRUE(manager.ConvertFrameRate(33333, true, "Convert"));
    const MRPSTREAMINFO* sound = manager.GetCurrentStreamInfo(1);
    ASSERT_NE(sound, nullptr);
    // Each frame lasts half as long, so its chunk halves: 1470 * 33333 / 66666 = 735.
    EXPECT_EQ(StreamInfoSamplesPerFrame(sound), 735u); // 30 frames a second
}

TEST_F(DerivedSources, ZeroDurationIsRefused) {
    const int opened = Open({.frames = 10});
    EXPECT_FALSE(manager.ConvertFrameRate(0, true, "Convert"));
    // A refused conversion must leave the opened movie as the current source.
    EXPECT_EQ(manager.GetCurrentIndex(), opened);
}

TEST_F(DerivedSources, FormatConversionSourceConvertsOneStream) {
    const int opened = Open({.frames = 6, .bitCount = 8, .sound = true});
    HXStreamInfoPtr target = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    // Built directly with an id of its own and not added to the manager, through which it reads
    // its input. It covers three of the six input frames and only the video stream.
    HXFormatConversionVideoSource converted(&manager, 40, opened, 0, target.get(), 0, 3);
    ASSERT_TRUE(converted.CanConvert());
    EXPECT_EQ(converted.GetMovieInfo()->frames, 3);
    EXPECT_EQ(converted.GetMovieInfo()->streams, 1);
    ASSERT_TRUE(converted.OpenStream(0, converted.GetStreamInfo(0)));
    // The input has a sound stream, but this source offers only stream 0.
    EXPECT_FALSE(converted.OpenStream(1, nullptr));
    HXWantedStreams wanted{converted.GetStreamInfo(0), nullptr};
    HXStreamBuffers out{};
    ASSERT_TRUE(converted.ReadFrame(wanted, out, 2, -1, false));
    auto* frame = static_cast<HXPackedBitmap*>(out[0]);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->BitCount(), 24);
    // The fake's grey ramp turns index 2 into (2, 2, 2).
    EXPECT_EQ(frame->GetBits()[0], 2);
    // Bytes 0 and 2 are the first and last channel of the first 24-bit pixel; equal values mean
    // grey.
    EXPECT_EQ(frame->GetBits()[2], 2);
    // A frame the input does not have fails instead of repeating the last one.
    EXPECT_FALSE(converted.ReadFrame(wanted, out, 7, -1, false));
    EXPECT_TRUE(converted.CloseStream(0, nullptr));
    // Closing the converted stream must also close the input stream it opened.
    EXPECT_EQ(fake->GetOpenCount(0), 0);
    // The stream is already closed, so a second close is refused.
    EXPECT_FALSE(converted.CloseStream(0, nullptr));
}

} // namespace
