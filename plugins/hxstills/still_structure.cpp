#include "still_structure.h"

#include <cstring>

namespace hxstills {

namespace {

uint32_t BigEndian32(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

uint32_t LittleEndian32(const uint8_t* at) {
    return uint32_t{at[3]} << 24 | uint32_t{at[2]} << 16 | uint32_t{at[1]} << 8 | at[0];
}

// Every chunk lies wholly in the file and the chunks end with IEND.
bool PngComplete(std::span<const uint8_t> bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint64_t length = BigEndian32(bytes.data() + at);
        const bool end = std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0;
        if (length > bytes.size() - at - 12) {
            return false;
        }
        at += 12 + static_cast<std::size_t>(length);
        if (end) {
            return true;
        }
    }
    return false;
}

// The last scan is followed by the end-of-image marker. A marker cannot occur inside
// entropy-coded data (0xFF is stuffed there), so the last start-of-scan marker is the last
// scan's, and an embedded thumbnail's end marker comes before it.
bool JpegComplete(std::span<const uint8_t> bytes) {
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            lastScan = i;
        }
    }
    if (lastScan == 0) {
        return false;
    }
    for (std::size_t i = bytes.size() - 1; i > lastScan; --i) {
        if (bytes[i - 1] == 0xFF && bytes[i] == 0xD9) {
            return true;
        }
    }
    return false;
}

// The RIFF size covers no more than the file.
bool WebPComplete(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && uint64_t{LittleEndian32(bytes.data() + 4)} + 8 <= bytes.size();
}

} // namespace

bool CheckStillComplete(StillFormat format, std::span<const uint8_t> bytes, std::string& error) {
    bool complete = true;
    switch (format) {
    case StillFormat::Png:
        complete = PngComplete(bytes);
        break;
    case StillFormat::Jpeg:
        complete = JpegComplete(bytes);
        break;
    case StillFormat::WebP:
        complete = WebPComplete(bytes);
        break;
    case StillFormat::Tiff:
        // Strips and tiles are placed by offsets the decoder checks against the file's end.
        break;
    }
    if (!complete) {
        error = "the file ends before its picture does (it is cut short or damaged)";
    }
    return complete;
}

} // namespace hxstills
