// The standard Targa file: uncompressed, bottom-left origin, colour-mapped 8 bits with 256
// colours of 24 bits (type 1) or true-colour 24 bits (type 2), with the version 2 footer.
#pragma once

#include <cstdint>
#include <vector>

class HXPackedBitmap;

bool HXEncodeTga(const HXPackedBitmap& frame, std::vector<uint8_t>& out);
