#include <cstring>
#include <vector>

#include "HXEffectImage.h"
#include "HXEffects.h"

namespace {

// splitmix64: fully determined by its seed, which is all a repeatable render needs.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : m_state(0x9E3779B97F4A7C15ull ^ seed) {}

    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_state;
};

// Sixteen xorshift32 generators side by side in four vectors, seeded from splitmix64, so that
// a frame's draws come in vector steps; each step yields 32 draws of 16 bits, the two halves
// of every generator's output.
class NoiseLanes {
public:
    static constexpr std::size_t kDraws = 32;

    explicit NoiseLanes(NoiseSource& seeds) {
        for (Lanes& lanes : m_lanes) {
            for (int k = 0; k < 4; ++k) {
                uint32_t seed = 0;
                while (seed == 0) { // xorshift never leaves zero
                    seed = static_cast<uint32_t>(seeds.Next());
                }
                lanes[k] = seed;
            }
        }
    }

    void Next(uint16_t* draws) {
        for (std::size_t k = 0; k < 4; ++k) {
            Lanes x = m_lanes[k];
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            m_lanes[k] = x;
            std::memcpy(draws + k * 8, &x, sizeof x);
        }
    }

private:
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes m_lanes[4];
};

inline uint8_t AddOffset(uint8_t value, uint16_t draw, uint32_t span, int m) {
    return HXEffectClampByte(value + static_cast<int>((uint32_t{draw} * span) >> 16) - m);
}

// In 16-bit lanes throughout: the offset is the high half of draw x span.
[[gnu::noinline]] void AddBlocks(uint8_t* __restrict row, const uint16_t* __restrict draws,
                                 uint16_t span, int16_t m, std::size_t count) {
    for (std::size_t i = 0; i < count; i += NoiseLanes::kDraws) {
        for (std::size_t k = 0; k < NoiseLanes::kDraws; ++k) {
            const auto offset = static_cast<uint16_t>((uint32_t{draws[i + k]} * span) >> 16);
            const auto v = static_cast<int16_t>(row[i + k] + offset - m);
            row[i + k] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}

// Every byte of every row: 16-bit draws scaled to -m..m by a multiply-high.
void AddToAll(const HXEffectImage& image, int m, NoiseSource& seeds) {
    NoiseLanes lanes(seeds);
    const uint32_t span = static_cast<uint32_t>(2 * m + 1);
    const std::size_t bytes = image.RowBytes();
    const std::size_t whole = bytes / NoiseLanes::kDraws * NoiseLanes::kDraws;
    std::vector<uint16_t> draws(whole + NoiseLanes::kDraws);
    for (int y = 0; y < image.height; ++y) {
        for (std::size_t i = 0; i < draws.size(); i += NoiseLanes::kDraws) {
            lanes.Next(draws.data() + i);
        }
        uint8_t* row = image.Row(y);
        AddBlocks(row, draws.data(), static_cast<uint16_t>(span), static_cast<int16_t>(m), whole);
        for (std::size_t i = whole; i < bytes; ++i) {
            row[i] = AddOffset(row[i], draws[i], span, m);
        }
    }
}

// One byte of every pixel: the same draws, one per pixel, applied with a stride.
void AddToOne(const HXEffectImage& image, int m, std::size_t channel, NoiseSource& seeds) {
    NoiseLanes lanes(seeds);
    const uint32_t span = static_cast<uint32_t>(2 * m + 1);
    const auto width = static_cast<std::size_t>(image.width);
    std::vector<uint16_t> draws(HXEffectBlocks(width) + NoiseLanes::kDraws);
    for (int y = 0; y < image.height; ++y) {
        for (std::size_t i = 0; i < width; i += NoiseLanes::kDraws) {
            lanes.Next(draws.data() + i);
        }
        uint8_t* row = image.Row(y) + channel;
        for (std::size_t x = 0; x < width; ++x) {
            row[x * 3] = AddOffset(row[x * 3], draws[x], span, m);
        }
    }
}

} // namespace

bool HXAddNoise(HXPackedBitmap& frame, int32_t range, HXNoiseChannel channel, uint32_t seed) {
    if (range < kHXNoiseRangeMin || range > kHXNoiseRangeMax || !HXEffectSupports(frame)) {
        return false;
    }
    // Offsets of channels in a blue-green-red pixel.
    std::size_t offset = 0;
    switch (channel) {
    case HXNoiseChannel::All:
        break;
    case HXNoiseChannel::Red:
        offset = 2;
        break;
    case HXNoiseChannel::Green:
        offset = 1;
        break;
    case HXNoiseChannel::Blue:
        offset = 0;
        break;
    default:
        return false;
    }
    const int m = (range * 255 + 500) / 1000;
    if (m == 0) {
        return true;
    }
    NoiseSource source(seed);
    // The draws run on from row to row, so a frame is one band.
    HXEffectRunInColour(frame, HXEffectReach::Whole, [&](const HXEffectBand& band) {
        if (channel == HXNoiseChannel::All) {
            AddToAll(band.target, m, source);
        } else {
            AddToOne(band.target, m, offset, source);
        }
    });
    return true;
}
