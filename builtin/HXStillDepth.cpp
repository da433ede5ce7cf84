/*
 * Builds a new bitmap with the still's size and the frame's depth. After both inputs are checked,
 * a header and, for 8 bits, the frame's colours describe the result. The pixels then take one of
 * three paths: a block copy at equal depth, a nearest-colour search from 24 to 8 bits, or a table
 * lookup from 8 to 24. The caller owns the result.
 */
#include "HXStillDepth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "HXEffectPalette.h"

namespace {

bool Convertible(const HXPackedBitmap& bitmap) {
    return bitmap.IsValid() && bitmap.GetHeader()->biCompression == MRP_BI_RGB &&
           (bitmap.BitCount() == 8 || bitmap.BitCount() == 24);
}

// An image header followed by room for a full colour table, as the frame constructor wants.
struct HeaderWithColours {
    MRPBITMAPINFOHEADER header;
    MRPRGBQUAD colours[256];
};

} // namespace

std::unique_ptr<HXPackedBitmap> HXConvertStillDepth(const HXPackedBitmap& still,
                                                    const HXPackedBitmap& frame) {
    if (!Convertible(still) || !Convertible(frame)) {
        return nullptr;
    }
    const bool toEight = frame.BitCount() == 8;
    HeaderWithColours layout{};
    // Starting from the still's header keeps its width and the sign of its height, so rows can be
    // carried over in storage order without flipping.
    layout.header = *still.GetHeader();
    layout.header.biBitCount = frame.BitCount();
    layout.header.biSizeImage = 0;
    layout.header.biClrUsed = 0;
    const uint32_t frameColours = toEight ? std::min(frame.GetColourCount(), 256u) : 0;
    if (toEight) {
        // An 8-bit frame without colours gives nothing to match against.
        if (frameColours == 0) {
            return nullptr;
        }
        std::memcpy(layout.colours, frame.GetColours(), frameColours * sizeof(MRPRGBQUAD));
        layout.header.biClrUsed = frameColours;
    }
    auto converted = std::make_unique<HXPackedBitmap>(&layout.header, frameColours);
    if (!converted->IsValid()) {
        return nullptr;
    }
    const int width = still.Width();
    const int rows = std::abs(still.Height());
    // Equal width and depth give equal strides, so the rows move in one copy, padding included.
    if (still.BitCount() == frame.BitCount()) {
        const std::size_t bytes =
            std::size_t{still.GetRowStride()} * static_cast<std::size_t>(rows);
        std::memcpy(converted->GetBits(), still.GetBits(), bytes);
        return converted;
    }
    if (toEight) {
        // The span stops at the colours that were copied into the result, so the search is not
        // offered entries the result lacks.
        HXEffectPalette palette(std::span(frame.GetColours(), frameColours));
        for (int y = 0; y < rows; ++y) {
            const uint8_t* in = still.GetBits() + std::size_t{still.GetRowStride()} * y;
            // Each bitmap needs its own stride because padding differs: 5 pixels take 16 bytes at
            // 24 bits but 8 bytes at 8 bits.
            uint8_t* out = converted->GetBits() + std::size_t{converted->GetRowStride()} * y;
            for (int x = 0; x < width; ++x, in += 3) {
                out[x] = palette.Nearest(in[0], in[1], in[2]);
            }
        }
        return converted;
    }
    const uint32_t stillColours = still.GetColourCount();
    const MRPRGBQUAD* table = still.GetColours();
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = still.GetBits() + std::size_t{still.GetRowStride()} * y;
        uint8_t* out = converted->GetBits() + std::size_t{converted->GetRowStride()} * y;
        for (int x = 0; x < width; ++x, out += 3) {
            // An index past the table is black, as in the conversion to 24 bit.
            const MRPRGBQUAD colour = in[x] < stillColours ? table[in[x]] : MRPRGBQUAD{};
            out[0] = colour.rgbBlue;
            out[1] = colour.rgbGreen;
            out[2] = colour.rgbRed;
        }
    }
    return converted;
}
