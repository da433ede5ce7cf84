// The standard PCX file: version 5, run-length encoded, 8 bits with the 256-colour table at
// the end, or 24 bits as three colour planes per line.
#pragma once

#include <cstdint>
#include <vector>

class HXPackedBitmap;

bool HXEncodePcx(const HXPackedBitmap& frame, std::vector<uint8_t>& out);
