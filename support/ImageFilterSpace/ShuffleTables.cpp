#include "ImageFilterSpace/ShuffleTables.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MRP_WIDE_TABLES __attribute__((target("avx2")))
#define MRP_WIDER_TABLES __attribute__((target("avx512f,avx512bw")))
#endif

namespace ImageFilterSpace {
namespace {

// Step k takes 16k off every byte and shuffles with runs[k - 1 + 8] for bytes from 128 on
// (steps 1..8) and runs[k] for those below (steps 0..7); see Look.
ShuffleTables::Steps StepsOf(const std::array<unsigned char, 256>& table) {
    const auto entry = [&table](unsigned run, unsigned low) { return table[16 * run + low]; };
    ShuffleTables::Steps steps{};
    for (unsigned low = 0; low < 16; ++low) {
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned char below = k == 0 ? entry(0, low) : entry(k, low) ^ entry(k - 1, low);
            const unsigned char above =
                k == 7 ? entry(15, low) : entry(k + 8, low) ^ entry(k + 9, low);
            for (const unsigned half : {0U, 16U}) {
                steps.runs[k][low + half] = below;
                steps.runs[k + 8][low + half] = above;
            }
        }
    }
    return steps;
}

void MapBytes(const std::array<std::array<unsigned char, 256>, 3>& channels,
              const unsigned char* in, unsigned char* out, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        out[i] = channels[i % 3][in[i]];
    }
}

#ifdef MRP_WIDE_TABLES

MRP_WIDE_TABLES inline __m256i RunOperand(const ShuffleTables::Steps& steps, unsigned run) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(steps.runs[run].data()));
}

// A shuffle gives zero for an index byte with its top bit set and otherwise looks up its low
// four bits. With 16k taken off, a byte below 128 with high half h keeps its top bit clear for
// k = 0..h and collects the first runs of steps 0..h, which cancel down to its own entries. A
// byte from 128 on keeps it clear for k = h - 7..8 and collects the second runs of those
// steps, which cancel down the same way from the top. The top bit of the byte picks the half.
MRP_WIDE_TABLES inline __m256i Down(__m256i index, __m256i step) {
    index = _mm256_sub_epi8(index, step);
    // Left alone, the compiler folds the steps into constants of its own and runs out of
    // registers for them.
    asm("" : "+x"(index));
    return index;
}

MRP_WIDE_TABLES inline __m256i Look(const ShuffleTables::Steps& steps, __m256i bytes) {
    const __m256i step = _mm256_set1_epi8(16);
    __m256i index = bytes;
    __m256i below = _mm256_shuffle_epi8(RunOperand(steps, 0), index);
    index = Down(index, step);
    __m256i above = _mm256_shuffle_epi8(RunOperand(steps, 8), index);
    below = _mm256_xor_si256(below, _mm256_shuffle_epi8(RunOperand(steps, 1), index));
    for (unsigned k = 2; k < 8; ++k) {
        index = Down(index, step);
        below = _mm256_xor_si256(below, _mm256_shuffle_epi8(RunOperand(steps, k), index));
        above = _mm256_xor_si256(above, _mm256_shuffle_epi8(RunOperand(steps, k + 7), index));
    }
    index = Down(index, step);
    above = _mm256_xor_si256(above, _mm256_shuffle_epi8(RunOperand(steps, 15), index));
    return _mm256_blendv_epi8(below, above, bytes);
}

MRP_WIDE_TABLES inline __m256i Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MRP_WIDE_TABLES inline void Store(unsigned char* p, __m256i bytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), bytes);
}

struct Three {
    __m256i first;
    __m256i second;
    __m256i third;
};

// Byte j of the vector at offset 32v of a 96-byte period belongs to channel (2v + j) mod 3, so
// at every j the three vectors hold the three channels. Channel c of the period is taken from
// vector v where j mod 3 is (c + v) mod 3; putting the channels back is the same selection.
MRP_WIDE_TABLES inline Three Regroup(const Three& in) {
    const __m256i ones = _mm256_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1,
                                          0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const __m256i twos = _mm256_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0,
                                          -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
    return {
        _mm256_blendv_epi8(_mm256_blendv_epi8(in.first, in.second, ones), in.third, twos),
        _mm256_blendv_epi8(_mm256_blendv_epi8(in.third, in.first, ones), in.second, twos),
        _mm256_blendv_epi8(_mm256_blendv_epi8(in.second, in.third, ones), in.first, twos),
    };
}

// Each period is loaded whole before it is stored, so in may be out. Goes on from done.
MRP_WIDE_TABLES void MapWide(const std::array<ShuffleTables::Steps, 3>& steps, bool oneTable,
                             const unsigned char* in, unsigned char* out, std::size_t& done,
                             std::size_t bytes) {
    std::size_t i = done;
    if (oneTable) {
        for (; i + 32 <= bytes; i += 32) {
            Store(out + i, Look(steps[0], Load(in + i)));
        }
    } else {
        for (; i + 96 <= bytes; i += 96) {
            Three channels = Regroup({Load(in + i), Load(in + i + 32), Load(in + i + 64)});
            // One channel's lookups at a time in the code, tied by empty statements; the
            // processor still overlaps them, and the registers suffice for one.
            const __m256i blue = Look(steps[0], channels.first);
            asm("" : "+x"(channels.second) : "x"(blue));
            const __m256i green = Look(steps[1], channels.second);
            asm("" : "+x"(channels.third) : "x"(green));
            const __m256i red = Look(steps[2], channels.third);
            const Three mapped = Regroup({blue, green, red});
            Store(out + i, mapped.first);
            Store(out + i + 32, mapped.second);
            Store(out + i + 64, mapped.third);
        }
    }
    done = i;
}

