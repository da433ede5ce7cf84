// Packed bitmaps built for the tests, with a pixel pattern that names each pixel's place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BitmapSpace/PackedBitmap.h"
#include "GeneralSpace/HeapArray.h"

namespace mrptest {

using Packed = GeneralSpace::HeapArray<unsigned char>;

// width x height at bits, each byte of stored row r (0-based) and byte column c set to
// (r * 16 + c) & 0xFF; for 8 bits the colour table entry i is (i, 255 - i, i / 2).
Packed MakePacked(int32_t width, int32_t height, uint16_t bits);
// A 24-bit packed bitmap of one colour (blue, green, red).
Packed MakeFilled(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red);
unsigned char* Raster(Packed& packed);
// The file bytes of a Windows-form BMP with the packed bitmap's header, table and rows.
std::vector<unsigned char> BmpFile(const Packed& packed);
// A Windows-form BMP whose header names width x height at bits, whatever its rows would take,
// followed by rowBytes zero bytes of rows.
std::vector<unsigned char> BmpHeaderFile(int32_t width, int32_t height, uint16_t bits,
                                         std::size_t rowBytes);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace mrptest
