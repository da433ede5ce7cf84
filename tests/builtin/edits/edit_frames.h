// Frames for tests of the built-in edit filters.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "mrpplugin.h"

inline std::unique_ptr<HXPackedBitmap> MakeFrame(int32_t width, int32_t height, uint16_t bits,
                                                 uint32_t coloursUsed = 0) {
    std::vector<uint8_t> block(sizeof(MRPBITMAPINFOHEADER) + 256 * sizeof(MRPRGBQUAD), 0);
    MRPBITMAPINFOHEADER header = MakeImageHeader(width, height, bits);
    std::memcpy(block.data(), &header, sizeof(header));
    auto* colours = reinterpret_cast<MRPRGBQUAD*>(block.data() + sizeof(header));
    for (int i = 0; i < 256; ++i) {
        colours[i] = MRPRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i / 2), 0};
    }
    auto frame = std::make_unique<HXPackedBitmap>(
        reinterpret_cast<const MRPBITMAPINFOHEADER*>(block.data()), 256);
    // The frame is laid out for the whole table; a smaller count is set afterwards, as a
    // reader of a file with fewer colours would, which only moves the pixels forward.
    frame->GetHeader()->biClrUsed = coloursUsed;
    std::memset(frame->GetBits(), 0, frame->GetImageSize());
    return frame;
}

inline uint8_t* PixelAt(HXPackedBitmap& frame, int x, int row) {
    return frame.GetBits() + static_cast<std::size_t>(row) * frame.GetRowStride() +
           static_cast<std::size_t>(x) * (frame.BitCount() / 8);
}

inline MRPFILTERDATA FilterData(HXPackedBitmap& source, HXPackedBitmap& destination) {
    return MRPFILTERDATA{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, source.GetHeaderBlock(),
                         destination.GetHeaderBlock()};
}

inline MRPIMAGEDATAFORMAT ImageFormat(int32_t width, int32_t height, uint16_t bits) {
    MRPIMAGEDATAFORMAT format{};
    format.size = sizeof(format);
    format.header = MakeImageHeader(width, height, bits);
    return format;
}
