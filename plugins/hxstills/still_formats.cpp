/*
 * Keeps the table of still formats, filters it by what the loaded FFmpeg can decode or encode, and
 * recognises a file's format from its first bytes. The import and export lists hold pointers into
 * the one constant table and keep its order. They can differ in length, so an index into one list
 * does not fit the other.
 */
#include "still_formats.h"

#include <array>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace hxstills {

namespace {

constexpr std::array<StillFormatEntry, 4> kFormats{{
    {StillFormat::Png, "png", "PNG Image", AV_CODEC_ID_PNG, "png", false},
    {StillFormat::Jpeg, "jpg", "JPEG Image", AV_CODEC_ID_MJPEG, "mjpeg", true},
    {StillFormat::Tiff, "tif", "TIFF Image (*.tif;*.tiff)", AV_CODEC_ID_TIFF, "tiff", false},
    {StillFormat::WebP, "web", "WebP Image (*.webp)", AV_CODEC_ID_WEBP, "libwebp", true},
}};

// Found once: FFmpeg's codec tables do not change while the library is loaded.
std::vector<const StillFormatEntry*> Available(bool encoders) {
    std::vector<const StillFormatEntry*> found;
    for (const StillFormatEntry& entry : kFormats) {
        // Encoders are looked up by name because a codec can have several: without libwebp, WebP
        // drops out of the export list even if its decoder is present.
        const bool present = encoders ? avcodec_find_encoder_by_name(entry.encoder) != nullptr
                                      : avcodec_find_decoder(entry.codec) != nullptr;
        if (present) {
            found.push_back(&entry);
        }
    }
    return found;
}

bool StartsWith(std::span<const uint8_t> head, std::size_t at, const char* bytes,
                std::size_t count) {
    // The length test comes first so that memcmp stays inside a short head. The count is passed in
    // because the TIFF signatures contain a NUL.
    return head.size() >= at + count && std::memcmp(head.data() + at, bytes, count) == 0;
}

} // namespace

std::span<const StillFormatEntry> StillFormats() {
    return kFormats;
}

std::span<const StillFormatEntry* const> ImportFormats() {
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<const StillFormatEntry*> formats = Available(false);
    return formats;
}

std::span<const StillFormatEntry* const> ExportFormats() {
    static const std::vector<const StillFormatEntry*> formats = Available(true);
    return formats;
}

// WebP needs at least 12 bytes, as its second mark starts at offset 8; the size in bytes 4 to 7 is
// not compared. On false, format is left untouched.
bool SniffStillFormat(std::span<const uint8_t> head, StillFormat& format) {
    if (StartsWith(head, 0, "\x89PNG\r\n\x1a\n", 8)) {
        format = StillFormat::Png;
    } else if (StartsWith(head, 0, "\xff\xd8\xff", 3)) {
        format = StillFormat::Jpeg;
    } else if (StartsWith(head, 0, "II*\0", 4) || StartsWith(head, 0, "MM\0*", 4)) {
        format = StillFormat::Tiff;
    } else if (StartsWith(head, 0, "RIFF", 4) && StartsWith(head, 8, "WEBP", 4)) {
        format = StillFormat::WebP;
    } else {
        return false;
    }
    return true;
}

} // namespace hxstills
