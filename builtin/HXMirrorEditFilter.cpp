/*
 * Reverses the pixels within each row while the rows keep their order. MovePixels picks a routine
 * by bytes per pixel: MirrorRow copies one pixel at a time, and MirrorRow24 works in word groups
 * and leaves the remainder to MirrorRow. Both frames are stepped with the source's stride, so they
 * must share one layout.
 */
#include "HXMirrorEditFilter.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads backwards while writing forwards, so the two rows must not overlap.
template <uint32_t Bytes> void MirrorRow(const uint8_t* in, uint8_t* out, uint32_t width) {
    const uint8_t* from = in + std::size_t{width - 1} * Bytes;
    for (uint32_t x = 0; x < width; ++x) {
        std::memcpy(out, from, Bytes);
        out += Bytes;
        from -= Bytes;
    }
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof(v));
}

// 24-bit rows four pixels (three words) at a time: the words of pixels a b c d are put back
// as d c b a without touching bytes one by one.
inline void MirrorGroup24(const uint8_t* group, uint8_t* out) {
    const uint32_t w0 = Load32(group);
    const uint32_t w1 = Load32(group + 4);
    const uint32_t w2 = Load32(group + 8);
    // Little-endian words: the group's bytes are a0 a1 a2 b0, b1 b2 c0 c1, c2 d0 d1 d2. Shifting
    // w2 right drops c2 and leaves d0 d1 d2, and c0 moves from the third byte of w1 to the top.
    Store32(out, (w2 >> 8) | ((w1 << 8) & 0xFF000000u));
    Store32(out + 4, (w1 >> 24) | ((w2 & 0xFFu) << 8) | ((w0 >> 24) << 16) | (w1 << 24));
    Store32(out + 8, ((w1 >> 8) & 0xFFu) | (w0 << 8));
}

void MirrorRow24(const uint8_t* in, uint8_t* out, uint32_t width) {
    uint32_t x = 0;
    const uint8_t* group = in + std::size_t{width} * 3;
    for (; x + 8 <= width; x += 8) {
        group -= 24;
        MirrorGroup24(group + 12, out);
        MirrorGroup24(group, out + 12);
        out += 24;
    }
    for (; x + 4 <= width; x += 4) {
        group -= 12;
        MirrorGroup24(group, out);
        out += 12;
    }
    // The leftover pixels are the first of the input row: a width of 15 takes 8, then 4, and the 3
    // at the start of the row come last.
    MirrorRow<3>(in, out, width - x);
}

} // namespace

HXMirrorEditFilter::HXMirrorEditFilter() : HXPixelOrderEditFilter("&Mirror", "Mirror") {}

HXMirrorEditFilter::HXMirrorEditFilter(const HXMirrorEditFilter& other)
    : HXExclusiveObject(), HXPixelOrderEditFilter(other) {}

void HXMirrorEditFilter::MovePixels(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    const uint32_t stride = source.GetRowStride();
    const auto width = static_cast<uint32_t>(source.Width());
    const auto height = static_cast<uint32_t>(std::abs(source.Height()));
    const uint32_t bytes = source.BitCount() / 8u;
    for (uint32_t r = 0; r < height; ++r) {
        const uint8_t* in = source.GetBits() + std::size_t{r} * stride;
        uint8_t* out = destination.GetBits() + std::size_t{r} * stride;
        switch (bytes) {
        case 1:
            MirrorRow<1>(in, out, width);
            break;
        case 3:
            MirrorRow24(in, out, width);
            break;
        default:
            MirrorRow<4>(in, out, width);
            break;
        }
    }
}

std::unique_ptr<HXEditFilter> HXMirrorEditFilter::Clone() {
    return std::make_unique<HXMirrorEditFilter>(*this);
}
