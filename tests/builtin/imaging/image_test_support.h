// Helpers shared by the still-image tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HXPackedBitmap.h"

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The frame as R G B bytes, rows top to bottom, colour table applied.
std::vector<uint8_t> FrameToRgb(const HXPackedBitmap& frame);

// A frame of the given depth filled from a seeded generator (for 8 bits, random colours too).
std::unique_ptr<HXPackedBitmap> MakeNoiseFrame(int32_t width, int32_t height, uint16_t bits,
                                               uint32_t seed);

// Pixel rows (without padding) and, for 8 bits, all 256 colours are equal.
bool SamePicture(const HXPackedBitmap& a, const HXPackedBitmap& b);

// Rows of a tab-separated file; `columns` receives its header line.
std::vector<std::vector<std::string>> ReadTable(const std::filesystem::path& path,
                                                std::vector<std::string>& columns);

// A fresh folder under the build tree, removed when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
