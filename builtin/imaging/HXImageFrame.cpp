/*
 * Makes the bitmaps that the decoders fill. Both public makers go through one helper that checks
 * the size, allocates and clears memory; the indexed one then fills the colour table. Null comes
 * back when the size is refused or the bitmap is unusable, so callers must test before touching
 * rows.
 */
#include "HXImageFrame.h"

#include <algorithm>
#include <cstring>

#include "HXImageLimits.h"
#include "HXStreamInfo.h"

namespace {

std::unique_ptr<HXPackedBitmap> MakeFrame(int32_t width, int32_t height, uint16_t bitCount,
                                          HXFramePixels pixels) {
    // Comes first so that a refused size never reaches the allocation; it also keeps the byte
    // count of a row within 32 bits.
    if (!HXImageSizeAllowed(width, height)) {
        return nullptr;
    }
    const MRPBITMAPINFOHEADER header = MakeImageHeader(width, height, bitCount);
    auto frame = std::make_unique<HXPackedBitmap>(&header, 0);
    if (!frame->IsValid() || frame->GetBits() == nullptr) {
        return nullptr;
    }
    const uint32_t stride = frame->GetRowStride();
    if (pixels == HXFramePixels::Zeroed) {
        std::memset(frame->GetBits(), 0, frame->GetImageSize());
    } else if (const uint32_t used = static_cast<uint32_t>(width) * (bitCount / 8u);
               used < stride) {
        // Clears just the tail of each row: five 24-bit pixels use 15 bytes, so a 16-byte stride
        // leaves one.
        for (int32_t row = 0; row < height; ++row) {
            std::memset(HXFrameRow(*frame, row) + used, 0, stride - used);
        }
    }
    return frame;
}

} // namespace

std::unique_ptr<HXPackedBitmap> HXMakeIndexedFrame(int32_t width, int32_t height,
                                                   std::span<const MRPRGBQUAD> colours,
                                                   HXFramePixels pixels) {
    auto frame = MakeFrame(width, height, 8, pixels);
    if (frame != nullptr) {
        MRPRGBQUAD* table = frame->GetColours();
        // Clearing first makes the unlisted entries black; colours past 256 are ignored.
        std::memset(table, 0, 256 * sizeof(MRPRGBQUAD));
        std::copy_n(colours.begin(), std::min<std::size_t>(colours.size(), 256), table);
    }
    return frame;
}

std::unique_ptr<HXPackedBitmap> HXMakeTrueColourFrame(int32_t width, int32_t height,
                                                      HXFramePixels pixels) {
    return MakeFrame(width, height, 24, pixels);
}

void HXFillGreyRamp(std::span<MRPRGBQUAD, 256> colours) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        colours[i] = MRPRGBQUAD{level, level, level, 0};
    }
}
