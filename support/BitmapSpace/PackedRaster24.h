// Walks the rows of a 24-bit packed bitmap inside a clip rectangle.
#pragma once

#include "BitmapSpace/PackedRaster.h"

namespace BitmapSpace {

class PackedRaster24 : public PackedRaster<PackedRaster24, 3> {
public:
    struct Pixel {
        unsigned char blue;
        unsigned char green;
        unsigned char red;
    };
    static constexpr const char* kInitializeHint =
        "PackedRaster24 cannot deal with the supplied bitmap";
    static constexpr const char* kClippedPackedHint =
        "Must call PackedRaster24::GetClippedPacked with valid objects";

    // Throws Parameter unless the bitmap is a supported 24-bit bitmap; clips to all of it.
    void Initialize(BitmapInfo& info) { Attach(info); }
    Pixel* LineStart() const { return reinterpret_cast<Pixel*>(CurrentLine()); }
};

static_assert(sizeof(PackedRaster24::Pixel) == 3);

} // namespace BitmapSpace
