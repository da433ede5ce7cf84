// Read access to the parts of a packed image: header, colour table and bottom-up rows.
#ifndef HXBMP24_PACKED_IMAGE_H
#define HXBMP24_PACKED_IMAGE_H

#include "mrpmedia.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hxbmp24 {

// Colour-table entries that follow the 40-byte header of a packed image.
constexpr std::size_t ColourTableEntries(const MRPBITMAPINFOHEADER& header) {
    if (header.biClrUsed != 0) {
        return header.biClrUsed;
    }
    return header.biBitCount <= 8 ? std::size_t(1) << header.biBitCount : 0;
}

inline MRPBITMAPINFOHEADER ReadHeader(const void* image) {
    MRPBITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof header);
    return header;
}

} // namespace hxbmp24

#endif
