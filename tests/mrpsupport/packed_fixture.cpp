/*
 * Builds bitmaps in memory for the tests and turns them into BMP file bytes. MakePacked and
 * MakeFilled let CreatePacked size the buffer, then write rows through the pointer from Raster.
 * BmpFile puts a 14-byte file header before such a buffer, and WriteBytes puts the result on disk.
 */
#include "packed_fixture.h"

#include <fstream>

namespace mrptest {

unsigned char* Raster(Packed& packed) {
    // Only 8-bit bitmaps have a colour table before the rows, so the header must be filled in
    // before this call.
    const bool eight = BitmapSpace::InfoOf(packed).biBitCount == 8;
    return packed.Data() + BitmapSpace::kInfoSize + (eight ? BitmapSpace::kColourTableSize : 0);
}

Packed MakePacked(int32_t width, int32_t height, uint16_t bits) {
    Packed packed;
    BitmapSpace::CreatePacked(width, height, bits, packed);
    if (bits == 8) {
        auto* colours = reinterpret_cast<MRPRGBQUAD*>(packed.Data() + BitmapSpace::kInfoSize);
        for (int i = 0; i < 256; ++i) {
            colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                          static_cast<uint8_t>(i / 2), 0};
        }
    }
    const auto rowWidth = BitmapSpace::RowWidth(width, bits);
    unsigned char* rows = Raster(packed);
    for (int32_t r = 0; r < height; ++r) {
        for (int64_t c = 0; c < rowWidth; ++c) {
            // The mask wraps the value, so row 16, column 0 gives 256 & 0xFF = 0, the same as row
            // 0.
            rows[r * rowWidth + c] = static_cast<unsigned char>((r * 16 + c) & 0xFF);
        }
    }
    return packed;
}

Packed MakeFilled(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red) {
    Packed packed;
    BitmapSpace::CreatePacked(width, height, 24, packed);
    const auto rowWidth = BitmapSpace::RowWidth(width, 24);
    unsigned char* rows = Raster(packed);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t x = 0; x < width; ++x) {
            unsigned char* pixel = rows + r * rowWidth + x * 3;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
    return packed;
}

std::vector<unsigned char> BmpFile(const Packed& packed) {
    std::vector<unsigned char> bytes = {'B', 'M'};
    const uint32_t size = 14 + packed.Count();
    // Byte 14 of the packed header is the low byte of its bit count, which decides whether a
    // colour table pushes the rows back.
    const uint32_t offset =
        14 + BitmapSpace::kInfoSize +
        (packed.Count() > 40 && packed.Data()[14] == 8 ? BitmapSpace::kColourTableSize : 0);
    for (const uint32_t value : {size, 0u, offset}) {
        // Least significant byte first: 1078 (0x436) goes out as 36 04 00 00 in hex.
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }
    bytes.insert(bytes.end(), packed.Data(), packed.Data() + packed.Count());
    return bytes;
}

std::vector<unsigned char> BmpHeaderFile(int32_t width, int32_t height, uint16_t bits,
                                         std::size_t rowBytes) {
    // A 1 x 1 bitmap supplies the header and table, so a huge claimed size costs no memory. The
    // dimensions must change before BmpFile copies the header.
    Packed header = MakePacked(1, 1, bits);
    BitmapSpace::BitmapInfo& info = BitmapSpace::InfoOf(header);
    info.biWidth = width;
    info.biHeight = height;
    std::vector<unsigned char> bytes = BmpFile(header);
    bytes.resize(14 + BitmapSpace::kInfoSize + (bits == 8 ? BitmapSpace::kColourTableSize : 0));
    bytes.resize(bytes.size() + rowBytes, 0);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace mrptest
