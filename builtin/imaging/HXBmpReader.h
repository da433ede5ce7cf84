// Windows and OS/2 bitmap files: core, info, v4 and v5 headers; 1 to 32 bits; RLE and masks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "HXImageFile.h"

class HXPackedBitmap;

// Whether the bytes start with the bitmap signature.
bool HXIsBmpData(std::span<const uint8_t> bytes);
// Width, height and stored depth from the headers (the bytes may stop after them).
bool HXReadBmpInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info);
// The picture as an 8-bit frame (8 or fewer bits per pixel) or a 24-bit frame; null when the
// file is damaged, truncated or beyond the size limits.
std::unique_ptr<HXPackedBitmap> HXDecodeBmp(std::span<const uint8_t> bytes);
