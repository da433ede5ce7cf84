// Checks on image headers that come from files and plug-ins, before any pixel is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "mrpmedia.h"

struct HXImageLayout {
    uint32_t width = 0;
    uint32_t height = 0;  // rows, whatever the sign of biHeight
    bool topDown = false; // biHeight < 0
    uint32_t bitCount = 0;
    uint32_t rowStride = 0;    // uncompressed rows padded to 4 bytes
    std::size_t imageSize = 0; // rowStride * height
};

// Frames larger than this are refused as damaged rather than allocated.
inline constexpr std::size_t kMaxImageBytes = std::size_t{1} << 31;

// The geometry of a header with a sane width, height, plane count and bit count (1 to 32);
// nullopt otherwise.
std::optional<HXImageLayout> ImageLayoutOf(const MRPBITMAPINFOHEADER& header);

// Colour-table entries an image of this header carries: biClrUsed (0 meaning all) bounded by
// what its bit count can index; none above 8 bits.
uint32_t ImageColourEntries(const MRPBITMAPINFOHEADER& header);

// Whether two headers describe the same geometry (size, row order, depth, compression).
bool SameImageGeometry(const MRPBITMAPINFOHEADER& a, const MRPBITMAPINFOHEADER& b);
