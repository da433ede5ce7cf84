// A small picture of one frame for the strip under the transport bar: top-down rows of blue,
// green and red bytes without padding.
#pragma once

#include <cstdint>
#include <vector>

class HXPackedBitmap;

struct HXStripPicture {
    int32_t frame = -1;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;

    std::size_t Bytes() const { return bgr.size() + sizeof(HXStripPicture); }
};

// Averages the pixels of an uncompressed 8, 24 or 32-bit frame into width x height boxes;
// false for any other frame or an empty size.
bool ScaleStripPicture(const HXPackedBitmap& frame, int width, int height, HXStripPicture& picture);
