// Walks the rows of an 8-bit packed bitmap inside a clip rectangle.
#pragma once

#include "BitmapSpace/PackedRaster.h"

namespace BitmapSpace {

class PackedRaster8 : public PackedRaster<PackedRaster8, 1> {
public:
    static constexpr const char* kInitializeHint =
        "PackedRaster8 cannot deal with the supplied bitmap";
    static constexpr const char* kClippedPackedHint =
        "Must call PackedRaster8::GetClippedPacked with valid objects";

    // Throws Parameter unless the bitmap is a supported 8-bit bitmap; clips to all of it.
    void Initialize(BitmapInfo& info) {
        Attach(info);
        m_colours =
            reinterpret_cast<MRPRGBQUAD*>(reinterpret_cast<unsigned char*>(&info) + kInfoSize);
    }
    unsigned char* LineStart() const { return CurrentLine(); }
    // The colour-table entry the pixel byte indexes.
    MRPRGBQUAD& GetColour(const unsigned char* pixel) const { return m_colours[*pixel]; }

private:
    MRPRGBQUAD* m_colours = nullptr;
};

} // namespace BitmapSpace
