/*
 * Loads whole files into memory and cuts BMP and WAVE files into the parts the tests compare. Both
 * parsers start from ReadWholeFile, check signature and sizes before they copy, and return nullopt
 * for input they do not accept. Multi-byte fields go through Read32, so their position need not be
 * aligned.
 */
#include "test_files.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Assembles a little-endian value: 28 00 00 00 in hex gives 40. There is no bounds check, so the
// caller must know that at + 3 is inside the data.
uint32_t Read32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

} // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which both parsers then reject by size.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string CorpusPath(const std::string& relative) {
    return std::string(MIRASTEL_CORPUS_DIR) + "/" + relative;
}

std::string PlatformDataPath(const std::string& name) {
    return std::string(MIRASTEL_PLATFORM_DATA_DIR) + "/" + name;
}

std::optional<BmpFile> ReadBmp(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, whose first field is its
    // own size.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Read32(bytes, 14) != 40) {
        return std::nullopt;
    }
    BmpFile bmp;
    std::memcpy(&bmp.header, bytes.data() + 14, sizeof bmp.header);
    const uint32_t offset = Read32(bytes, 10);
    uint32_t entries = bmp.header.biClrUsed;
    // A zero count at 8 bits or fewer means a full palette, for example 1 << 8 = 256 entries.
    if (entries == 0 && bmp.header.biBitCount <= 8) {
        entries = 1u << bmp.header.biBitCount;
    }
    // The palette must end before the pixels start: 256 entries need 54 + 1024 = 1078 bytes. The
    // sum is done in size_t so that a large count does not wrap at 32 bits.
    if (offset > bytes.size() || 54 + std::size_t{entries} * 4 > offset) {
        return std::nullopt;
    }
    bmp.colours.resize(entries);
    std::memcpy(bmp.colours.data(), bytes.data() + 54, std::size_t{entries} * 4);
    bmp.bits.assign(bytes.begin() + offset, bytes.end());
    return bmp;
}

std::optional<WaveFile> ReadWave(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    WaveFile wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Read32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file has is cut at the end of the file.
        const std::size_t end = std::min<std::size_t>(body + size, bytes.size());
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            wave.format.assign(bytes.begin() + body, bytes.begin() + end);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            wave.data.assign(bytes.begin() + body, bytes.begin() + end);
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    // Also catches a file with no fmt chunk at all; a missing data chunk just leaves data empty.
    if (wave.format.size() < 16) {
        return std::nullopt;
    }
    return wave;
}
