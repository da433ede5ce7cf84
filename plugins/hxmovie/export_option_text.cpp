/*
 * Translates between key and value text and the numeric fields of the export option blocks. Each
 * setter tries the keys it knows in turn and writes a field only once the value has been accepted;
 * otherwise it fills `error` and returns false. The AVI side works from a fixed list of names
 * here, the movie side from the container's codec table. For movies the codec has to be set before
 * the preset or profile, because the current codec decides which of these keys is known and what
 * names it takes.
 */
#include "export_option_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "container_codecs.h"
#include "same_letters.h"

namespace hxmovie {

namespace {

// Indexed by AviVideoCodec, so the order is that of the enum's first five values. A missing name
// would still compile and leave an empty one at the end.
constexpr std::array<std::string_view, kAviVideoCodecCount> kCodecNames = {
    "uncompressed", "lossless", "mjpeg", "mpeg4", "h264"};

// The key that asks for the list of options instead of setting one.
constexpr std::string_view kOptionsQuestion = "?";

// Written out by hand for the messages; it has to change together with kCodecNames.
constexpr std::string_view kCodecChoices = "uncompressed, lossless, mjpeg, mpeg4 or h264";

// from_chars accepts no leading blank or plus sign and stops at the first character that is no
// digit, so "75x" is caught by the `end` check and an empty value by `result`. "300" parses but is
// out of range. `quality` is written only after all checks.
bool SetQuality(uint32_t& quality, std::string_view value, std::string& error) {
    uint32_t read = 0;
    const auto [end, result] = std::from_chars(value.data(), value.data() + value.size(), read);
    if (result != std::errc{} || end != value.data() + value.size() || read < 1 || read > 100) {
        error = "quality must be a whole number from 1 to 100, not '" + std::string(value) + "'";
        return false;
    }
    quality = read;
    return true;
}

} // namespace

// Hands out the raw pointer of a string_view, so the names in the table must end in a zero. A
// number past the table gives "fast".
const char* H264PresetName(H264Preset preset) {
    const std::span<const std::string_view> names = PresetNames(PresetKind::Speed);
    const auto index = static_cast<std::size_t>(preset);
    return index < names.size() ? names[index].data() : "fast";
}

namespace {

// Joins names for a message: three become "a, b or c", two "a or b", and a single one stands
// alone.
std::string Choices(std::span<const std::string_view> names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " or " : ", ";
        }
        text += names[i];
    }
    return text;
}

std::string CodecChoices(ExportContainer container) {
    std::vector<std::string_view> names;
    for (const CodecDescription& codec : ContainerCodecs(container)) {
        names.push_back(codec.name);
    }
    return Choices(names);
}

// The key that sets the `preset` word for a kind of codec.
std::string_view PresetKey(PresetKind kind) {
    return kind == PresetKind::Speed ? "preset" : "profile";
}

std::string KnownOptions(ExportContainer container) {
    std::string known = "codec (" + CodecChoices(container) + ")";
    const std::span<const CodecDescription> codecs = ContainerCodecs(container);
    if (std::any_of(codecs.begin(), codecs.end(),
                    [](const CodecDescription& codec) { return codec.usesQuality; })) {
        known += ", quality (1 to 100)";
    }
    // All speed codecs share one list of names, so it is given once; profile lists differ by
    // codec, so each is given with its codec's name.
    bool speed = false;
    for (const CodecDescription& codec : codecs) {
        if (codec.presets == PresetKind::Speed && !speed) {
            speed = true;
            known += ", preset (" + Choices(PresetNames(codec.presets)) + ")";
        } else if (codec.presets == PresetKind::ProRes || codec.presets == PresetKind::DnxHr) {
            known += ", profile (" + Choices(PresetNames(codec.presets)) + " for " +
                     std::string(codec.name) + ")";
        }
    }
    return known;
}

} // namespace

