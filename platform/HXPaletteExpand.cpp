/*
 * Turns rows of 8-bit palette indices into 24-bit pixels and fills runs of pixels or bytes with
 * one value. MakeExpandTable packs a palette into words once, and ExpandRow8To24 then looks up row
 * after row in that table, through AVX2 where the processor has it and through the portable loop
 * otherwise. The wide stores put the lowest byte first in memory, so the code relies on
 * little-endian order. Callers provide the room: three bytes per pixel in the destination and one
 * per index in the source.
 */
#include "HXPaletteExpand.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MRP_HAVE_AVX2_PATH 1
#endif

namespace {

inline uint64_t Load64(const uint8_t* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline void Store64(uint8_t* p, uint64_t value) {
    std::memcpy(p, &value, sizeof value);
}

inline void Store32(uint8_t* p, uint32_t value) {
    std::memcpy(p, &value, sizeof value);
}

inline void Store24(uint8_t* p, uint32_t bgr) {
    p[0] = static_cast<uint8_t>(bgr);
    p[1] = static_cast<uint8_t>(bgr >> 8);
    p[2] = static_cast<uint8_t>(bgr >> 16);
}

// Eight pixels at a time: one 8-byte load of indices and three 8-byte stores of 24 bytes,
// the 3-byte table words packed together.
void ExpandRowPortable(const uint8_t* src, uint8_t* dst, uint32_t width,
                       const HXExpandTable& table) {
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint64_t indices = Load64(src + x);
        const uint64_t p0 = table[indices & 0xFF];
        const uint64_t p1 = table[(indices >> 8) & 0xFF];
        const uint64_t p2 = table[(indices >> 16) & 0xFF];
        const uint64_t p3 = table[(indices >> 24) & 0xFF];
        const uint64_t p4 = table[(indices >> 32) & 0xFF];
        const uint64_t p5 = table[(indices >> 40) & 0xFF];
        const uint64_t p6 = table[(indices >> 48) & 0xFF];
        const uint64_t p7 = table[indices >> 56];
        uint8_t* out = dst + std::size_t{x} * 3;
        // Words are joined by OR, so the top byte of each table entry must be zero or it would
        // spill into the next pixel. Pixels 2 and 5 straddle the stores: two bytes of pixel 2 end
        // the first word and its third byte starts the second.
        Store64(out, p0 | p1 << 24 | p2 << 48);
        Store64(out + 8, p2 >> 16 | p3 << 8 | p4 << 32 | p5 << 56);
        Store64(out + 16, p5 >> 8 | p6 << 16 | p7 << 40);
    }
    for (; x < width; ++x) {
        Store24(dst + std::size_t{x} * 3, table[src[x]]);
    }
}

#ifdef MRP_HAVE_AVX2_PATH
// Eight table words fetched by one gather, packed from 32 to 24 bytes within each lane by a
// byte shuffle and across lanes by a word permutation. Each 32-byte store reaches 8 bytes
// past its pixels; the next store covers them, and the loop stops while 32 bytes still fit
// in the row, leaving the rest to the portable loop.
__attribute__((target("avx2"))) void ExpandRowAvx2(const uint8_t* src, uint8_t* dst, uint32_t width,
                                                   const HXExpandTable& table) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // After the shuffle each lane holds 12 bytes of pixels and 4 of zeros. This order brings the
    // six pixel words together and moves the zero words, 3 and 7, to the end.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const auto* words = reinterpret_cast<const int*>(table.data());
    uint32_t x = 0;
    // A store needs 32 bytes, which is 11 pixels rounded up. At width 11 the first store ends at
    // byte 32 of 33, and the portable loop then writes the last 3 pixels over the zeros.
    for (; x + 11 <= width; x += 8) {
        const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x));
        const __m256i pixels = _mm256_i32gather_epi32(words, _mm256_cvtepu8_epi32(indices), 4);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, pack), join);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + std::size_t{x} * 3), packed);
    }
    ExpandRowPortable(src + x, dst + std::size_t{x} * 3, width - x, table);
}

bool HasAvx2() {
    // Asked at run time and kept, because only ExpandRowAvx2 is built for AVX2; calling it on a
    // processor without it would stop the program.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

HXExpandTable MakeExpandTable(std::span<const MRPRGBQUAD> colours) {
    // Starts out all zero, so an index past the end of a short palette gives black. Colours beyond
    // the table's size are ignored.
    HXExpandTable table{};
    const std::size_t count = std::min<std::size_t>(colours.size(), table.size());
    for (std::size_t i = 0; i < count; ++i) {
        // rgbReserved is left out, which keeps the top byte zero as the packing needs.
        table[i] = uint32_t{colours[i].rgbBlue} | uint32_t{colours[i].rgbGreen} << 8 |
                   uint32_t{colours[i].rgbRed} << 16;
    }
    return table;
}

void ExpandRow8To24(const uint8_t* src, uint8_t* dst, uint32_t width, const HXExpandTable& table) {
#ifdef MRP_HAVE_AVX2_PATH
    if (HasAvx2()) {
        ExpandRowAvx2(src, dst, width, table);
        return;
    }
#endif
    ExpandRowPortable(src, dst, width, table);
}

void FillRow24(uint8_t* dst, uint32_t count, uint32_t bgr) {
    uint32_t i = 0;
    if (count >= 8) {
        const uint64_t p = bgr;
        // Eight pixels take 24 bytes, after which the pattern repeats, so three words serve the
        // whole run. For 0x030201 they start with the bytes 01, 03 and 02. The top byte of `bgr`
        // must be zero here.
        const uint64_t a = p | p << 24 | p << 48;
        const uint64_t b = p >> 16 | p << 8 | p << 32 | p << 56;
        const uint64_t c = p >> 8 | p << 16 | p << 40;
        for (; i + 8 <= count; i += 8) {
            uint8_t* out = dst + std::size_t{i} * 3;
            Store64(out, a);
            Store64(out + 8, b);
            Store64(out + 16, c);
        }
    }
    for (; i < count; ++i) {
        Store24(dst + std::size_t{i} * 3, bgr);
    }
}

void FillBytes(uint8_t* dst, uint32_t count, uint8_t value) {
    if (count >= 32) {
        std::memset(dst, value, count);
        return;
    }
    // The multiplication copies the byte into all eight places: 0x5A becomes 0x5A5A5A5A5A5A5A5A.
    const uint64_t wide = uint64_t{value} * 0x0101010101010101u;
    if (count >= 16) {
        Store64(dst, wide);
        Store64(dst + 8, wide);
        // The last stores are placed from the end and may overlap the first, which avoids a loop
        // for the remainder. For count 20 they start at 0, 8, 4 and 12 and stay within the run.
        Store64(dst + count - 16, wide);
        Store64(dst + count - 8, wide);
    } else if (count >= 8) {
        Store64(dst, wide);
        Store64(dst + count - 8, wide);
    } else if (count >= 4) {
        Store32(dst, static_cast<uint32_t>(wide));
        Store32(dst + count - 4, static_cast<uint32_t>(wide));
    } else if (count != 0) {
        // Three stores cover one to three bytes without further tests: count 1 writes index 0
        // three times, count 2 writes 0, 1, 1 and count 3 writes 0, 1, 2. A count of zero writes
        // nothing.
        dst[0] = value;
        dst[count / 2] = value;
        dst[count - 1] = value;
    }
}
