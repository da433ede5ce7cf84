// The options block of the AVI export filter. The host allocates it with the size from the
// filter's information record and hands it back on every call; only this plug-in reads it.
#pragma once

#include <cstdint>

namespace hxmovie {

enum class AviVideoCodec : uint32_t {
    Uncompressed = 0,
    Lossless = 1, // HuffYUV
    Mjpeg = 2,
    Mpeg4Part2 = 3,
    H264 = 4,
};
constexpr uint32_t kAviVideoCodecCount = 5;

struct AviExportOptions {
    uint32_t size;    // sizeof(AviExportOptions)
    uint32_t codec;   // an AviVideoCodec
    uint32_t quality; // 1 (smallest) to 100 (best), for the lossy codecs
};

constexpr uint32_t kDefaultQuality = 75;

// The encoder's speed against size for H.264, slowest last.
enum class H264Preset : uint32_t {
    Ultrafast,
    Superfast,
    Veryfast,
    Faster,
    Fast,
    Medium,
    Slow,
    Slower,
    Veryslow,
};
constexpr uint32_t kH264PresetCount = 9;

// The options block of the MPEG-4 and Matroska export filters. MPEG-4 always holds H.264;
// Matroska holds the lossless codec or H.264.
struct MovieExportOptions {
    uint32_t size;    // sizeof(MovieExportOptions)
    uint32_t codec;   // an AviVideoCodec: Lossless or H264
    uint32_t quality; // 1 (smallest) to 100 (best), for H.264
    uint32_t preset;  // an H264Preset
};

inline bool IsValidOptions(const MovieExportOptions& options) {
    return options.size == sizeof(MovieExportOptions) &&
           (options.codec == static_cast<uint32_t>(AviVideoCodec::Lossless) ||
            options.codec == static_cast<uint32_t>(AviVideoCodec::H264)) &&
           options.quality >= 1 && options.quality <= 100 && options.preset < kH264PresetCount;
}

inline bool IsValidOptions(const AviExportOptions& options) {
    return options.size == sizeof(AviExportOptions) && options.codec < kAviVideoCodecCount &&
           options.quality >= 1 && options.quality <= 100;
}

} // namespace hxmovie
