// Measuring PCM sound for the meters and the waveform, and the levels the player notes for
// the frames it queues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "HXFrameLevels.h"
#include "HXPlayer.h"
#include "HXSoundLevel.h"
#include "HXStreamInfo.h"
#include "player_test_movie.h"

namespace {

template <typename Sample> std::span<const uint8_t> Bytes(const std::vector<Sample>& samples) {
    return {reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(Sample)};
}

TEST(SoundLevel, PeaksPerChannelAndRmsOverEverySample) {
    HXSoundLevel stereo;
    MeasureSound(Bytes(std::vector<int16_t>{16384, -8192, -32768, 0}), MakePcmFormat(8000, 2, 16),
                 stereo);
    EXPECT_FLOAT_EQ(stereo.peak[0], 1.0F);
    EXPECT_FLOAT_EQ(stereo.peak[1], 0.25F);
    EXPECT_EQ(stereo.samples, 4);
    EXPECT_NEAR(stereo.Rms(), std::sqrt((0.25 + 0.0625 + 1.0) / 4), 1e-6);

    HXSoundLevel mono;
    MeasureSound(Bytes(std::vector<uint8_t>{128, 192, 64}), MakePcmFormat(8000, 1, 8), mono);
    EXPECT_FLOAT_EQ(mono.peak[0], 0.5F);
    EXPECT_FLOAT_EQ(mono.peak[1], 0.5F);

    // 24 bits: -4194304 is half of full scale.
    HXSoundLevel deep;
    MeasureSound(std::vector<uint8_t>{0x00, 0x00, 0xC0}, MakePcmFormat(8000, 1, 24), deep);
    EXPECT_FLOAT_EQ(deep.Peak(), 0.5F);

    // Compressed sound is not measured.
    HXSoundLevel none;
    MRPWAVEFORMATEX adpcm = MakePcmFormat(8000, 1, 16);
    adpcm.wFormatTag = 2;
    MeasureSound(Bytes(std::vector<int16_t>{1000}), adpcm, none);
    EXPECT_EQ(none.samples, 0);
    EXPECT_EQ(none.Peak(), 0.0F);
}

TEST(SoundLevel, FrameLevelsKeepOnlyTheFramesQueuedLately) {
    HXFrameLevels levels;
    HXSoundLevel loud;
    loud.peak = {0.5F, 0.75F};
    levels.Record(3, loud);
    HXSoundLevel got;
    ASSERT_TRUE(levels.Get(3, got));
    EXPECT_FLOAT_EQ(got.peak[1], 0.75F);
    EXPECT_FALSE(levels.Get(4, got));
    // A frame far later takes the slot over.
    levels.Record(3 + 512, loud);
    EXPECT_FALSE(levels.Get(3, got));
    EXPECT_TRUE(levels.Get(3 + 512, got));
    levels.Clear();
    EXPECT_FALSE(levels.Get(3 + 512, got));
}

TEST(SoundLevel, ThePlayerNotesTheLevelOfEveryFrameItQueues) {
    // The test movie's sound at frame f is the 8-bit sample f, that is (f - 128) / 128.
    PlayerTestMovie movie;
    RecordingSink sink;
    HXPlayer player(&sink, nullptr);
    ASSERT_TRUE(player.Open(&movie.manager));
    ASSERT_TRUE(player.Play(1, 1));
    ASSERT_TRUE(sink.WaitForFrameFrom(5));
    player.Stop(false, true);
    for (int32_t frame : {0, 3, 5}) {
        HXSoundLevel level;
        ASSERT_TRUE(player.GetSoundLevel(frame, level)) << frame;
        EXPECT_FLOAT_EQ(level.Peak(), static_cast<float>(128 - frame) / 128.0F) << frame;
    }
}

} // namespace
