/*
 * Turns key and value texts into export options, and preset values back into names. Each setter
 * tries its known keys in turn and writes an option only once the value has been accepted;
 * otherwise it returns false with a message in error and leaves the options alone. Keys must match
 * exactly, while codec and preset names are compared through SameLetters. The name tables are
 * indexed by enumeration value.
 */
#include "export_option_text.h"

#include <array>
#include <charconv>

#include "same_letters.h"

namespace hxmovie {

namespace {

// The index is the stored codec value, so the order must follow AviVideoCodec.
constexpr std::array<std::string_view, kAviVideoCodecCount> kCodecNames = {
    "uncompressed", "lossless", "mjpeg", "mpeg4", "h264"};

// The key that asks for the list of options instead of setting one.
constexpr std::string_view kOptionsQuestion = "?";

// Written out by hand for the messages; a change to the table above has to be repeated here.
constexpr std::string_view kCodecChoices = "uncompressed, lossless, mjpeg, mpeg4 or h264";

constexpr std::array<std::string_view, kH264PresetCount> kPresetNames = {
    "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"};

constexpr std::string_view kPresetChoices =
    "ultrafast, superfast, veryfast, faster, fast, medium, slow, slower or veryslow";

// The whole text must be one number: "85" is stored, while "85%" stops before its end and is
// refused, as are an empty text, "+5", 0 and 101. The number is read into a local first, so a
// refused text leaves the old quality.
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

const char* H264PresetName(H264Preset preset) {
    const auto index = static_cast<std::size_t>(preset);
    // data() can serve as a C string because each view covers a whole literal with its terminator.
    // A value past the table gives "fast".
    return index < kPresetNames.size() ? kPresetNames[index].data() : "fast";
}

bool SetMovieOptionText(MovieExportOptions& options, bool matroska, std::string_view key,
                        std::string_view value, std::string& error) {
    const std::string known =
        matroska ? "codec (lossless or h264), quality (1 to 100)"
                 : "quality (1 to 100), preset (" + std::string(kPresetChoices) + ")";
    // The question also answers false, with the list in error, because no option was set.
    if (key == kOptionsQuestion) {
        error = "options: " + known;
        return false;
    }
    if (key == "quality") {
        return SetQuality(options.quality, value, error);
    }
    if (!matroska && key == "preset") {
        for (uint32_t i = 0; i < kH264PresetCount; ++i) {
            if (SameLetters(value, kPresetNames[i])) {
                options.preset = i;
                return true;
            }
        }
        error =
            "preset must be " + std::string(kPresetChoices) + ", not '" + std::string(value) + "'";
        return false;
    }
    if (matroska && key == "codec") {
        // Only these two of the shared codec names count for Matroska; "mjpeg" is refused here
        // although the AVI export takes it.
        for (const AviVideoCodec codec : {AviVideoCodec::Lossless, AviVideoCodec::H264}) {
            if (SameLetters(value, kCodecNames[static_cast<std::size_t>(codec)])) {
                options.codec = static_cast<uint32_t>(codec);
                return true;
            }
        }
        error = "codec must be lossless or h264, not '" + std::string(value) + "'";
        return false;
    }
    // A key that belongs to the other container ends here too: "preset" for Matroska is reported
    // as unknown, followed by the options that do exist.
    error = "unknown option '" + std::string(key) + "'; the " + (matroska ? "Matroska" : "MPEG-4") +
            " export knows " + known;
    return false;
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
                // The table index is itself the codec value, so no translation is needed.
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
