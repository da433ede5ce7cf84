// Conversion of sound from one wave format into another, in the manner of an audio
// compression manager stream: made once for a pair of formats, then fed buffer after buffer.
// Sound that does not fit into one output buffer is kept and delivered first by the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class HXSoundConverter {
public:
    virtual ~HXSoundConverter() = default;
    // Converts `in` into `out`. Input comes in whole blocks of the source format; should a
    // compressed block be split between calls, its start waits for the rest, while a partial
    // sample frame of linear sound is dropped. `written` receives the bytes of `out` that now
    // hold sound, always whole sample frames. False when the input does not decode.
    virtual bool Convert(std::span<const uint8_t> in, std::span<uint8_t> out,
                         std::size_t& written) = 0;
};

// Both formats are given as their whole format blocks (WAVEFORMATEX and extra bytes). The
// target must be linear: PCM of 8, 16 or 32 bits or 32-bit float. Sources are linear PCM or
// float of any rate and channel count, or any format tag libavcodec decodes (ADPCM, mu-law,
// A-law, GSM, MPEG audio, WAVE_FORMAT_EXTENSIBLE by its sub-format).
bool CanConvertSound(std::span<const uint8_t> from, std::span<const uint8_t> to);
std::unique_ptr<HXSoundConverter> CreateSoundConverter(std::span<const uint8_t> from,
                                                       std::span<const uint8_t> to);
