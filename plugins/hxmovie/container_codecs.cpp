/*
 * Holds constant tables of codecs and preset names and answers lookups in them. An export
 * container leads to its list of codec descriptions, and a description's preset kind leads in turn
 * to the setting names and the starting number. The results are views of, or pointers into, tables
 * that last as long as the program, so callers free nothing. A container without a list gives an
 * empty span, which FindCodec turns into null.
 */
#include "container_codecs.h"

#include <array>

namespace hxmovie {

namespace {

constexpr CodecDescription kH264{AviVideoCodec::H264, "h264", "H.264", PresetKind::Speed, true};
constexpr CodecDescription kH265{AviVideoCodec::H265, "h265", "H.265 (HEVC)", PresetKind::Speed,
                                 true};
constexpr CodecDescription kLossless{AviVideoCodec::Lossless, "lossless", "Lossless (FFV1)",
                                     PresetKind::None, false};
constexpr CodecDescription kVp9{AviVideoCodec::Vp9, "vp9", "VP9", PresetKind::Speed, true};
constexpr CodecDescription kAv1{AviVideoCodec::Av1, "av1", "AV1", PresetKind::Speed, true};
constexpr CodecDescription kProRes{AviVideoCodec::ProRes, "prores", "ProRes 422",
                                   PresetKind::ProRes, false};
constexpr CodecDescription kDnxHr{AviVideoCodec::DnxHr, "dnxhr", "DNxHR", PresetKind::DnxHr, false};

// Order matters: the first entry is the container's default, so Matroska starts from lossless
// although it shares the H.264 entry with MPEG-4.
constexpr std::array kMp4Codecs{kH264, kH265};
// Matroska's H.264 keeps the speed its block always had, the x264 default.
constexpr std::array kMatroskaCodecs{kLossless, kH264};
constexpr std::array kWebMCodecs{kVp9, kAv1};
constexpr std::array kMovCodecs{kProRes, kDnxHr};

// A name's position is the number kept in the preset word, so "veryfast" is 2; reordering would
// change what stored settings mean. Too many names fail to compile, but too few leave empty ones
// at the end.
constexpr std::array<std::string_view, kH264PresetCount> kSpeedNames = {
    "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"};
constexpr std::array<std::string_view, kProResProfileCount> kProResNames = {"proxy", "lt",
                                                                            "standard", "hq"};
constexpr std::array<std::string_view, kDnxHrProfileCount> kDnxHrNames = {"lb", "sq", "hq", "hqx"};

} // namespace

std::span<const CodecDescription> ContainerCodecs(ExportContainer container) {
    switch (container) {
    case ExportContainer::Mp4:
        return kMp4Codecs;
    case ExportContainer::Matroska:
        return kMatroskaCodecs;
    case ExportContainer::WebM:
        return kWebMCodecs;
    case ExportContainer::Mov:
        return kMovCodecs;
    default:
        return {};
    }
}

const CodecDescription* FindCodec(ExportContainer container, AviVideoCodec codec) {
    // The loop variable must stay a reference, because its address is returned and a copy would be
    // gone by then. VP9 asked of MPEG-4 matches neither entry and gives null.
    for (const CodecDescription& description : ContainerCodecs(container)) {
        if (description.codec == codec) {
            return &description;
        }
    }
    return nullptr;
}

std::string_view ContainerTitle(ExportContainer container) {
    switch (container) {
    case ExportContainer::Mp4:
        return "MPEG-4";
    case ExportContainer::Matroska:
        return "Matroska";
    case ExportContainer::WebM:
        return "WebM";
    case ExportContainer::Mov:
        return "QuickTime";
    default:
        return "movie";
    }
}

// There is no default case, so a compiler that checks enum switches can point out a newly added
// kind.
std::span<const std::string_view> PresetNames(PresetKind kind) {
    switch (kind) {
    case PresetKind::Speed:
        return kSpeedNames;
    case PresetKind::ProRes:
        return kProResNames;
    case PresetKind::DnxHr:
        return kDnxHrNames;
    case PresetKind::None:
        break;
    }
    return {};
}

uint32_t DefaultPreset(PresetKind kind) {
    switch (kind) {
    case PresetKind::Speed:
        return static_cast<uint32_t>(H264Preset::Fast);
    case PresetKind::ProRes:
        return static_cast<uint32_t>(ProResProfile::Standard);
    case PresetKind::DnxHr:
        return static_cast<uint32_t>(DnxHrProfile::Hq);
    case PresetKind::None:
        break;
    }
    // For a codec without presets the 0 is only a filler, as PresetNames has no names for that
    // kind.
    return 0;
}

} // namespace hxmovie
