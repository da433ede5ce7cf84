#include "HXImageFrame.h"

#include <algorithm>
#include <cstring>

#include "HXImageLimits.h"
#include "HXStreamInfo.h"

namespace {

// Frames larger than this are not kept for the next still: one big picture would pin it.
constexpr std::size_t kMostSpareBytes = std::size_t{64} << 20;

// The last true-colour frame given back on this thread, for the next one of its size. Stills
// are loaded again and again (a build from stills loads one for every frame), and a fresh
// frame-sized block each time faults its pages in again, or maps a new heap when the
// thread's own is full.
thread_local std::unique_ptr<HXPackedBitmap> t_spare;

std::unique_ptr<HXPackedBitmap> MakeFrame(int32_t width, int32_t height, uint16_t bitCount,
                                          HXFramePixels pixels) {
    if (!HXImageSizeAllowed(width, height)) {
        return nullptr;
    }
    const MRPBITMAPINFOHEADER header = MakeImageHeader(width, height, bitCount);
    std::unique_ptr<HXPackedBitmap> frame;
    if (t_spare && t_spare->ResetHeader(header)) {
        frame = std::move(t_spare);
    } else {
        frame = std::make_unique<HXPackedBitmap>(&header, 0);
    }
    if (!frame->IsValid() || frame->GetBits() == nullptr) {
        return nullptr;
    }
    const uint32_t stride = frame->GetRowStride();
    if (pixels == HXFramePixels::Zeroed) {
        std::memset(frame->GetBits(), 0, frame->GetImageSize());
    } else if (const uint32_t used = static_cast<uint32_t>(width) * (bitCount / 8u);
               used < stride) {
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

void HXRecycleImageFrame(std::unique_ptr<HXPackedBitmap> frame) {
    if (frame && frame->IsValid() && frame->BitCount() == 24 &&
        frame->GetPixelCapacity() <= kMostSpareBytes) {
        t_spare = std::move(frame);
    }
}

void HXFillGreyRamp(std::span<MRPRGBQUAD, 256> colours) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        colours[i] = MRPRGBQUAD{level, level, level, 0};
    }
}
