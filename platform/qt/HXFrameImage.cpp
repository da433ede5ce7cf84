/*
 * Copies an uncompressed frame into a QImage with pixels of its own, top row first. The depth
 * picks the image format, the rows are copied one by one, and an indexed image gets its colour
 * table last. Input that cannot be shown gives a null image.
 */
#include "HXFrameImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

QImage FrameToImage(const HXPackedBitmap& frame) {
    const MRPBITMAPINFOHEADER* header = frame.GetHeader();
    if (!frame.IsValid() || header == nullptr || header->biCompression != 0) {
        return {};
    }
    const int width = frame.Width();
    const int height = std::abs(frame.Height());
    // A positive biHeight means that the bottom row is stored first.
    const bool bottomUp = header->biHeight > 0;
    QImage::Format format = QImage::Format_Invalid;
    switch (frame.BitCount()) {
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 16:
        format = QImage::Format_RGB555;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        return {};
    }
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, format);
    const uint32_t stride = frame.GetRowStride();
    // The two strides may differ; the smaller one keeps the copy inside both the source row and
    // the scan line.
    const std::size_t rowBytes = std::min<std::size_t>(stride, image.bytesPerLine());
    // All rows must lie within the frame's pixel capacity, or the loop would read past it.
    if (static_cast<std::size_t>(stride) * height > frame.GetPixelCapacity()) {
        return {};
    }
    const uint8_t* bits = frame.GetBits();
    for (int y = 0; y < height; ++y) {
        // In a bottom-up frame of 4 rows, image row 0 comes from stored row 3.
        const int row = bottomUp ? height - 1 - y : y;
        std::memcpy(image.scanLine(y), bits + static_cast<std::size_t>(row) * stride, rowBytes);
    }
    if (format == QImage::Format_Indexed8) {
        // Starting with 256 black entries gives a colour to every 8-bit index, even when the frame
        // has a shorter table or none.
        QList<QRgb> table(256, qRgb(0, 0, 0));
        const MRPRGBQUAD* colours = frame.GetColours();
        const uint32_t count = std::min<uint32_t>(frame.GetColourCount(), 256);
        for (uint32_t i = 0; colours != nullptr && i < count; ++i) {
            table[static_cast<int>(i)] =
                qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
        }
        image.setColorTable(table);
    }
    return image;
}
