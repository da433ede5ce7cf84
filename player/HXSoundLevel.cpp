/*
 * Reduces PCM samples to a level that can be merged with others. MeasureSound scales each sample
 * to a fraction of full scale and adds it to the peaks, the sum of squares and the count. The root
 * is taken only in Rms, so levels can be added in any order first.
 */
#include "HXSoundLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float HXSoundLevel::Rms() const {
    return samples == 0 ? 0.0F
                        : static_cast<float>(std::sqrt(sumSquares / static_cast<double>(samples)));
}

// Sums and counts are added rather than RMS values, so stretches of different length weigh
// correctly.
void HXSoundLevel::Add(const HXSoundLevel& other) {
    peak[0] = std::max(peak[0], other.peak[0]);
    peak[1] = std::max(peak[1], other.peak[1]);
    sumSquares += other.sumSquares;
    samples += other.samples;
}

namespace {

// One sample as a fraction of full scale, -1..1.
double SampleAt(const uint8_t* p, uint32_t bytes) {
    switch (bytes) {
    case 1:
        return (int{p[0]} - 128) / 128.0;
    case 2: {
        int16_t s = 0;
        std::memcpy(&s, p, 2);
        return s / 32768.0;
    }
    case 3: {
        int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
        // Sign extension from 24 bits: 0xFFFFFF is 16777215, less 16777216 gives -1.
        if ((s & 0x800000) != 0) {
            s -= 0x1000000;
        }
        return s / 8388608.0;
    }
    default: {
        int32_t s = 0;
        std::memcpy(&s, p, 4);
        return s / 2147483648.0;
    }
    }
}

} // namespace

void MeasureSound(std::span<const uint8_t> data, const MRPWAVEFORMATEX& format,
                  HXSoundLevel& level) {
    const uint32_t bytes = format.wBitsPerSample / 8u;
    const uint32_t channels = std::max<uint32_t>(format.nChannels, 1);
    if (format.wFormatTag != MRP_WAVE_FORMAT_PCM || bytes < 1 || bytes > 4 ||
        format.wBitsPerSample % 8 != 0) {
        return;
    }
    // A partial sample at the end is dropped.
    const std::size_t count = data.size() / bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = SampleAt(data.data() + i * bytes, bytes);
        const auto magnitude = static_cast<float>(std::min(1.0, std::abs(s)));
        // Channels past the second count as the right one.
        const std::size_t side = channels == 1 ? 2 : (i % channels == 0 ? 0 : 1);
        if (side == 2) {
            level.peak[0] = std::max(level.peak[0], magnitude);
            level.peak[1] = level.peak[0];
        } else {
            level.peak[side] = std::max(level.peak[side], magnitude);
        }
        level.sumSquares += s * s;
    }
    level.samples += static_cast<int64_t>(count);
}
