// Size limits shared by every still-image reader.
#pragma once

#include <cstdint>

// Neither side may exceed 32 767 (row and column counters elsewhere are 16-bit signed) and
// the picture may hold at most 2^28 pixels (16384 x 16384), so that a damaged header can
// never ask for more than 768 MB of frame.
inline constexpr int64_t kHXMaxImageSide = 32767;
inline constexpr uint64_t kHXMaxImagePixels = uint64_t{1} << 28;

inline bool HXImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kHXMaxImageSide && height <= kHXMaxImageSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kHXMaxImagePixels;
}
