/*
 * Computes one row of the texture or watermark blend, either from lookup tables or by direct
 * arithmetic that the compiler can vectorise. The table forms need tables made beforehand for the
 * current level and can reuse them for every row until the level changes. The wide forms take the
 * level itself and need no preparation. A caller asks HasWideBlends first and picks the form
 * accordingly; a change to the arithmetic of one form must be made in the other too, or their
 * results drift apart.
 */
#include "ImageFilterSpace/BlendKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The attribute enables AVX2 for the marked functions alone, so the rest of the file still runs on
// processors without it.
#define MRP_WIDE_BLENDS __attribute__((target("avx2")))
#endif

namespace ImageFilterSpace {
namespace {

// What ForceColour gives for an integer and for a single-precision value. Written out here
// so that the loops below stay free of calls.
inline int ClampInt(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

inline int ClampFloat(float value) {
    // The range is tested before the cast because converting a float that does not fit in an int
    // is undefined.
    return value < 0.0F ? 0 : value > 255.0F ? 255 : static_cast<int>(value);
}

inline int Intensity(int blue, int green, int red) {
    // Adding 1 before dividing rounds to nearest: a sum of 4 gives 5 / 3 = 1, and a sum of 5 gives
    // 6 / 3 = 2.
    return (blue + green + red + 1) / 3;
}

// ClampInt of every value a channel plus a shift can take, -255 to 510.
const std::array<unsigned char, 766>& Clamped() {
    // Built on the first call and kept for the process; initialising a local static is thread-safe
    // in C++.
    static const std::array<unsigned char, 766> table = [] {
        std::array<unsigned char, 766> values{};
        for (int v = -255; v <= 510; ++v) {
            values[static_cast<std::size_t>(v + 255)] = static_cast<unsigned char>(ClampInt(v));
        }
        return values;
    }();
    return table;
}

// Intensity of every channel sum, 0 to 765.
const std::array<unsigned char, 766>& Intensities() {
    static const std::array<unsigned char, 766> table = [] {
        std::array<unsigned char, 766> values{};
        for (int sum = 0; sum <= 765; ++sum) {
            values[static_cast<std::size_t>(sum)] = static_cast<unsigned char>((sum + 1) / 3);
        }
        return values;
    }();
    return table;
}

} // namespace

bool HasWideBlends() {
#ifdef MRP_WIDE_BLENDS
    // The processor is queried once and the answer kept, so later calls cost little.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

TextureShifts MakeTextureShifts(float level) {
    TextureShifts shifts{};
    for (int difference = -255; difference <= 255; ++difference) {
        // The index is offset by 255 to make room for negative differences. At level 0.5 a
        // difference of -3 gives -1.5, stored as -1 at index 252.
        shifts[static_cast<std::size_t>(difference + 255)] =
            static_cast<int16_t>(static_cast<float>(difference) * level);
    }
    return shifts;
}

void TextureRowTable(const TextureShifts& shifts, const unsigned char* in,
                     const unsigned char* tile, unsigned char* out, std::size_t count) {
    // Both pointers are moved to the entry for zero, so they can be indexed with negative values.
    // This relies on a level within 0..1: the shift then stays within -255..255, and channel plus
    // shift within the -255..510 that the clamp table covers.
    const unsigned char* clamped = Clamped().data() + 255;
    const int16_t* shift = shifts.data() + 255;
    const unsigned char* intensities = Intensities().data();
    for (std::size_t x = 0; x < count; ++x, in += 3, tile += 3, out += 3) {
        // All three channels are read before any is written, which is what allows out to be in.
        const int blue = in[0];
        const int green = in[1];
        const int red = in[2];
        const int frame = intensities[blue + green + red];
        const int texture = intensities[tile[0] + tile[1] + tile[2]];
        // One shift serves all three channels. A frame pixel of 100, 110, 120 has intensity 110;
        // against a tile intensity of 200 at level 0.5 the shift is 45, giving 145, 155, 165.
        const int c = shift[texture - frame];
        out[0] = clamped[blue + c];
        out[1] = clamped[green + c];
        out[2] = clamped[red + c];
    }
}

std::vector<unsigned char> MakeWatermarkSums(float level) {
    std::vector<unsigned char> sums(256 * 256);
    for (int mark = 0; mark < 256; ++mark) {
        const float scaled = static_cast<float>(mark) * level;
        for (int frame = 0; frame < 256; ++frame) {
            // With mark 200, frame 100 and level 0.5 the entry is 200; with mark 255, frame 200
            // and level 1 the sum 455 is held at 255.
            sums[static_cast<std::size_t>(mark * 256 + frame)] =
                static_cast<unsigned char>(ClampFloat(scaled + static_cast<float>(frame)));
        }
    }
    return sums;
}

void WatermarkRowTable(const std::vector<unsigned char>& sums, const unsigned char* in,
                       const unsigned char* mark, unsigned char* out, std::size_t bytes) {
    const unsigned char* table = sums.data();
    for (std::size_t i = 0; i < bytes; ++i) {
        // The shift binds tighter than the or, so mark 2 and frame 5 read entry 2 * 256 + 5 = 517,
        // matching the layout MakeWatermarkSums writes.
        out[i] = table[std::size_t{mark[i]} << 8 | in[i]];
    }
}

#ifdef MRP_WIDE_BLENDS

// The loops below are written for the vectoriser: no tables, no branches it cannot turn into
// selections, and the same operations in the same precision as the table forms.
MRP_WIDE_BLENDS void TextureRowWide(float level, const unsigned char* in, const unsigned char* tile,
                                    unsigned char* out, std::size_t count) {
    for (std::size_t x = 0; x < count; ++x) {
        const std::size_t i = 3 * x;
        const int blue = in[i];
        const int green = in[i + 1];
        const int red = in[i + 2];
        const int difference =
            Intensity(tile[i], tile[i + 1], tile[i + 2]) - Intensity(blue, green, red);
        // The cast truncates toward zero exactly as MakeTextureShifts does; rounding here would
        // make the two forms differ by one on some pixels.
        const int c = static_cast<int>(static_cast<float>(difference) * level);
        out[i] = static_cast<unsigned char>(ClampInt(blue + c));
        out[i + 1] = static_cast<unsigned char>(ClampInt(green + c));
        out[i + 2] = static_cast<unsigned char>(ClampInt(red + c));
    }
}

MRP_WIDE_BLENDS void WatermarkRowWide(float level, const unsigned char* in,
                                      const unsigned char* mark, unsigned char* out,
                                      std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const float sum = static_cast<float>(mark[i]) * level + static_cast<float>(in[i]);
        // For any sum within the int range, truncating first and clamping the integer gives
        // what ClampFloat gives, without float comparisons.
        out[i] = static_cast<unsigned char>(ClampInt(static_cast<int>(sum)));
    }
}

#else

// Without AVX2 support in the build, the wide names still exist and give the same bytes. They
// rebuild their tables on every call, 65536 entries per row for the watermark, so the table forms
// with kept tables are much cheaper.
void TextureRowWide(float level, const unsigned char* in, const unsigned char* tile,
                    unsigned char* out, std::size_t count) {
    TextureRowTable(MakeTextureShifts(level), in, tile, out, count);
}

void WatermarkRowWide(float level, const unsigned char* in, const unsigned char* mark,
                      unsigned char* out, std::size_t bytes) {
    WatermarkRowTable(MakeWatermarkSums(level), in, mark, out, bytes);
}

#endif

} // namespace ImageFilterSpace
