// Reading the reference files of the tests: whole files, and the parts of BMP and WAVE files
// the conversion tests need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mrpmedia.h"

std::vector<uint8_t> ReadWholeFile(const std::string& path);
std::string CorpusPath(const std::string& relative);
std::string PlatformDataPath(const std::string& name);

struct BmpFile {
    MRPBITMAPINFOHEADER header{};
    std::vector<MRPRGBQUAD> colours;
    std::vector<uint8_t> bits;
};
// A 40-byte-header BMP; nullopt when it is not one.
std::optional<BmpFile> ReadBmp(const std::string& path);

struct WaveFile {
    std::vector<uint8_t> format; // the whole fmt chunk
    std::vector<uint8_t> data;
};
std::optional<WaveFile> ReadWave(const std::string& path);
