/*
 * Decodes PCX pictures from memory into 8-bit or 24-bit frames. The header is parsed into a
 * layout, which both the information query and the decoder use. The decoder then picks the colour
 * table, checks that the data could fill the picture, makes the frame and converts one scan line
 * after another into its row. The stream keeps its position and any unfinished run between lines,
 * so lines must be taken in order. Failure at any step gives null, not a partial frame.
 */
#include "HXPcxReader.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <vector>

#include "HXByteReader.h"
#include "HXImageFrame.h"
#include "HXImageLimits.h"
#include "HXPackedBitmap.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailerSize = 769; // marker 0x0C and 256 RGB triples
constexpr uint8_t kTrailerMarker = 0x0C;

struct PcxLayout {
    bool encoded = true;
    uint8_t bits = 0;
    uint8_t planes = 0;
    // Counts one plane's line; a full scan line takes this many bytes for each plane.
    uint16_t bytesPerLine = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool TrueColour() const { return bits == 8 && planes >= 3; }
    bool UsesTrailer() const { return bits == 8 && planes == 1; }
};

// On failure the layout may be partly filled, so callers use it only after true.
bool ParseLayout(std::span<const uint8_t> bytes, PcxLayout& layout) {
    if (bytes.size() < kHeaderSize || bytes[0] != 0x0A || bytes[2] > 1) {
        return false;
    }
    const uint8_t* h = bytes.data();
    layout.encoded = h[2] == 1;
    layout.bits = h[3];
    const int32_t xMin = HXLoadLE16(h + 4);
    const int32_t yMin = HXLoadLE16(h + 6);
    const int32_t xMax = HXLoadLE16(h + 8);
    const int32_t yMax = HXLoadLE16(h + 10);
    layout.planes = h[65];
    layout.bytesPerLine = HXLoadLE16(h + 66);
    if (xMax < xMin || yMax < yMin) {
        return false;
    }
    // Both corners are inclusive: 0 to 639 makes 640 columns. In 32 bits 0 to 65535 gives 65536,
    // which the size check refuses.
    layout.width = xMax - xMin + 1;
    layout.height = yMax - yMin + 1;
    if (!HXImageSizeAllowed(layout.width, layout.height)) {
        return false;
    }
    const bool supported =
        (layout.bits == 1 && layout.planes >= 1 && layout.planes <= 4) ||
        ((layout.bits == 2 || layout.bits == 4) && layout.planes == 1) ||
        (layout.bits == 8 && (layout.planes == 1 || layout.planes == 3 || layout.planes == 4));
    if (!supported) {
        return false;
    }
    // Rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. Lines may be longer,
    // but a shorter one would make ConvertLine read outside its plane.
    const uint64_t needed = (uint64_t(layout.width) * layout.bits + 7) / 8;
    return layout.bytesPerLine >= needed;
}

// Scan lines of all planes in turn. A run may carry on into the next line, as some writers
// let it; decoding stops once the last line is full.
class PcxLineStream {
public:
    PcxLineStream(std::span<const uint8_t> data, bool encoded)
        : m_next(data.data()), m_end(data.data() + data.size()), m_encoded(encoded) {}

    // Fills the whole line, or returns false when the data runs out, with the line perhaps partly
    // written.
    bool Next(std::span<uint8_t> line) {
        uint8_t* out = line.data();
        uint8_t* const outEnd = out + line.size();
        if (!m_encoded) {
            if (static_cast<std::size_t>(m_end - m_next) < line.size()) {
                return false;
            }
            std::copy(m_next, m_next + line.size(), out);
            m_next += line.size();
            return true;
        }
        // Locals, because stores through a byte pointer may alias any member.
        const uint8_t* next = m_next;
        const uint8_t* const end = m_end;
        std::size_t left = m_left;
        uint8_t value = m_value;
        bool ok = true;
        while (out < outEnd) {
            if (left != 0) {
                // What does not fit stays in `left` and opens the next line.
                const std::size_t take = std::min<std::size_t>(left, outEnd - out);
                if (take <= 8 && outEnd - out >= 8) {
                    // Runs are mostly a byte or two, where a library fill costs more than the
                    // run: store eight copies and keep only `take` (the rest is overwritten).
                    const uint64_t pattern = value * 0x0101010101010101ull;
                    std::memcpy(out, &pattern, 8);
                } else {
                    std::fill_n(out, take, value);
                }
                out += take;
                left -= take;
                continue;
            }
            // Literal bytes dominate photographic pictures: take eight at a time while none of
            // them has both top bits set (a run marker).
            while (outEnd - out >= 8 && end - next >= 8) {
                uint64_t word;
                std::memcpy(&word, next, 8);
                // The shift puts each byte's bit 6 under its bit 7, so the mask keeps a bit only
                // where both are set: 0xC5 stops the loop, 0x85 does not. None of the eight is
                // consumed then; the code below takes them singly.
                if ((word & (word << 1) & 0x8080808080808080ull) != 0) {
                    break;
                }
                std::memcpy(out, next, 8);
                out += 8;
                next += 8;
            }
            if (out == outEnd) {
                break;
            }
            if (next == end) {
                ok = false;
                break;
            }
            const uint8_t byte = *next++;
            if ((byte & 0xC0) != 0xC0) {
                *out++ = byte;
                continue;
            }
            if (next == end) {
                ok = false;
                break;
            }
            // The low six bits are the count: 0xC5 0x20 gives five bytes of 0x20. A count of zero
            // writes nothing, and decoding goes on with the next byte.
            left = byte & 0x3Fu;
            value = *next++;
        }
        m_next = next;
        m_left = left;
        m_value = value;
        return ok;
    }

private:
    const uint8_t* m_next;
    const uint8_t* m_end;
    bool m_encoded;
    std::size_t m_left = 0;
    uint8_t m_value = 0;
};

