// Reading the reference files of the shared corpus.
#ifndef TESTS_HXBMP24_CORPUS_FILES_H
#define TESTS_HXBMP24_CORPUS_FILES_H

#include "packed_frame.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hxbmp24_test {

inline std::filesystem::path CorpusFile(const std::string& relative) {
    return std::filesystem::path(MIRASTEL_CORPUS_DIR) / relative;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A .rgb reference: R G B triples, rows top to bottom.
inline std::vector<Rgb> ReadRgb(const std::filesystem::path& file) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    std::vector<Rgb> pixels(bytes.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    return pixels;
}

} // namespace hxbmp24_test

#endif
