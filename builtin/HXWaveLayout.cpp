#include "HXWaveLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kMaxFormatChunk = 1u << 20;

uint32_t Word(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

bool IsId(const uint8_t* bytes, const char* id) {
    return std::memcmp(bytes, id, 4) == 0;
}

// Where the chunk after one of `size` bytes at `position` starts. RIFF pads odd chunks to
// an even length; the pad byte may be missing after the last chunk of a file.
bool NextChunk(uint64_t position, uint32_t size, uint64_t fileSize, uint64_t& next) {
    const uint64_t end = position + 8 + size;
    if (end > fileSize) {
        return false;
    }
    next = end + (size & 1u);
    return true;
}

// Walks chunk headers from `position` until one called `id`; its size and the position of
// its first byte are returned.
bool FindChunk(const HXWaveReadAt& read, uint64_t fileSize, uint64_t& position, const char* id,
               uint32_t& size) {
    std::array<uint8_t, 8> header{};
    while (position + header.size() <= fileSize) {
        if (!read(position, header)) {
            return false;
        }
        size = Word(header.data() + 4);
        if (IsId(header.data(), id)) {
            position += header.size();
            return true;
        }
        if (!NextChunk(position, size, fileSize, position)) {
            return false;
        }
    }
    return false;
}

bool FormatUsable(const MRPWAVEFORMATEX& format, uint32_t chunkSize) {
    if (format.nChannels == 0 || format.nSamplesPerSec == 0 || format.nAvgBytesPerSec == 0 ||
        format.nBlockAlign == 0 || format.wBitsPerSample == 0 || format.wBitsPerSample % 8 != 0) {
        return false;
    }
    if (uint32_t{format.nBlockAlign} != uint32_t{format.nChannels} * (format.wBitsPerSample / 8u)) {
        return false;
    }
    // The extra bytes of a non-PCM format must be there.
    return format.wFormatTag == MRP_WAVE_FORMAT_PCM || chunkSize < sizeof(MRPWAVEFORMATEX) ||
           format.cbSize <= chunkSize - sizeof(MRPWAVEFORMATEX);
}

} // namespace

bool ReadWaveLayout(const HXWaveReadAt& read, uint64_t fileSize, HXWaveLayout& layout) {
    layout = HXWaveLayout{};
    uint64_t position = 0;
    std::array<uint8_t, 12> riff{};
    for (;;) {
        if (position + riff.size() > fileSize || !read(position, riff)) {
            return false;
        }
        if (IsId(riff.data(), "RIFF") && IsId(riff.data() + 8, "WAVE")) {
            position += riff.size();
            break;
        }
        // Something else first: step over it as a chunk of its own.
        const uint32_t size = Word(riff.data() + 4);
        if (size < 4 || !NextChunk(position, size, fileSize, position)) {
            return false;
        }
    }

    uint32_t formatSize = 0;
    if (!FindChunk(read, fileSize, position, "fmt ", formatSize)) {
        return false;
    }
    if (formatSize < 16 || formatSize > kMaxFormatChunk || formatSize > fileSize - position) {
        return false;
    }
    layout.format.assign(std::max<std::size_t>(formatSize, sizeof(MRPWAVEFORMATEX)), 0);
    if (!read(position, std::span(layout.format.data(), formatSize))) {
        return false;
    }
    if (!FormatUsable(layout.Format(), formatSize)) {
        return false;
    }
    position += formatSize + (formatSize & 1u);

    uint32_t dataSize = 0;
    if (!FindChunk(read, fileSize, position, "data", dataSize)) {
        return false;
    }
    layout.dataStart = position;
    // A file cut short keeps the samples it still has.
    layout.dataLength = static_cast<uint32_t>(std::min<uint64_t>(dataSize, fileSize - position));
    return true;
}
