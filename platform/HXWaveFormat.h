// Reading a wave format block (WAVEFORMATEX and its extra bytes) that comes from a file or a
// plug-in, with every field checked before it is used to size or interpret sound.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

inline constexpr uint16_t kWaveFormatPcm = 0x0001;
inline constexpr uint16_t kWaveFormatIeeeFloat = 0x0003;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct HXWaveFormat {
    // The format tag that says how samples are coded; for WAVE_FORMAT_EXTENSIBLE the tag of
    // its sub-format.
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // The bytes after the 18-byte header, for decoders that need them (borrowed).
    std::span<const uint8_t> extra;

    bool IsPcm() const { return tag == kWaveFormatPcm; }
    bool IsFloat() const { return tag == kWaveFormatIeeeFloat; }
    // Integer or float samples that need no decoder.
    bool IsLinear() const { return IsPcm() || IsFloat(); }
};

// A checked format, or nullopt: counts of zero or beyond reason, PCM whose block alignment
// does not match its channels and sample size, extra bytes beyond the block, an extensible
// format without a known sub-format.
std::optional<HXWaveFormat> ParseWaveFormat(std::span<const uint8_t> bytes);
