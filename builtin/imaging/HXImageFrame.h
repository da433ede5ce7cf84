// Making the frames the readers fill, and addressing their rows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "HXPackedBitmap.h"

// Readers that store every pixel of every row leave the pixels to themselves (only the row
// padding is zeroed, so written files never carry stale memory); others ask for zeroes.
enum class HXFramePixels { Zeroed, PaddingZeroed };

// An 8-bit frame whose 256-entry table starts with `colours` (the rest black).
std::unique_ptr<HXPackedBitmap> HXMakeIndexedFrame(int32_t width, int32_t height,
                                                   std::span<const MRPRGBQUAD> colours,
                                                   HXFramePixels pixels);
std::unique_ptr<HXPackedBitmap> HXMakeTrueColourFrame(int32_t width, int32_t height,
                                                      HXFramePixels pixels);
// Gives a frame made above back once its user is done with it: the next true-colour frame of
// the same size made on this thread reuses its block (its pixels are left as the maker says).
void HXRecycleImageFrame(std::unique_ptr<HXPackedBitmap> frame);

// Row `row` counted in storage order (0 is the bottom row).
inline uint8_t* HXFrameRow(const HXPackedBitmap& frame, int32_t row) {
    return frame.GetBits() + static_cast<std::size_t>(row) * frame.GetRowStride();
}

// Row `row` counted from the top of the picture.
inline uint8_t* HXFrameRowFromTop(const HXPackedBitmap& frame, int32_t row) {
    return HXFrameRow(frame, frame.Height() - 1 - row);
}

// Entries 0..255 as shades of grey, for greyscale files.
void HXFillGreyRamp(std::span<MRPRGBQUAD, 256> colours);

// Expands an n-bit channel value (n >= 1) to 8 bits by repeating its bits.
inline uint8_t HXExpandChannel(uint32_t value, unsigned bits) {
    if (bits >= 8) {
        return static_cast<uint8_t>(value >> (bits - 8));
    }
    uint32_t result = 0;
    int shift = 8 - static_cast<int>(bits);
    while (shift > -static_cast<int>(bits)) {
        result |= shift >= 0 ? value << shift : value >> -shift;
        shift -= static_cast<int>(bits);
    }
    return static_cast<uint8_t>(result);
}
