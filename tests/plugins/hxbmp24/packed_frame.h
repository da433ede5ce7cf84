// Packed images as the host builds them: header, colour table, bottom-up rows padded to 4.
#ifndef TESTS_HXBMP24_PACKED_FRAME_H
#define TESTS_HXBMP24_PACKED_FRAME_H

#include "mrpplugin.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hxbmp24_test {

using Rgb = std::array<uint8_t, 3>; // red, green, blue

class PackedFrame {
public:
    // 24-bit frames have no table; 8-bit frames reserve 256 entries and keep biClrUsed 0.
    PackedFrame(int width, int height, int bitCount);

    MRPBITMAPINFOHEADER& Header();
    MRPRGBQUAD* Table();
    uint8_t* Row(int memoryRow);
    std::size_t Stride() const { return stride_; }
    void* Data() { return bytes_.data(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

    // Pixels in screen order (top row first): for 24-bit frames from RGB triples, and the
    // palette indices of 8-bit frames.
    void SetScreenPixels(const std::vector<Rgb>& pixels);
    std::vector<uint8_t> ScreenIndices();

private:
    int width_;
    int height_;
    std::size_t tableBytes_;
    std::size_t stride_;
    std::vector<uint8_t> bytes_;
};

MRPIMAGEDATAFORMAT ImageFormat(const MRPBITMAPINFOHEADER& header);
MRPFILTERDATA FilterData(PackedFrame& source, PackedFrame& destination);

} // namespace hxbmp24_test

#endif