// The same on 64-byte vectors, whose four lanes each shuffle with a copy of the run.
MRP_WIDER_TABLES inline __m512i RunOperand512(const ShuffleTables::Steps& steps, unsigned run) {
    // The masked form, as the plain one trips a warning in the compiler's own header.
    return _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(steps.runs[run].data())));
}

MRP_WIDER_TABLES inline __m512i Down512(__m512i index, __m512i step) {
    index = _mm512_sub_epi8(index, step);
    asm("" : "+v"(index));
    return index;
}

MRP_WIDER_TABLES inline __m512i Look512(const ShuffleTables::Steps& steps, __m512i bytes) {
    const __m512i step = _mm512_set1_epi8(16);
    __m512i index = bytes;
    __m512i below = _mm512_shuffle_epi8(RunOperand512(steps, 0), index);
    index = Down512(index, step);
    __m512i above = _mm512_shuffle_epi8(RunOperand512(steps, 8), index);
    below = _mm512_xor_si512(below, _mm512_shuffle_epi8(RunOperand512(steps, 1), index));
    for (unsigned k = 2; k < 8; ++k) {
        index = Down512(index, step);
        below = _mm512_xor_si512(below, _mm512_shuffle_epi8(RunOperand512(steps, k), index));
        above = _mm512_xor_si512(above, _mm512_shuffle_epi8(RunOperand512(steps, k + 7), index));
    }
    index = Down512(index, step);
    above = _mm512_xor_si512(above, _mm512_shuffle_epi8(RunOperand512(steps, 15), index));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), below, above);
}

constexpr uint64_t PlacesOf(unsigned remainder) {
    uint64_t places = 0;
    for (unsigned j = 0; j < 64; ++j) {
        places |= j % 3 == remainder ? uint64_t{1} << j : 0;
    }
    return places;
}

// Byte j of each of three: the first where j mod 3 is 0, the second where 1, the third where 2.
MRP_WIDER_TABLES inline __m512i Select512(__m512i zeros, __m512i ones, __m512i twos) {
    return _mm512_mask_blend_epi8(PlacesOf(2), _mm512_mask_blend_epi8(PlacesOf(1), zeros, ones),
                                  twos);
}

MRP_WIDER_TABLES inline __m512i Load512(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

MRP_WIDER_TABLES inline void Store512(unsigned char* p, __m512i bytes) {
    _mm512_storeu_si512(p, bytes);
}

// Byte j of the vector at offset 64v of a 192-byte period belongs to channel (v + j) mod 3.
MRP_WIDER_TABLES void MapWider(const std::array<ShuffleTables::Steps, 3>& steps, bool oneTable,
                               const unsigned char* in, unsigned char* out, std::size_t& done,
                               std::size_t bytes) {
    std::size_t i = 0;
    if (oneTable) {
        for (; i + 64 <= bytes; i += 64) {
            Store512(out + i, Look512(steps[0], Load512(in + i)));
        }
    } else {
        for (; i + 192 <= bytes; i += 192) {
            const __m512i first = Load512(in + i);
            const __m512i second = Load512(in + i + 64);
            const __m512i third = Load512(in + i + 128);
            const __m512i blue = Look512(steps[0], Select512(first, third, second));
            const __m512i green = Look512(steps[1], Select512(second, first, third));
            const __m512i red = Look512(steps[2], Select512(third, second, first));
            Store512(out + i, Select512(blue, green, red));
            Store512(out + i + 64, Select512(green, red, blue));
            Store512(out + i + 128, Select512(red, blue, green));
        }
    }
    done = i;
}

#endif

} // namespace

bool ShuffleTables::Runs(ShuffleWidth width) {
#ifdef MRP_WIDE_TABLES
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw");
    return width == ShuffleWidth::Avx2 ? avx2 : avx512;
#else
    (void)width;
    return false;
#endif
}

ShuffleWidth ShuffleTables::Widest() {
    return Runs(ShuffleWidth::Avx512) ? ShuffleWidth::Avx512 : ShuffleWidth::Avx2;
}

ShuffleTables::ShuffleTables(const unsigned char* blue, const unsigned char* green,
                             const unsigned char* red, ShuffleWidth width)
    : m_width(width) {
    std::memcpy(m_channels[0].data(), blue, 256);
    std::memcpy(m_channels[1].data(), green, 256);
    std::memcpy(m_channels[2].data(), red, 256);
    m_oneTable = m_channels[0] == m_channels[1] && m_channels[0] == m_channels[2];
    for (unsigned channel = 0; channel < 3; ++channel) {
        m_steps[channel] = StepsOf(m_channels[channel]);
    }
}

void ShuffleTables::MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const {
    const std::size_t bytes = count * 3;
    std::size_t done = 0;
#ifdef MRP_WIDE_TABLES
    if (m_width == ShuffleWidth::Avx512) {
        MapWider(m_steps, m_oneTable, in, out, done, bytes);
    }
    MapWide(m_steps, m_oneTable, in, out, done, bytes);
#endif
    MapBytes(m_channels, in, out, done, bytes);
}

} // namespace ImageFilterSpace
