// A view of one packed bitmap, which it does not own.
#pragma once

#include <cstdint>

#include "BitmapSpace/PackedBitmap.h"

namespace BitmapSpace {

class PackedMemory {
public:
    PackedMemory() = default;
    // Throws Parameter "PackedMemory doesn't recognize the bitmap" for an unsupported bitmap.
    void Initialize(BitmapInfo& info);

    static uint32_t InfoSize() { return kInfoSize; }
    unsigned char* InfoStart() const { return reinterpret_cast<unsigned char*>(m_info); }
    uint16_t BitCount() const { return m_info->biBitCount; }
    uint32_t ColourSize() const { return BitCount() == 8 ? kColourTableSize : 0; }
    MRPRGBQUAD* ColourStart() const;
    unsigned char* RasterStart() const { return InfoStart() + kInfoSize + ColourSize(); }
    // The header's image size, which the library takes as the raster size.
    uint32_t RasterSize() const { return m_info->biSizeImage; }
    uint32_t PackedSize() const { return kInfoSize + ColourSize() + RasterSize(); }

    // The same header, or equal header, colour table and raster bytes.
    GeneralSpace::Bool operator==(const PackedMemory& other) const;

private:
    BitmapInfo* m_info = nullptr;
};

} // namespace BitmapSpace
