// Reads a .bmp file into a packed bitmap: the Windows form (40-byte header) and the OS/2 form
// (12-byte header), uncompressed, 8 or 24 bits per pixel. Anything else is refused with an
// ExceptionSpace exception whose hint says what was refused.
#pragma once

#include <cstdint>
#include <string>

#include "GeneralSpace/HeapArray.h"

namespace FileSpace {

// On success target holds the picture as a packed bitmap, bottom-up; on failure it is
// unchanged or holds a partly filled bitmap that the caller drops.
void ReadPackedBitmap(const std::string& path, GeneralSpace::HeapArray<unsigned char>& target);

// Pictures whose rows would need more than this many bytes are refused.
constexpr uint32_t kLargestBitmapRaster = 256u << 20;
// A file that ends inside its rows is read with the missing rows left zero, as long as its
// rows take at most this many bytes, or at most kLargestRasterPerFileByte bytes for each byte
// of rows the file holds; beyond that it is refused.
constexpr uint32_t kAlwaysReadRaster = 1u << 20;
constexpr uint32_t kLargestRasterPerFileByte = 1024;

} // namespace FileSpace
