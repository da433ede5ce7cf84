/*
 * Blurs or sharpens a frame with one Gaussian filter split into a horizontal and a vertical pass.
 * The sign of the amount picks the output: negative stores the blur itself, positive adds back the
 * detail that a fixed sigma-1 blur removes. Both passes use integer weights with exact sums, so
 * the scale of each intermediate value is known and the final shifts undo it. The helpers process
 * whole blocks and may run past a row's end, so they write only to padded scratch buffers, and
 * just the row's real bytes reach the target.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "HXEffectImage.h"
#include "HXEffects.h"

namespace {

// Gaussian weights from -radius to radius in fixed point summing to exactly `total`.
std::vector<uint16_t> GaussianWeights(double sigma, int radius, uint32_t total) {
    std::vector<double> real(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const double w = std::exp(-(k * k) / (2 * sigma * sigma));
        real[static_cast<std::size_t>(k + radius)] = w;
        sum += w;
    }
    std::vector<uint16_t> weights(real.size());
    uint32_t rounded = 0;
    // For sigma 1, radius 3 and total 4096 the rounded weights are 18, 221, 991, 1635, 991, 221,
    // 18. They sum to 4095, so the centre ends as 1636.
    for (std::size_t i = 0; i < real.size(); ++i) {
        weights[i] = static_cast<uint16_t>(std::lround(real[i] / sum * total));
        rounded += weights[i];
    }
    // Rounding leaves the sum a little off; the centre absorbs it so a flat area stays flat.
    weights[static_cast<std::size_t>(radius)] =
        static_cast<uint16_t>(weights[static_cast<std::size_t>(radius)] + total - rounded);
    return weights;
}

// The horizontal pass works in 16 bits: weights summing to 256 times bytes give the value
// with 8 fraction bits. The vertical pass weights those by 4096ths into 32 bits.
constexpr uint32_t kRowWeights = 256;
constexpr uint32_t kColumnWeights = 4096;

[[gnu::noinline]] void AddRowTap(const uint8_t* __restrict in, uint16_t weight,
                                 uint16_t* __restrict sums, std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            // The largest sum is 255 * 256 = 65280, which just fits 16 bits; a larger row total
            // would wrap.
            sums[i + k] = static_cast<uint16_t>(sums[i + k] + weight * in[i + k]);
        }
    }
}

[[gnu::noinline]] void AddColumnTap(const uint16_t* __restrict in, uint16_t weight,
                                    uint32_t* __restrict sums, std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            // At most 65280 * 4096, about 2^28, so the rounding term added later cannot overflow
            // either.
            sums[i + k] += uint32_t{weight} * in[i + k];
        }
    }
}

[[gnu::noinline]] void StoreBlurred(const uint32_t* __restrict sums, uint8_t* __restrict out,
                                    std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            // 8 fraction bits from the rows and 12 from the columns make 20; adding 2^19 rounds to
            // nearest.
            out[i + k] = static_cast<uint8_t>((sums[i + k] + (1u << 19)) >> 20);
        }
    }
}

// p + k (p - blurred), k in 12-bit fixed point, the blurred value with 8 fraction bits.
[[gnu::noinline]] void StoreSharpened(const uint32_t* __restrict sums, int gain,
                                      uint8_t* __restrict row, std::size_t count) {
    for (std::size_t i = 0; i < count; i += kHXEffectBlock) {
        for (std::size_t k = 0; k < kHXEffectBlock; ++k) {
            const int p = row[i + k];
            const int blurred = static_cast<int>((sums[i + k] + (1u << 11)) >> 12);
            // With p = 100, a blurred value of 90 (23040) and gain 8192, 2560 * 8192 >> 20 adds
            // 20, giving 120. At that top gain the product stays below 2^31.
            const int v = p + (((p * 256 - blurred) * gain + (1 << 19)) >> 20);
            row[i + k] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}

enum class Output { Blurred, Sharpened };

// Separable Gaussian over a frame in place. Rows are filtered horizontally into a ring of
// 16-bit rows, then each output row is the weighted sum of the ring's rows.
void GaussianPass(const HXEffectBand& band, double sigma, int radius, Output output, int gain) {
    const HXEffectImage& image = band.source;
    const std::vector<uint16_t> rowWeights = GaussianWeights(sigma, radius, kRowWeights);
    const std::vector<uint16_t> columnWeights = GaussianWeights(sigma, radius, kColumnWeights);
    const int slots = 2 * radius + 1;
    const std::size_t bytes = image.RowBytes();
    const std::size_t blocks = HXEffectBlocks(bytes);
    const std::size_t room = blocks + kHXEffectSlack;
    // One padded row is enough, because each is filtered into the 16-bit ring as soon as it is
    // fetched.
    HXEffectRowRing source(image, radius, radius, 1);
    std::vector<uint16_t> ring(room * static_cast<std::size_t>(slots));
    std::vector<int> loaded(static_cast<std::size_t>(slots), -1);
    std::vector<uint32_t> sums(room);
    std::vector<uint8_t> out(room);

    const auto filtered = [&](int y) -> const uint16_t* {
        // Clamping repeats the border rows, so at the top several taps share row 0.
        const int row = HXEffectClamp(y, 0, image.height - 1);
        // Any 2 * radius + 1 consecutive rows fall in different slots, so a new row replaces only
        // one that has left the window. With radius 3, row 14 takes slot 0 from row 7.
        const std::size_t slot = static_cast<std::size_t>(row % slots);
        uint16_t* target = ring.data() + slot * room;
        if (loaded[slot] != row) {
            loaded[slot] = row;
            const uint8_t* padded = source.Row(row);
            std::fill(target, target + room, uint16_t{0});
            for (int k = 0; k < slots; ++k) {
                // A step of 3 bytes moves one pixel, so each tap adds the same channel.
                AddRowTap(padded + k * 3, rowWeights[static_cast<std::size_t>(k)], target, blocks);
            }
        }
        return target;
    };

    std::vector<const uint16_t*> rows(static_cast<std::size_t>(slots));
    for (int y = band.first; y < band.last; ++y) {
        for (int k = 0; k < slots; ++k) {
            rows[static_cast<std::size_t>(k)] = filtered(y - radius + k);
        }
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = 0; k < slots; ++k) {
            AddColumnTap(rows[static_cast<std::size_t>(k)],
                         columnWeights[static_cast<std::size_t>(k)], sums.data(), blocks);
        }
        if (output == Output::Blurred) {
            StoreBlurred(sums.data(), out.data(), blocks);
        } else {
            // Sharpening needs the unfiltered pixels as well as the sums.
            std::memcpy(out.data(), image.Row(y), bytes);
            StoreSharpened(sums.data(), gain, out.data(), blocks);
        }
        std::memcpy(band.target.Row(y), out.data(), bytes);
    }
}

} // namespace

bool HXSharpen(HXPackedBitmap& frame, int32_t amount) {
    if (amount < kHXSharpenAmountMin || amount > kHXSharpenAmountMax || !HXEffectSupports(frame)) {
        return false;
    }
    // Comes after the checks, so an unsupported frame still fails, and keeps sigma above zero for
    // the division in the weights.
    if (amount == 0) {
        return true;
    }
    HXEffectRunInColour(frame, HXEffectReach::Neighbours, [amount](const HXEffectBand& band) {
        if (amount < 0) {
            // An amount of -500 gives sigma 1.5 and radius 5, cutting the tails off beyond three
            // sigma.
            const double sigma = 3.0 * -amount / 1000.0;
            GaussianPass(band, sigma, std::max(1, static_cast<int>(std::ceil(3 * sigma))),
                         Output::Blurred, 0);
        } else {
            // k = 2 * amount / 1000 in 12-bit fixed point.
            GaussianPass(band, 1.0, 3, Output::Sharpened, (amount * 2 * 4096 + 500) / 1000);
        }
    });
    return true;
}
