/*
 * Turns a frame into its negative by replacing each colour byte v with 255 - v. Frames of 24 bits
 * are changed byte by byte in bands, while 8-bit frames keep their colour table and have their
 * indices remapped to the nearest entry. Both paths overwrite the frame, and only after the
 * support check has passed.
 */
#include <algorithm>
#include <array>

#include "HXEffectImage.h"
#include "HXEffectPalette.h"
#include "HXEffects.h"
#include "HXPackedBitmap.h"

namespace {

// Reads target, not source, so it relies on the Row reach, where both are the same memory.
void Invert(const HXEffectBand& band) {
    const std::size_t bytes = band.target.RowBytes();
    for (int y = band.first; y < band.last; ++y) {
        uint8_t* __restrict row = band.target.Row(y);
        std::size_t i = 0;
        for (; i + kHXEffectBlock <= bytes; i += kHXEffectBlock) {
            for (std::size_t j = i; j < i + kHXEffectBlock; ++j) {
                row[j] = static_cast<uint8_t>(255 - row[j]);
            }
        }
        // A row of 7 pixels has 21 bytes: one block of 16, then these 5, so row padding is not
        // touched.
        for (; i < bytes; ++i) {
            row[i] = static_cast<uint8_t>(255 - row[i]);
        }
    }
}

// A pixel's result depends on its index alone, so an 8-bit frame needs one lookup per table
// entry rather than one per pixel.
void InvertIndexed(HXPackedBitmap& frame) {
    const uint32_t count = std::min<uint32_t>(frame.GetColourCount(), 256);
    const std::span<const MRPRGBQUAD> table(frame.GetColours(), count);
    HXEffectPalette palette(table);
    std::array<uint8_t, 256> remap{};
    // All 256 slots are filled because a pixel may hold an index past the table; such an index
    // counts as black and maps to the entry nearest white.
    for (uint32_t i = 0; i < 256; ++i) {
        const MRPRGBQUAD c = i < count ? table[i] : MRPRGBQUAD{0, 0, 0, 0};
        remap[i] = palette.Nearest(static_cast<uint8_t>(255 - c.rgbBlue),
                                   static_cast<uint8_t>(255 - c.rgbGreen),
                                   static_cast<uint8_t>(255 - c.rgbRed));
    }
    const int width = frame.GetHeader()->biWidth;
    const uint32_t stride = frame.GetRowStride();
    const uint32_t rows = stride == 0 ? 0 : frame.GetImageSize() / stride;
    uint8_t* bits = frame.GetBits();
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = bits + std::size_t{stride} * y;
        for (int x = 0; x < width; ++x) {
            row[x] = remap[row[x]];
        }
    }
}

} // namespace

bool HXNegative(HXPackedBitmap& frame) {
    if (!HXEffectSupports(frame)) {
        return false;
    }
    if (frame.BitCount() == 8) {
        InvertIndexed(frame);
    } else {
        HXEffectRunInColour(frame, HXEffectReach::Row, Invert);
    }
    return true;
}
