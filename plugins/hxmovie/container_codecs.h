// The video codecs each movie export takes, with their names for people and for the command
// line, and the setting each codec's `preset` word holds.
#pragma once

#include <span>
#include <string_view>

#include "export_options.h"
#include "movie_writer.h"

namespace hxmovie {

// What a codec keeps in the options block's `preset` word.
enum class PresetKind { None, Speed, ProRes, DnxHr };

struct CodecDescription {
    AviVideoCodec codec;
    std::string_view name;  // as typed: "h265"
    std::string_view label; // as shown: "H.265 (HEVC)"
    PresetKind presets;
    bool usesQuality;
};

// The codecs `container` takes, its default first; empty for the containers without a choice.
std::span<const CodecDescription> ContainerCodecs(ExportContainer container);
const CodecDescription* FindCodec(ExportContainer container, AviVideoCodec codec);
// The container's name in titles and messages: "WebM".
std::string_view ContainerTitle(ExportContainer container);

// The names of the settings of one kind, in the order of their numbers.
std::span<const std::string_view> PresetNames(PresetKind kind);
// The setting a codec starts from.
uint32_t DefaultPreset(PresetKind kind);

} // namespace hxmovie
