// The frame grid that cuts a movie's sound into frames, and the rates that microseconds stand
// for.
#include <gtest/gtest.h>

#include <cstdint>

#include "mrpframetime.h"

namespace {

TEST(FrameTime, DurationsStandForTheUsualRates) {
    struct Case {
        uint32_t microseconds;
        uint32_t num;
        uint32_t den;
    };
    const Case cases[] = {{41708, 24000, 1001},
                          {41667, 24, 1},
                          {41666, 24, 1},
                          {40000, 25, 1},
                          {33367, 30000, 1001},
                          {33366, 30000, 1001},
                          {33333, 30, 1},
                          {33334, 30, 1},
                          {20000, 50, 1},
                          {16683, 60000, 1001},
                          {16667, 60, 1},
                          {16666, 60, 1},
                          {8333, 120, 1},
                          {20833, 48, 1},
                          {10000, 100, 1},
                          {66666, 15, 1},
                          {66667, 15, 1},
                          {83333, 12, 1},
                          {80000, 1000000, 80000},
                          {142857, 1000000, 142857},
                          {33335, 1000000, 33335},
                          {1, 1000000, 1},
                          {0, 0, 1}};
    for (const Case& c : cases) {
        const MRPFRAMERATE rate = MRPFrameRateOfDuration(c.microseconds);
        EXPECT_EQ(rate.num, c.num) << c.microseconds;
        EXPECT_EQ(rate.den, c.den) << c.microseconds;
    }
}

TEST(FrameTime, AnHourAt2997KeepsItsSoundToTheSample) {
    // One hour of 48 kHz sound under 30000/1001 frames a second. 33367 whole microseconds
    // would give 1601 sample frames a frame and lose more than a second over the hour.
    const MRPFRAMERATE rate = MRPFrameRateOfDuration(33367);
    const int64_t total = int64_t{3600} * 48000;
    const int64_t frames = MRPSoundFrameCount(total, 48000, rate);
    EXPECT_EQ(frames, 107893); // 107892.1 frames: the last one holds what is left
    EXPECT_EQ(MRPSoundFrameCapacity(48000, rate), 1602u);
    int64_t held = 0;
    int64_t previous = 0;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int64_t end = std::min(MRPSoundFrameStart(frame + 1, 48000, rate), total);
        const int64_t length = end - previous;
        ASSERT_GE(length, frame + 1 < frames ? 1601 : 1) << frame;
        ASSERT_LE(length, 1602) << frame;
        held += length;
        previous = end;
    }
    EXPECT_EQ(held, total);
    EXPECT_LT(MRPSoundFrameStart(frames - 1, 48000, rate), total);
    EXPECT_GE(MRPSoundFrameStart(frames, 48000, rate), total);
}

TEST(FrameTime, FarFramesDoNotOverflow) {
    // The last frame a movie can have, at the highest sample rate and a rate of 1000000 / d.
    const MRPFRAMERATE rate = MRPFrameRateOfDuration(99999999);
    const int64_t start = MRPSoundFrameStart(INT32_MAX, 768000, rate);
    EXPECT_EQ(start, int64_t{INT32_MAX} * 768000 / 1000000 * 99999999 +
                         int64_t{INT32_MAX} * 768000 % 1000000 * 99999999 / 1000000);
    EXPECT_EQ(MRPSoundFrameCount(start, 768000, rate), INT32_MAX);
    EXPECT_EQ(MRPSoundFrameStart(5, 44100, MRPFRAMERATE{0, 1}), 0);
    EXPECT_EQ(MRPSoundFrameCount(100, 44100, MRPFRAMERATE{0, 1}), 0);
}

} // namespace
