// Truevision Targa files: colour-mapped, true-colour and greyscale, plain or run-length
// encoded (types 1, 2, 3, 9, 10, 11), 8 to 32 bits, any origin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "HXImageFile.h"

class HXPackedBitmap;

// Targa has no signature: these accept any header whose fields are consistent.
bool HXReadTgaInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info);
std::unique_ptr<HXPackedBitmap> HXDecodeTga(std::span<const uint8_t> bytes);
