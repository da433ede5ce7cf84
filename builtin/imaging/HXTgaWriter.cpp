#include "HXTgaWriter.h"

#include <cstring>

#include "HXImageFrame.h"
#include "HXImageWriterSupport.h"
#include "HXPackedBitmap.h"

namespace {

constexpr char kFooterSignature[] = "TRUEVISION-XFILE."; // with its terminating zero: 18 bytes

} // namespace

bool HXEncodeTga(const HXPackedBitmap& frame, std::vector<uint8_t>& out) {
    if (!HXIsWritableFrame(frame)) {
        return false;
    }
    const bool indexed = frame.BitCount() == 8;
    const auto width = static_cast<uint32_t>(frame.Width());
    const auto height = static_cast<uint32_t>(frame.Height());
    const std::size_t rowBytes = std::size_t{width} * (indexed ? 1 : 3);

    out.clear();
    out.reserve(18 + (indexed ? 768 : 0) + rowBytes * height + 26);
    out.push_back(0);                  // no image id
    out.push_back(indexed ? 1 : 0);    // colour map present
    out.push_back(indexed ? 1 : 2);    // image type
    HXPutLE16(out, 0);                 // first map entry
    HXPutLE16(out, indexed ? 256 : 0); // map length
    out.push_back(indexed ? 24 : 0);   // map entry bits
    HXPutLE16(out, 0);                 // x origin
    HXPutLE16(out, 0);                 // y origin
    HXPutLE16(out, width);
    HXPutLE16(out, height);
    out.push_back(indexed ? 8 : 24);
    out.push_back(0); // bottom-left origin, no alpha bits

    if (indexed) {
        const std::array<MRPRGBQUAD, 256> table = HXFrameColours(frame);
        for (std::size_t i = 0; i < 256; ++i) {
            out.push_back(table[i].rgbBlue);
            out.push_back(table[i].rgbGreen);
            out.push_back(table[i].rgbRed);
        }
    }
    for (int32_t row = 0; row < frame.Height(); ++row) {
        const uint8_t* p = HXFrameRow(frame, row);
        out.insert(out.end(), p, p + rowBytes);
    }
    HXPutLE32(out, 0); // no extension area
    HXPutLE32(out, 0); // no developer area
    out.insert(out.end(), kFooterSignature, kFooterSignature + sizeof(kFooterSignature));
    return true;
}
