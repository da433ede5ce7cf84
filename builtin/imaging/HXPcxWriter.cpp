#include "HXPcxWriter.h"

#include <algorithm>
#include <span>

#include "HXImageFrame.h"
#include "HXImageWriterSupport.h"
#include "HXPackedBitmap.h"

namespace {

constexpr uint8_t kMaxRun = 63;

// Runs stop at the end of each plane's line so that every reader decodes them alike. The
// output is sized for the worst case (two bytes for each) before encoding.
void EncodeLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * line.size());
    uint8_t* p = out.data() + start;
    const uint8_t* in = line.data();
    const uint8_t* const end = in + line.size();
    while (in < end) {
        const uint8_t value = *in;
        const uint8_t* run = in + 1;
        while (run < end && run - in < kMaxRun && *run == value) {
            ++run;
        }
        // A count byte goes first for a run, or for a single byte that would read as a count;
        // written without a branch, since which one it is follows the picture, not a pattern.
        const auto count = static_cast<uint8_t>(run - in);
        const std::size_t counted = static_cast<std::size_t>((count > 1) | (value >= 0xC0));
        p[0] = static_cast<uint8_t>(0xC0 | count);
        p[counted] = value;
        p += 1 + counted;
        in = run;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

} // namespace

bool HXEncodePcx(const HXPackedBitmap& frame, std::vector<uint8_t>& out) {
    if (!HXIsWritableFrame(frame)) {
        return false;
    }
    const bool indexed = frame.BitCount() == 8;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    const uint8_t planes = indexed ? 1 : 3;
    // Lines are an even number of bytes long; the filler bytes are zero.
    const auto bytesPerLine = static_cast<uint16_t>((width + 1) & ~1);
    const std::array<MRPRGBQUAD, 256> table = HXFrameColours(frame);

    out.clear();
    out.reserve(128 + std::size_t(width) * 3 * std::size_t(height) + 769);
    out.push_back(0x0A); // manufacturer
    out.push_back(5);    // version 3.0 with a palette
    out.push_back(1);    // run-length encoded
    out.push_back(8);    // bits per pixel and plane
    HXPutLE16(out, 0);
    HXPutLE16(out, 0);
    HXPutLE16(out, static_cast<uint32_t>(width - 1));
    HXPutLE16(out, static_cast<uint32_t>(height - 1));
    HXPutLE16(out, 72);
    HXPutLE16(out, 72);
    for (std::size_t i = 0; i < 16; ++i) { // header palette: the first 16 colours
        out.push_back(table[i].rgbRed);
        out.push_back(table[i].rgbGreen);
        out.push_back(table[i].rgbBlue);
    }
    out.push_back(0); // reserved
    out.push_back(planes);
    HXPutLE16(out, bytesPerLine);
    HXPutLE16(out, 1); // colour palette
    HXPutLE16(out, 0);
    HXPutLE16(out, 0);
    out.resize(128, 0);

    std::vector<uint8_t> line(bytesPerLine, 0);
    std::vector<uint8_t> planesLine(std::size_t{bytesPerLine} * 3, 0);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* p = HXFrameRowFromTop(frame, row);
        if (indexed) {
            std::copy_n(p, width, line.begin());
            EncodeLine(line, out);
            continue;
        }
        // Red, green and blue lines from blue-green-red pixels, in one pass.
        uint8_t* red = planesLine.data();
        uint8_t* green = red + bytesPerLine;
        uint8_t* blue = green + bytesPerLine;
        for (int32_t x = 0; x < width; ++x) {
            blue[x] = p[3 * x];
            green[x] = p[3 * x + 1];
            red[x] = p[3 * x + 2];
        }
        for (int plane = 0; plane < 3; ++plane) {
            EncodeLine(
                std::span(planesLine).subspan(plane * std::size_t{bytesPerLine}, bytesPerLine),
                out);
        }
    }
    if (indexed) {
        out.push_back(0x0C);
        for (std::size_t i = 0; i < 256; ++i) {
            out.push_back(table[i].rgbRed);
            out.push_back(table[i].rgbGreen);
            out.push_back(table[i].rgbBlue);
        }
    }
    return true;
}