// Turns one scan line into `width` pixels, ignoring filler beyond them. `target` needs room for
// `width` bytes, or three times that for true colour.
void ConvertLine(const PcxLayout& layout, std::span<const uint8_t> line, uint8_t* target) {
    const std::size_t plane = layout.bytesPerLine;
    const int32_t width = layout.width;
    if (layout.TrueColour()) {
        const uint8_t* red = line.data();
        const uint8_t* green = red + plane;
        const uint8_t* blue = green + plane;
        for (int32_t x = 0; x < width; ++x) {
            // The file's planes run red, green, blue, while the frame stores blue first.
            target[3 * x + 0] = blue[x];
            target[3 * x + 1] = green[x];
            target[3 * x + 2] = red[x];
        }
    } else if (layout.bits == 8) {
        std::copy_n(line.begin(), width, target);
    } else if (layout.bits == 1) {
        for (int32_t x = 0; x < width; ++x) {
            const unsigned shift = 7u - static_cast<unsigned>(x) % 8u;
            uint8_t index = 0;
            for (unsigned p = 0; p < layout.planes; ++p) {
                // Plane p supplies bit p of the index. Pixel 10 lies in byte 1 at shift 5; set in
                // planes 0 and 2 only, it becomes index 5.
                index |= static_cast<uint8_t>(((line[p * plane + x / 8] >> shift) & 1u) << p);
            }
            target[x] = index;
        }
    } else {
        const unsigned perByte = 8u / layout.bits;
        const unsigned mask = (1u << layout.bits) - 1;
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: at 2 bits, pixel 5 is in byte 1 at
            // shift 8 - 2 * 2 = 4.
            const unsigned shift = 8u - layout.bits * (static_cast<unsigned>(x) % perByte + 1);
            target[x] = static_cast<uint8_t>((line[x / perByte] >> shift) & mask);
        }
    }
}

} // namespace

bool HXIsPcxData(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x0A && bytes[1] <= 5 && bytes[1] != 1 && bytes[2] <= 1;
}

bool HXReadPcxInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info) {
    PcxLayout layout;
    if (!ParseLayout(bytes, layout)) {
        return false;
    }
    info.width = layout.width;
    info.height = layout.height;
    // Depth counts all planes: 1 bit in 4 planes gives 4, and 8 bits in 4 planes gives 32, though
    // that loads as 24.
    info.bitsPerPixel = static_cast<uint16_t>(layout.bits * layout.planes);
    return true;
}

std::unique_ptr<HXPackedBitmap> HXDecodePcx(std::span<const uint8_t> bytes) {
    PcxLayout layout;
    if (!ParseLayout(bytes, layout)) {
        return nullptr;
    }
    std::size_t dataEnd = bytes.size();
    std::array<MRPRGBQUAD, 256> colours{};
    if (layout.UsesTrailer()) {
        // Without its table an 8-bit picture cannot be shown faithfully.
        if (bytes.size() < kHeaderSize + kTrailerSize ||
            bytes[bytes.size() - kTrailerSize] != kTrailerMarker) {
            return nullptr;
        }
        // Cutting the table off keeps the stream from decoding it as pixels when the data falls
        // short.
        dataEnd = bytes.size() - kTrailerSize;
        const uint8_t* rgb = bytes.data() + dataEnd + 1;
        for (std::size_t i = 0; i < 256; ++i) {
            colours[i] = MRPRGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
        }
    } else if (layout.bits == 1 && layout.planes == 1) {
        // Entry 0 stays black, so a set bit shows white.
        colours[1] = MRPRGBQUAD{255, 255, 255, 0};
    } else if (!layout.TrueColour()) {
        // The header's 16 colours suffice, as these layouts yield indices of 15 at most.
        const uint8_t* rgb = bytes.data() + 16;
        for (std::size_t i = 0; i < 16; ++i) {
            colours[i] = MRPRGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
        }
    }
    const std::span<const uint8_t> data = bytes.subspan(kHeaderSize, dataEnd - kHeaderSize);
    const std::size_t lineBytes = std::size_t{layout.bytesPerLine} * layout.planes;
    // Two bytes of run stand for at most 63 bytes of line.
    const uint64_t picture = uint64_t(lineBytes) * uint64_t(layout.height);
    // 63 / 2 is rounded up to 32 so that no complete file is refused. A picture of 640 x 480 bytes
    // is 307200, so it needs at least 9600 bytes of data. Testing before the frame is made stops a
    // tiny file from claiming a huge one.
    const uint64_t most = layout.encoded ? uint64_t(data.size()) * 32 : data.size();
    if (picture > most) {
        return nullptr;
    }
    // Enough because ConvertLine writes every pixel of a row and a failed line drops the frame.
    constexpr HXFramePixels kPixels = HXFramePixels::PaddingZeroed;
    auto frame = layout.TrueColour()
                     ? HXMakeTrueColourFrame(layout.width, layout.height, kPixels)
                     : HXMakeIndexedFrame(layout.width, layout.height, colours, kPixels);
    if (frame == nullptr) {
        return nullptr;
    }
    PcxLineStream stream(data, layout.encoded);
    std::vector<uint8_t> line(lineBytes);
    for (int32_t row = 0; row < layout.height; ++row) {
        if (!stream.Next(line)) {
            return nullptr;
        }
        ConvertLine(layout, line, HXFrameRowFromTop(*frame, row));
    }
    return frame;
}
