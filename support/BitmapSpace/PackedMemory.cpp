/*
 * Checks a bitmap before it is viewed, finds its colour table and compares two views by content.
 * Initialize has to come before the accessors, which read the header through m_info without a null
 * test.
 */
#include "BitmapSpace/PackedMemory.h"

#include <cstring>

#include "ExceptionSpace/Exceptions.h"

namespace BitmapSpace {

void PackedMemory::Initialize(BitmapInfo& info) {
    m_info = &info;
    if (!IsSupported(info)) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>(
            "PackedMemory doesn't recognize the bitmap");
    }
}

MRPRGBQUAD* PackedMemory::ColourStart() const {
    return BitCount() == 8 ? reinterpret_cast<MRPRGBQUAD*>(InfoStart() + kInfoSize) : nullptr;
}

GeneralSpace::Bool PackedMemory::operator==(const PackedMemory& other) const {
    // Also makes two views without a bitmap equal.
    if (m_info == other.m_info) {
        return GeneralSpace::True;
    }
    if (m_info == nullptr || other.m_info == nullptr) {
        return GeneralSpace::False;
    }
    const BitmapInfo& a = *m_info;
    const BitmapInfo& b = *other.m_info;
    const bool sameHeader =
        a.biSize == b.biSize && a.biWidth == b.biWidth && a.biHeight == b.biHeight &&
        a.biPlanes == b.biPlanes && a.biBitCount == b.biBitCount &&
        a.biCompression == b.biCompression && a.biSizeImage == b.biSizeImage &&
        a.biXPelsPerMeter == b.biXPelsPerMeter && a.biYPelsPerMeter == b.biYPelsPerMeter &&
        a.biClrUsed == b.biClrUsed && a.biClrImportant == b.biClrImportant;
    // The order matters: equal headers mean equal bit counts and image sizes, so both comparisons
    // cover ranges of the same length in each bitmap. For 24 bits ColourSize is 0 and the table
    // comparison passes.
    return GeneralSpace::ToBool(
        sameHeader &&
        std::memcmp(InfoStart() + kInfoSize, other.InfoStart() + kInfoSize, ColourSize()) == 0 &&
        std::memcmp(RasterStart(), other.RasterStart(), RasterSize()) == 0);
}

} // namespace BitmapSpace
