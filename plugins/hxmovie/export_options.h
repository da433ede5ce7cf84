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

inline bool IsValidOptions(const AviExportOptions& options) {
    return options.size == sizeof(AviExportOptions) && options.codec < kAviVideoCodecCount &&
           options.quality >= 1 && options.quality <= 100;
}

} // namespace hxmovie
