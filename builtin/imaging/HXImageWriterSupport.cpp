/*
 * Checks shared by the encoders: whether a frame can be written at all, and its colour table
 * widened to 256 entries so that writers can index it with any byte.
 */
#include "HXImageWriterSupport.h"

#include <algorithm>

#include "HXImageLimits.h"
#include "HXStreamInfo.h"
#include "mrprowstride.h"

bool HXIsWritableFrame(const HXPackedBitmap& frame) {
    const MRPBITMAPINFOHEADER* header = frame.GetHeader();
    if (!frame.IsValid() || header == nullptr || header->biCompression != MRP_BI_RGB ||
        (header->biBitCount != 8 && header->biBitCount != 24)) {
        return false;
    }
    // A negative height marks a top-down frame and is refused here too.
    if (!HXImageSizeAllowed(header->biWidth, header->biHeight)) {
        return false;
    }
    // The product is taken in 64 bits so that it cannot wrap.
    const uint64_t image =
        MRPRowStride(header->biWidth, header->biBitCount) * uint64_t(header->biHeight);
    return frame.GetPixelCapacity() >= image;
}

std::array<MRPRGBQUAD, 256> HXFrameColours(const HXPackedBitmap& frame) {
    std::array<MRPRGBQUAD, 256> colours{};
    if (frame.BitCount() <= 8 && frame.GetColours() != nullptr) {
        const uint32_t entries = std::min<uint32_t>(frame.GetColourCount(), 256);
        std::copy_n(frame.GetColours(), entries, colours.begin());
    }
    return colours;
}
