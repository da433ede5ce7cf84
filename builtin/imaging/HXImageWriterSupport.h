// What every still-image writer checks and uses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "HXPackedBitmap.h"

// True for an uncompressed 8-bit or 24-bit bottom-up frame whose block holds all its pixels.
bool HXIsWritableFrame(const HXPackedBitmap& frame);

// The frame's colour table as 256 entries: a block from elsewhere may carry fewer, and the
// rest are black.
std::array<MRPRGBQUAD, 256> HXFrameColours(const HXPackedBitmap& frame);

inline void HXPutLE16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void HXPutLE32(std::vector<uint8_t>& out, uint32_t value) {
    HXPutLE16(out, value & 0xFFFFu);
    HXPutLE16(out, value >> 16);
}
