/*
 * Serialises an in-memory frame into a complete uncompressed bitmap file in a byte vector. The
 * frame is checked first, so on refusal the vector keeps its old contents. After that the file
 * header, info header, colour table and pixel rows are appended strictly in order, since the sizes
 * and offset written early count on what follows.
 */
#include "HXBmpWriter.h"

#include "HXImageWriterSupport.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "mrprowstride.h"

namespace {

// 72 / 0.0254 = 2834.6, rounded up.
constexpr uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

} // namespace

bool HXEncodeBmp(const HXPackedBitmap& frame, std::vector<uint8_t>& out) {
    if (!HXIsWritableFrame(frame)) {
        return false;
    }
    const MRPBITMAPINFOHEADER& source = *frame.GetHeader();
    const uint16_t bits = source.biBitCount;
    const uint32_t colours = bits == 8 ? 256 : 0;
    const auto imageSize =
        static_cast<uint32_t>(MRPRowStride(source.biWidth, bits) * uint32_t(source.biHeight));
    // File header, info header, then four bytes per colour: 14 + 40 = 54 for 24 bits, 54 + 1024 =
    // 1078 for 8 bits.
    const uint32_t dataOffset = 14 + 40 + 4 * colours;

    out.clear();
    out.reserve(dataOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    HXPutLE32(out, dataOffset + imageSize);
    HXPutLE32(out, 0);
    HXPutLE32(out, dataOffset);

    HXPutLE32(out, 40);
    HXPutLE32(out, static_cast<uint32_t>(source.biWidth));
    HXPutLE32(out, static_cast<uint32_t>(source.biHeight));
    HXPutLE16(out, 1);
    HXPutLE16(out, bits);
    HXPutLE32(out, MRP_BI_RGB);
    HXPutLE32(out, imageSize);
    HXPutLE32(out, kPixelsPerMetre);
    HXPutLE32(out, kPixelsPerMetre);
    HXPutLE32(out, colours);
    HXPutLE32(out, 0);

    const std::array<MRPRGBQUAD, 256> table = HXFrameColours(frame);
    for (uint32_t i = 0; i < colours; ++i) {
        out.push_back(table[i].rgbBlue);
        out.push_back(table[i].rgbGreen);
        out.push_back(table[i].rgbRed);
        out.push_back(0);
    }
    // A frame's rows are already in the file's order and padding.
    const uint8_t* bitsStart = frame.GetBits();
    out.insert(out.end(), bitsStart, bitsStart + imageSize);
    return true;
}
