// How loud a stretch of PCM sound is: the peak of each channel (0..1 of full scale) and the
// sum of squares for its RMS. The meters of the transport bar and the waveform of the strip
// both measure sound this way.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mrpmedia.h"

struct HXSoundLevel {
    std::array<float, 2> peak{}; // left and right; a mono sound has both the same
    double sumSquares = 0;       // of every sample of every channel, each 0..1
    int64_t samples = 0;         // counted in sumSquares

    float Peak() const { return peak[0] > peak[1] ? peak[0] : peak[1]; }
    float Rms() const;
    void Add(const HXSoundLevel& other);
};

// Adds the samples of `data` (PCM of 8, 16, 24 or 32 bits as `format` says) to `level`;
// anything else adds nothing.
void MeasureSound(std::span<const uint8_t> data, const MRPWAVEFORMATEX& format,
                  HXSoundLevel& level);
