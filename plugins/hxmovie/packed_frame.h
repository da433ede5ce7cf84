// The layout of the host's packed frames: bottom-up rows padded to four bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mrpmedia.h"
#include "mrprowstride.h"

namespace hxmovie {

constexpr uint32_t kPaletteEntries = 256;

inline MRPBITMAPINFOHEADER MakeFrameHeader(int32_t width, int32_t height, uint16_t bitCount) {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(MRPBITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = MRP_BI_RGB;
    header.biSizeImage =
        static_cast<uint32_t>(MRPRowStride(width, bitCount) * static_cast<size_t>(height));
    return header;
}

// Entries of the colour table that follows a header, as the header counts them.
inline uint32_t ColourTableEntries(const MRPBITMAPINFOHEADER& header) {
    if (header.biBitCount > 8) {
        return header.biClrUsed;
    }
    return header.biClrUsed != 0 ? header.biClrUsed : (1u << header.biBitCount);
}

} // namespace hxmovie
