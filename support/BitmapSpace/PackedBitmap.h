// Packed bitmaps: one block of a 40-byte header, for 8 bits a 256-entry colour table, and
// rows padded to 4 bytes. The library handles only the supported form: one plane, 8 or 24
// bits, uncompressed.
#pragma once

#include <cstdint>
#include <optional>

#include "GeneralSpace/Bool.h"
#include "GeneralSpace/HeapArray.h"
#include "mrpmedia.h"
#include "mrprowstride.h"

namespace BitmapSpace {

using BitmapInfo = MRPBITMAPINFOHEADER;

constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kColourTableSize = 256 * sizeof(MRPRGBQUAD);

// planes 1, bit count 8 or 24, compression 0; no other field is looked at.
GeneralSpace::Bool IsSupported(const BitmapInfo& info);

// Bytes per stored row of a picture width pixels wide at bits 8 or 24.
inline int64_t RowWidth(int64_t width, int bits) {
    return static_cast<int64_t>(MRPRowStride(width, bits == 24 ? 24 : 8));
}

// The bytes the rows of a width x height picture take at bits 8 or 24, when both sides are
// positive and the rows take at most limit bytes; nothing otherwise. Never overflows, whatever
// a header holds.
std::optional<uint64_t> RasterBytesWithin(int64_t width, int64_t height, int bits, uint64_t limit);

// Replaces target with a new zero-filled packed bitmap of width x height at bits 8 or 24.
// Throws Parameter for sizes that are not positive or do not fit a 32-bit image size,
// Precondition for another bit count.
void CreatePacked(int32_t width, int32_t height, uint16_t bits,
                  GeneralSpace::HeapArray<unsigned char>& target);

inline BitmapInfo& InfoOf(GeneralSpace::HeapArray<unsigned char>& packed) {
    return *reinterpret_cast<BitmapInfo*>(packed.Data());
}

} // namespace BitmapSpace
