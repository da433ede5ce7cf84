/*
 * Tests the sound device in two ways. The static helpers for position, resampling and silence are
 * checked on plain numbers and bytes. The device itself is opened, filled, started and reset,
 * which needs an audio driver that can run on the test machine. Buffers queued before Start stay
 * in the ring, and afterwards ReclaimDone takes back the ones that were played.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "HXEvent.h"
#include "HXStreamInfo.h"
#include "HXWaveOutDevice.h"

namespace {

// The device takes its format as raw bytes, so this copies the whole structure into a vector.
std::vector<uint8_t> FormatBytes(uint32_t rate, uint16_t channels, uint16_t bits) {
    const MRPWAVEFORMATEX format = MakePcmFormat(rate, channels, bits);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&format);
    return {bytes, bytes + sizeof(format)};
}

TEST(WaveOutDeviceTest, PositionInEveryUnitBecomesMilliseconds) {
    const MRPWAVEFORMATEX format = MakePcmFormat(22050, 2, 16); // 88200 bytes a second
    struct Case {
        HXWaveOutDevice::PositionUnit unit;
        uint64_t value;
        bool ok;
        uint32_t ms;
    };
    using Unit = HXWaveOutDevice::PositionUnit;
    // 66150 sample frames at 22050 a second are 3000 ms, and 44100 bytes at 88200 a second are 500
    // ms. An unknown unit is refused.
    const std::array<Case, 4> cases{{{Unit::Milliseconds, 1234, true, 1234},
                                     {Unit::SampleFrames, 22050 * 3, true, 3000},
                                     {Unit::Bytes, 88200 / 2, true, 500},
                                     {Unit::Other, 5, false, 0}}};
    for (const Case& c : cases) {
        uint32_t ms = 0;
        EXPECT_EQ(HXWaveOutDevice::PositionToMilliseconds(c.unit, c.value, format, ms), c.ok);
        if (c.ok) {
            EXPECT_EQ(ms, c.ms);
        }
    }
}

TEST(WaveOutDeviceTest, RingHoldsThirtyBuffersAndRefusesTheNext) {
    HXWaveOutDevice device(FormatBytes(8000, 1, 8));
    ASSERT_TRUE(device.IsAvailable());
    // 160 bytes of 8-bit mono at 8000 Hz last 20 ms.
    const std::vector<uint8_t> samples(160, 0x90);
    EXPECT_FALSE(device.QueueSamples(samples, true, 1000)); // not open yet
    ASSERT_TRUE(device.OpenDevice());
    // The device has not been started, so nothing drains while the ring fills up.
    for (int i = 0; i < HXWaveOutDevice::kBufferCount; ++i) {
        EXPECT_TRUE(device.QueueSamples(samples, true, 1000)) << i;
    }
    EXPECT_FALSE(device.QueueSamples(samples, true, 1000));
    EXPECT_FALSE(device.QueueSilence(20));
    EXPECT_EQ(device.UsedBuffers(), HXWaveOutDevice::kBufferCount);
    // Frees the ring without closing the device, so queueing works again straight away.
    device.Reset();
    EXPECT_EQ(device.UsedBuffers(), 0);
    EXPECT_TRUE(device.QueueSilence(20));
}

TEST(WaveOutDeviceTest, PlayedBuffersAreReclaimedAndThePositionCountsWhatWasTaken) {
    HXWaveOutDevice device(FormatBytes(8000, 1, 8));
    ASSERT_TRUE(device.OpenDevice());
    // Starts at a wrong value, so that the 0 must come from GetPosition.
    uint32_t position = 99;
    ASSERT_TRUE(device.GetPosition(position));
    EXPECT_EQ(position, 0u);
    // 4 buffers of 20 ms: 80 ms of sound; the dummy driver plays in real time.
    const std::vector<uint8_t> samples(160, 0x90);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(device.QueueSamples(samples, true, 1000));
    }
    ASSERT_TRUE(device.Start());
    // Gives up after about five seconds instead of hanging when nothing is played.
    for (int tries = 0; tries < 500 && device.UsedBuffers() > 0; ++tries) {
        // Nothing sets this event, so the wait simply lasts its full time.
        HXEvent pause;
        pause.Wait(10);
        device.ReclaimDone();
    }
    EXPECT_EQ(device.UsedBuffers(), 0);
    // Taking the last buffer is not yet hearing it; once heard, a starved device stands still
    // at what it took from the ring.
    for (int tries = 0; tries < 500 && device.GetPosition(position) && position < 80; ++tries) {
        HXEvent pause;
        pause.Wait(5);
    }
    EXPECT_EQ(position, 80u);
    HXEvent pause;
    pause.Wait(50);
    ASSERT_TRUE(device.GetPosition(position));
    EXPECT_EQ(position, 80u);
    device.CloseDevice();
    // A closed device has no position to report.
    EXPECT_FALSE(device.GetPosition(position));
}

TEST(WaveOutDeviceTest, FastAndBackwardBuffersTakeEveryThirdSampleFrameOrReverse) {
    const std::vector<uint8_t> in{0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        bool forward;
        uint32_t rate;
        std::vector<uint8_t> out;
    };
    // The rate is in thousandths: 1000 keeps all sample frames and 333 keeps one in three, counted
    // from the end when going backwards.
    const std::array<Case, 4> cases{{{true, 1000, in},
                                     {true, 333, {0, 3}}, // 9 x 333 / 1000 = 2 frames
                                     {false, 1000, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
                                     {false, 333, {8, 5}}}};
    for (const Case& c : cases) {
        EXPECT_EQ(HXWaveOutDevice::Resample(in, 1, c.forward, c.rate), c.out)
            << c.forward << " " << c.rate;
    }
    // Whole sample frames move together.
    const std::vector<uint8_t> stereo{1, 2, 3, 4, 5, 6};
    // The second argument is the size of a sample frame in bytes, so the pairs swap places but
    // keep their inner order.
    EXPECT_EQ(HXWaveOutDevice::Resample(stereo, 2, false, 1000),
              (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
}

TEST(WaveOutDeviceTest, SilenceIsRoundedToWholeSampleFramesOfTheFormatsZero) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint16_t bits;
        uint32_t ms;
        std::size_t bytes;
        uint8_t value;
    };
    // 11025 Hz, 3 channels of 16 bit: 7 ms are 463.05 bytes, rounded up to 78 frames of 6.
    const std::array<Case, 3> cases{
        {{8000, 1, 8, 5, 40, 0x80}, {8000, 2, 16, 5, 160, 0}, {11025, 3, 16, 7, 468, 0}}};
    for (const Case& c : cases) {
        const MRPWAVEFORMATEX format = MakePcmFormat(c.rate, c.channels, c.bits);
        const std::vector<uint8_t> silence = HXWaveOutDevice::Silence(format, c.ms);
        // Must stop the test on a wrong size, because front and back need a vector that is not
        // empty.
        ASSERT_EQ(silence.size(), c.bytes);
        EXPECT_EQ(silence.front(), c.value);
        EXPECT_EQ(silence.back(), c.value);
    }
}

} // namespace
