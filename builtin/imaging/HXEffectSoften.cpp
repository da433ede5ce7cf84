#include <cstring>
#include <vector>

#include "HXEffectImage.h"
#include "HXEffectSquare.h"
#include "HXEffects.h"

namespace {

[[gnu::noinline]] void AddRow(const uint8_t* __restrict in, uint16_t* __restrict columns,
                              std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            columns[i + k] = static_cast<uint16_t>(columns[i + k] + in[i + k]);
        }
    }
}

[[gnu::noinline]] void SwapRow(const uint8_t* __restrict entering,
                               const uint8_t* __restrict leaving, uint16_t* __restrict columns,
                               std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            columns[i + k] =
                static_cast<uint16_t>(columns[i + k] + entering[i + k] - leaving[i + k]);
        }
    }
}

[[gnu::noinline]] void AddColumns(const uint16_t* __restrict columns, uint16_t* __restrict totals,
                                  std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            totals[i + k] = static_cast<uint16_t>(totals[i + k] + columns[i + k]);
        }
    }
}

// Rounded division by the area as multiply and shift, exact for every total below 2^15.
[[gnu::noinline]] void Divide(const uint16_t* __restrict totals, uint32_t half, uint32_t factor,
                              uint32_t shift, uint8_t* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            out[i + k] = static_cast<uint8_t>(((totals[i + k] + half) * factor) >> shift);
        }
    }
}

// Mean over the square: column sums over the square's rows are carried from row to row (add
// the row entering, subtract the row leaving), so the cost per pixel grows with the width of
// the square only, in 16-bit lanes that the compiler vectorises.
void Mean(const HXEffectBand& band, int size) {
    const HXEffectImage& image = band.source;
    const HXEffectSquare square = HXEffectSquare::Of(size, image);
    // The row leaving is one below the square, so the ring holds size + 1 rows.
    HXEffectRowRing rows(image, square.left, square.right, size + 1);
    const std::size_t padded = HXEffectBlocks(rows.PaddedBytes());
    const std::size_t bytes = image.RowBytes();
    const std::size_t blocks = HXEffectBlocks(bytes);
    std::vector<uint16_t> columns(padded + kHXEffectSlack, 0);
    std::vector<uint16_t> totals(blocks + kHXEffectSlack);
    std::vector<uint8_t> out(blocks + kHXEffectSlack);

    const uint32_t area = static_cast<uint32_t>(size * size);
    uint32_t shift = 15;
    while ((1u << (shift - 15)) < area) {
        ++shift;
    }
    // With factor = ceil(2^shift / area) the quotient is exact below 2^shift / area >= 2^15,
    // and total x factor stays below 2^32.
    const uint32_t factor = ((1u << shift) + area - 1) / area;

    for (int k = -square.below; k <= square.above; ++k) {
        AddRow(rows.Row(band.first + k), columns.data(), padded);
    }
    for (int y = band.first; y < band.last; ++y) {
        if (y > band.first) {
            const uint8_t* entering = rows.Row(y + square.above);
            SwapRow(entering, rows.Row(y - square.below - 1), columns.data(), padded);
        }
        std::fill(totals.begin(), totals.end(), uint16_t{0});
        for (int k = 0; k < size; ++k) {
            AddColumns(columns.data() + k * 3, totals.data(), blocks);
        }
        Divide(totals.data(), area / 2, factor, shift, out.data(), blocks);
        std::memcpy(band.target.Row(y), out.data(), bytes);
    }
}

} // namespace

bool HXSoften(HXPackedBitmap& frame, int32_t size) {
    if (size < kHXSoftenSizeMin || size > kHXSoftenSizeMax || !HXEffectSupports(frame)) {
        return false;
    }
    HXEffectRunInColour(frame, HXEffectReach::Neighbours,
                        [size](const HXEffectBand& band) { Mean(band, size); });
    return true;
}
