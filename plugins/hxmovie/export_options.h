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
    // The containers other than AVI only.
    H265 = 5,
    Vp9 = 6,
    Av1 = 7,
    ProRes = 8,
    DnxHr = 9,
};
constexpr uint32_t kAviVideoCodecCount = 5;
constexpr uint32_t kVideoCodecCount = 10;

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

// The profiles of the editing codecs, all 4:2:2: ProRes 422 Proxy, LT, standard and HQ;
// DNxHR LB, SQ and HQ (8 bits) and HQX (10 bits).
enum class ProResProfile : uint32_t { Proxy, Lt, Standard, Hq };
constexpr uint32_t kProResProfileCount = 4;
enum class DnxHrProfile : uint32_t { Lb, Sq, Hq, Hqx };
constexpr uint32_t kDnxHrProfileCount = 4;

// The options block of the MPEG-4, Matroska, WebM and QuickTime export filters. MPEG-4 holds
// H.264 or H.265, Matroska the lossless codec or H.264, WebM VP9 or AV1, QuickTime ProRes or
// DNxHR. For ProRes and DNxHR `preset` holds the profile (a ProResProfile or DnxHrProfile):
// they have no speed setting, and the block keeps its size.
struct MovieExportOptions {
    uint32_t size;    // sizeof(MovieExportOptions)
    uint32_t codec;   // an AviVideoCodec the container takes
    uint32_t quality; // 1 (smallest) to 100 (best), for the lossy delivery codecs
    uint32_t preset;  // an H264Preset, or the editing codec's profile
};

inline bool IsValidOptions(const MovieExportOptions& options) {
    const auto codec = static_cast<AviVideoCodec>(options.codec);
    const uint32_t presets = codec == AviVideoCodec::ProRes  ? kProResProfileCount
                             : codec == AviVideoCodec::DnxHr ? kDnxHrProfileCount
                                                             : kH264PresetCount;
    return options.size == sizeof(MovieExportOptions) && options.codec < kVideoCodecCount &&
           options.codec != static_cast<uint32_t>(AviVideoCodec::Uncompressed) &&
           options.quality >= 1 && options.quality <= 100 && options.preset < presets;
}

inline bool IsValidOptions(const AviExportOptions& options) {
    return options.size == sizeof(AviExportOptions) && options.codec < kAviVideoCodecCount &&
           options.quality >= 1 && options.quality <= 100;
}

} // namespace hxmovie
