/*
 * Turns raw image header fields into checked sizes, and compares headers, by arithmetic alone.
 */
#include "HXImageLayout.h"
#include "mrprowstride.h"

#include <algorithm>

std::optional<HXImageLayout> ImageLayoutOf(const MRPBITMAPINFOHEADER& header) {
    // INT32_MIN is refused because negating it for a top-down image below would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN ||
        header.biPlanes != 1 || header.biBitCount == 0 || header.biBitCount > 32) {
        return std::nullopt;
    }
    HXImageLayout layout;
    layout.width = static_cast<uint32_t>(header.biWidth);
    layout.topDown = header.biHeight < 0;
    layout.height = static_cast<uint32_t>(layout.topDown ? -header.biHeight : header.biHeight);
    layout.bitCount = header.biBitCount;
    // The product is taken in 64 bits and bounded before the narrowing casts, which the 2^31 limit
    // keeps lossless.
    const uint64_t stride = MRPRowStride(layout.width, layout.bitCount);
    const uint64_t image = stride * layout.height;
    if (image == 0 || image > kMaxImageBytes) {
        return std::nullopt;
    }
    layout.rowStride = static_cast<uint32_t>(stride);
    layout.imageSize = static_cast<std::size_t>(image);
    return layout;
}

uint32_t ImageColourEntries(const MRPBITMAPINFOHEADER& header) {
    if (header.biBitCount == 0 || header.biBitCount > 8) {
        return 0;
    }
    // With 4 bits the table has 16 entries, so a biClrUsed of 300 gives 16 and one of 10 gives 10.
    const uint32_t all = 1u << header.biBitCount;
    return header.biClrUsed == 0 ? all : std::min(header.biClrUsed, all);
}

bool SameImageGeometry(const MRPBITMAPINFOHEADER& a, const MRPBITMAPINFOHEADER& b) {
    // Heights compare with their sign, so top-down and bottom-up images of one size differ.
    return a.biWidth == b.biWidth && a.biHeight == b.biHeight && a.biPlanes == b.biPlanes &&
           a.biBitCount == b.biBitCount && a.biCompression == b.biCompression;
}
