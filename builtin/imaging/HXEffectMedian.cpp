#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "HXEffectImage.h"
#include "HXEffectSquare.h"
#include "HXEffects.h"

namespace {

inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Sorts the three rows' bytes column by column into low, middle and high.
[[gnu::noinline]] void SortColumns(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                   const uint8_t* __restrict c, uint8_t* __restrict low,
                                   uint8_t* __restrict middle, uint8_t* __restrict high,
                                   std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            const std::size_t j = i + k;
            const uint8_t lo = std::min(a[j], b[j]);
            const uint8_t hi = std::max(a[j], b[j]);
            low[j] = std::min(lo, c[j]);
            high[j] = std::max(hi, c[j]);
            middle[j] = std::max(lo, std::min(hi, c[j]));
        }
    }
}

[[gnu::noinline]] void MedianOfColumns(const uint8_t* __restrict low,
                                       const uint8_t* __restrict middle,
                                       const uint8_t* __restrict high, uint8_t* __restrict out,
                                       std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            const std::size_t j = i + k;
            const uint8_t maxLow = std::max(std::max(low[j], low[j + 3]), low[j + 6]);
            const uint8_t midMiddle = Median3(middle[j], middle[j + 3], middle[j + 6]);
            const uint8_t minHigh = std::min(std::min(high[j], high[j + 3]), high[j + 6]);
            out[j] = Median3(maxLow, midMiddle, minHigh);
        }
    }
}

// 3 x 3: sort each column of three, then the median of nine is the median of the largest
// minimum, the median of the middles and the smallest maximum: plain min/max over bytes.
void Median3x3(const HXEffectBand& band) {
    const HXEffectImage& image = band.source;
    HXEffectRowRing rows(image, 1, 1, 3);
    const std::size_t padded = HXEffectBlocks(rows.PaddedBytes());
    const std::size_t bytes = image.RowBytes();
    std::vector<uint8_t> low(padded + kHXEffectSlack), middle(padded + kHXEffectSlack),
        high(padded + kHXEffectSlack), out(padded + kHXEffectSlack);
    for (int y = band.first; y < band.last; ++y) {
        SortColumns(rows.Row(y - 1), rows.Row(y), rows.Row(y + 1), low.data(), middle.data(),
                    high.data(), padded);
        MedianOfColumns(low.data(), middle.data(), high.data(), out.data(), HXEffectBlocks(bytes));
        std::memcpy(band.target.Row(y), out.data(), bytes);
    }
}

// One channel's histogram of the square, with its current median and how many values lie
// below it, so that sliding the square one column moves the median only a few steps.
struct RunningMedian {
    std::array<uint16_t, 256> counts{};
    int median = 0;
    int below = 0;

    void Add(uint8_t v) {
        ++counts[v];
        below += v < median ? 1 : 0;
    }
    void Remove(uint8_t v) {
        --counts[v];
        below -= v < median ? 1 : 0;
    }
    // The value of rank `rank` (0-based): the median is m once below <= rank < below + counts[m].
    uint8_t Settle(int rank) {
        while (below > rank) {
            --median;
            below -= counts[static_cast<std::size_t>(median)];
        }
        while (below + counts[static_cast<std::size_t>(median)] <= rank) {
            below += counts[static_cast<std::size_t>(median)];
            ++median;
        }
        return static_cast<uint8_t>(median);
    }
};

// Any size: a histogram per channel slid along the row (Huang), costing 2 x size updates per
// pixel instead of size x size.
void MedianSliding(const HXEffectBand& band, int size) {
    const HXEffectImage& image = band.source;
    const HXEffectSquare square = HXEffectSquare::Of(size, image);
    HXEffectRowRing rows(image, square.left, square.right, size);
    const int rank = (size * size - 1) / 2;
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t step = static_cast<std::size_t>(size) * 3;
    std::vector<const uint8_t*> window(static_cast<std::size_t>(size));
    for (int y = band.first; y < band.last; ++y) {
        for (int k = 0; k < size; ++k) {
            window[static_cast<std::size_t>(k)] = rows.Row(y - square.below + k);
        }
        std::array<RunningMedian, 3> channels{};
        for (const uint8_t* row : window) {
            for (std::size_t i = 0; i < step; ++i) {
                channels[i % 3].Add(row[i]);
            }
        }
        uint8_t* out = band.target.Row(y);
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                out[x * 3 + c] = channels[c].Settle(rank);
            }
            if (x + 1 == width) {
                break;
            }
            for (const uint8_t* row : window) {
                for (std::size_t c = 0; c < 3; ++c) {
                    channels[c].Remove(row[x * 3 + c]);
                    channels[c].Add(row[x * 3 + step + c]);
                }
            }
        }
    }
}

} // namespace

bool HXReduceNoise(HXPackedBitmap& frame, int32_t size) {
    if (size < kHXReduceNoiseSizeMin || size > kHXReduceNoiseSizeMax || !HXEffectSupports(frame)) {
        return false;
    }
    HXEffectRunInColour(frame, HXEffectReach::Neighbours, [size](const HXEffectBand& band) {
        if (size == 3) {
            Median3x3(band);
        } else {
            MedianSliding(band, size);
        }
    });
    return true;
}
