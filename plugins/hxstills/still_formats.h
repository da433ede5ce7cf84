// The still-image formats this library reads and writes, in the order the host lists them,
// and how a file's first bytes say which one it holds.
#pragma once

#include <cstdint>
#include <span>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace hxstills {

enum class StillFormat { Png, Jpeg, Tiff, WebP };

struct StillFormatEntry {
    StillFormat format;
    const char* extension; // as the host's records hold it: at most three letters
    const char* name;      // ending with its patterns when the files' extensions are longer
    AVCodecID codec;
    const char* encoder; // FFmpeg's name of the encoder the export uses
    bool lossy;          // takes the quality option, and 24-bit pictures only
};

std::span<const StillFormatEntry> StillFormats();
// The entries whose decoder (import) or encoder (export) this FFmpeg has; an index of the
// host's counts one of these.
std::span<const StillFormatEntry* const> ImportFormats();
std::span<const StillFormatEntry* const> ExportFormats();

// The format of a file from its signature; false when it is none of them.
bool SniffStillFormat(std::span<const uint8_t> head, StillFormat& format);

} // namespace hxstills
