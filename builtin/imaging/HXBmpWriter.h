// The standard bitmap file: info header, uncompressed, 8 bits with 256 colours or 24 bits.
#pragma once

#include <cstdint>
#include <vector>

class HXPackedBitmap;

// False for a frame that is not an uncompressed 8-bit or 24-bit frame.
bool HXEncodeBmp(const HXPackedBitmap& frame, std::vector<uint8_t>& out);