bool SetMovieOptionText(MovieExportOptions& options, ExportContainer container,
                        std::string_view key, std::string_view value, std::string& error) {
    const std::string known = KnownOptions(container);
    // The list travels in `error` with a false result, so a caller sees this question answered the
    // same way as a refusal.
    if (key == kOptionsQuestion) {
        error = "options: " + known;
        return false;
    }
    // Null when the container does not list the block's codec. The codec and quality can still be
    // set then, but no preset or profile key is known.
    const CodecDescription* current =
        FindCodec(container, static_cast<AviVideoCodec>(options.codec));
    if (key == "quality") {
        return SetQuality(options.quality, value, error);
    }
    if (key == "codec") {
        for (const CodecDescription& codec : ContainerCodecs(container)) {
            if (SameLetters(value, codec.name)) {
                // A setting of another kind means nothing to this codec: its own default.
                if (current == nullptr || current->presets != codec.presets) {
                    // The same number means different things to different kinds: 3 is Hq for
                    // ProRes but Hqx for DNxHR.
                    options.preset = DefaultPreset(codec.presets);
                }
                options.codec = static_cast<uint32_t>(codec.codec);
                return true;
            }
        }
        error = "codec must be " + CodecChoices(container) + ", not '" + std::string(value) + "'";
        return false;
    }
    // Only the key of the current codec's kind matches; "preset" with a ProRes codec falls through
    // to the unknown option message.
    if (current != nullptr && current->presets != PresetKind::None &&
        key == PresetKey(current->presets)) {
        const std::span<const std::string_view> names = PresetNames(current->presets);
        for (uint32_t i = 0; i < names.size(); ++i) {
            if (SameLetters(value, names[i])) {
                // The position in the list is the number stored, so the names must keep the order
                // of the enum.
                options.preset = i;
                return true;
            }
        }
        error = std::string(key) + " must be " + Choices(names) + " for " +
                std::string(current->name) + ", not '" + std::string(value) + "'";
        return false;
    }
    error = "unknown option '" + std::string(key) + "'; the " +
            std::string(ContainerTitle(container)) + " export with codec " +
            std::string(current != nullptr ? current->name : "?") + " knows " + known;
    return false;
}

std::string MovieOptionText(const MovieExportOptions& options, ExportContainer container) {
    const CodecDescription* codec = FindCodec(container, static_cast<AviVideoCodec>(options.codec));
    if (codec == nullptr || !IsValidOptions(options)) {
        return {};
    }
    // The codec comes first so that the text can be fed back in order: setting a codec may reset
    // the preset, and the preset that follows then puts it right.
    std::string text =
        "codec=" + std::string(codec->name) + ",quality=" + std::to_string(options.quality);
    const std::span<const std::string_view> names = PresetNames(codec->presets);
    // A preset number without a name is left out of the text, not reported.
    if (options.preset < names.size()) {
        text +=
            "," + std::string(PresetKey(codec->presets)) + "=" + std::string(names[options.preset]);
    }
    return text;
}

std::string AviOptionText(const AviExportOptions& options) {
    // Also keeps the index into kCodecNames in range, since a valid block has a codec below 5.
    if (!IsValidOptions(options)) {
        return {};
    }
    return "codec=" + std::string(kCodecNames[options.codec]) +
           ",quality=" + std::to_string(options.quality);
}

bool SetAviOptionText(AviExportOptions& options, std::string_view key, std::string_view value,
                      std::string& error) {
    const std::string known = "codec (" + std::string(kCodecChoices) + "), quality (1 to 100)";
    if (key == kOptionsQuestion) {
        error = "options: " + known;
        return false;
    }
    if (key == "codec") {
        for (uint32_t i = 0; i < kAviVideoCodecCount; ++i) {
            if (SameLetters(value, kCodecNames[i])) {
                // The loop index is the AviVideoCodec value, as kCodecNames follows the enum.
                options.codec = i;
                return true;
            }
        }
        error =
            "codec must be " + std::string(kCodecChoices) + ", not '" + std::string(value) + "'";
        return false;
    }
    if (key == "quality") {
        return SetQuality(options.quality, value, error);
    }
    error = "unknown option '" + std::string(key) + "'; the AVI export knows " + known;
    return false;
}

} // namespace hxmovie
