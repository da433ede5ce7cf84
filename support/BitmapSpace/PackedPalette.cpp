/*
 * Moves through the colour table with a pointer that Reset puts back to the first entry.
 */
#include "BitmapSpace/PackedPalette.h"

#include "ExceptionSpace/Exceptions.h"

namespace BitmapSpace {

// Unlike the defaulted assignment, which also takes over the walk's position, a copy starts again.
PackedPalette::PackedPalette(const PackedPalette& other) : m_info(other.m_info) {
    Reset();
}

void PackedPalette::Initialize(BitmapInfo& info) {
    if (!IsSupported(info) || info.biBitCount != 8) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>();
    }
    m_info = &info;
    Reset();
}

MRPRGBQUAD* PackedPalette::First() const {
    return m_info == nullptr ? nullptr
                             : reinterpret_cast<MRPRGBQUAD*>(
                                   reinterpret_cast<unsigned char*>(m_info) + kInfoSize);
}

MRPRGBQUAD& PackedPalette::NextColour() {
    // m_next is null until Initialize succeeds; afterwards the walk ends one past entry 255.
    if (m_next == nullptr || m_next == First() + ColourCount()) {
        ExceptionSpace::Throw<ExceptionSpace::Precondition>("PackedPalette has no further colour");
    }
    return *m_next++;
}

void PackedPalette::Reset() {
    m_next = First();
}

} // namespace BitmapSpace
