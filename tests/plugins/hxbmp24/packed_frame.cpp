/*
 * Builds an image as one contiguous buffer of header, optional colour table and rows, and converts
 * between that layout and pixels in screen order. The accessors compute their addresses from the
 * sizes fixed at construction, so the buffer must not be resized afterwards. The free functions
 * wrap a header or a pair of frames in the records that the exports take.
 */
#include "packed_frame.h"
#include "mrprowstride.h"

#include <cstring>

namespace hxbmp24_test {

PackedFrame::PackedFrame(int width, int height, int bitCount)
    : width_(width), height_(height), tableBytes_(bitCount <= 8 ? 1024 : 0),
      stride_(MRPRowStride(width, uint32_t(bitCount))) {
    // The zero fill also clears the row padding and biClrUsed. A 5 by 3 frame of 24 bits has
    // 15-byte rows padded to 16, so it needs 40 + 0 + 48 bytes.
    bytes_.assign(sizeof(MRPBITMAPINFOHEADER) + tableBytes_ + stride_ * std::size_t(height), 0);
    MRPBITMAPINFOHEADER& header = Header();
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitCount);
    header.biCompression = MRP_BI_RGB;
    header.biSizeImage = uint32_t(stride_ * std::size_t(height));
}

MRPBITMAPINFOHEADER& PackedFrame::Header() {
    return *reinterpret_cast<MRPBITMAPINFOHEADER*>(bytes_.data());
}

MRPRGBQUAD* PackedFrame::Table() {
    return reinterpret_cast<MRPRGBQUAD*>(bytes_.data() + sizeof(MRPBITMAPINFOHEADER));
}

uint8_t* PackedFrame::Row(int memoryRow) {
    return bytes_.data() + sizeof(MRPBITMAPINFOHEADER) + tableBytes_ +
           std::size_t(memoryRow) * stride_;
}

void PackedFrame::SetScreenPixels(const std::vector<Rgb>& pixels) {
    for (int y = 0; y < height_; ++y) {
        // Rows are stored bottom-up: with height 3, screen row 0 goes to memory row 2.
        uint8_t* row = Row(height_ - 1 - y);
        for (int x = 0; x < width_; ++x) {
            const Rgb& rgb = pixels[std::size_t(y * width_ + x)];
            // Bytes lie in blue, green, red order, the reverse of Rgb.
            row[3 * x] = rgb[2];
            row[3 * x + 1] = rgb[1];
            row[3 * x + 2] = rgb[0];
        }
    }
}

std::vector<uint8_t> PackedFrame::ScreenIndices() {
    std::vector<uint8_t> indices;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = Row(height_ - 1 - y);
        // Copies width_ bytes and not the stride, which leaves the padding out.
        indices.insert(indices.end(), row, row + width_);
    }
    return indices;
}

MRPIMAGEDATAFORMAT ImageFormat(const MRPBITMAPINFOHEADER& header) {
    MRPIMAGEDATAFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.size = sizeof format;
    format.streamKind = MRP_FILTER_VIDEO;
    format.header = header;
    return format;
}

MRPFILTERDATA FilterData(PackedFrame& source, PackedFrame& destination) {
    // The record points into both frames, so they must outlive it.
    return {sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, source.Data(), destination.Data()};
}

} // namespace hxbmp24_test
