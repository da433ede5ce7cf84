/*
 * Turns a frame upside down by copying its rows in reverse order into a second bitmap.
 */
#include "HXFlipEditFilter.h"

#include <cstdlib>
#include <cstring>

HXFlipEditFilter::HXFlipEditFilter() : HXPixelOrderEditFilter("Fl&ip", "Flip") {}

HXFlipEditFilter::HXFlipEditFilter(const HXFlipEditFilter& other)
    : HXExclusiveObject(), HXPixelOrderEditFilter(other) {}

void HXFlipEditFilter::MovePixels(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    const uint32_t stride = source.GetRowStride();
    const auto height = static_cast<uint32_t>(std::abs(source.Height()));
    const uint8_t* in = source.GetBits();
    uint8_t* out = destination.GetBits();
    for (uint32_t r = 0; r < height; ++r) {
        // Of 4 rows, row 0 lands in row 3. The bitmaps must not overlap, and the destination needs
        // the source's stride and height.
        std::memcpy(out + std::size_t{height - 1 - r} * stride, in + std::size_t{r} * stride,
                    stride);
    }
}

std::unique_ptr<HXEditFilter> HXFlipEditFilter::Clone() {
    return std::make_unique<HXFlipEditFilter>(*this);
}
