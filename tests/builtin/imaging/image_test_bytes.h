// Builders of small image files for cases no installed tool writes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

void PutLE16(std::vector<uint8_t>& out, uint32_t value);
void PutLE32(std::vector<uint8_t>& out, uint32_t value);

struct BmpOptions {
    uint32_t headerSize = 40; // 12 for the core header
    uint16_t bits = 8;        // 1, 2, 4 or 8
    uint32_t compression = 0; // 0, or 1 / 2 for run-length 8 / 4
    bool topDown = false;
};

// A palettized bitmap from indices given top row first, run-length encoded when asked.
std::vector<uint8_t> BuildBmp(const BmpOptions& options,
                              const std::vector<std::array<uint8_t, 3>>& rgbColours,
                              const std::vector<uint8_t>& indices, int32_t width, int32_t height);
// The same headers around pixel data given as it is to be stored.
std::vector<uint8_t> BuildBmpWithData(const BmpOptions& options,
                                      const std::vector<std::array<uint8_t, 3>>& rgbColours,
                                      int32_t width, int32_t height,
                                      const std::vector<uint8_t>& data);
// A 16- or 32-bit bit-field bitmap; rows as stored (bottom-up).
std::vector<uint8_t> BuildMaskedBmp(uint32_t headerSize, uint16_t bits,
                                    const std::array<uint32_t, 4>& masks, int32_t width,
                                    int32_t height, const std::vector<uint8_t>& rows);

std::vector<uint8_t> TgaHeader(uint8_t type, uint8_t mapType, uint16_t mapFirst, uint16_t mapLength,
                               uint8_t mapBits, uint16_t width, uint16_t height, uint8_t depth,
                               uint8_t descriptor);

// A 128-byte header; `ega` fills the 16-colour table.
std::vector<uint8_t> PcxHeader(uint8_t encoding, uint8_t bits, uint8_t planes,
                               uint16_t bytesPerLine, uint16_t width, uint16_t height,
                               const std::vector<std::array<uint8_t, 3>>& ega);
