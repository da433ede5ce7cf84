// Walks the 256-entry colour table of an 8-bit packed bitmap.
#pragma once

#include "BitmapSpace/PackedBitmap.h"

namespace BitmapSpace {

class PackedPalette {
public:
    PackedPalette() = default;
    // The same bitmap, at its first colour.
    PackedPalette(const PackedPalette& other);
    PackedPalette& operator=(const PackedPalette& other) = default;
    // Throws Parameter unless the bitmap is a supported 8-bit bitmap.
    void Initialize(BitmapInfo& info);

    static unsigned ColourCount() { return 256; }
    // The current entry; the walk then moves on. Throws Precondition past the last entry.
    MRPRGBQUAD& NextColour();
    void Reset();
    BitmapInfo* GetBitmap() const { return m_info; }

    bool operator==(const PackedPalette& other) const { return m_info == other.m_info; }
    bool operator!=(const PackedPalette& other) const { return m_info != other.m_info; }

private:
    MRPRGBQUAD* First() const;

    MRPRGBQUAD* m_next = nullptr;
    BitmapInfo* m_info = nullptr;
};

} // namespace BitmapSpace
