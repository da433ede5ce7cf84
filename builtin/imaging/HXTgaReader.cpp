/*
 * Decodes Targa image data held in memory, or reports only its size and depth from the header.
 * ParseLayout turns the 18-byte header into a TgaLayout, and both entry points start from it, so
 * they refuse the same headers. Decoding then checks that enough data follows, makes the frame
 * with its colours, and row by row asks TgaPixelStream for raw pixels that ConvertRow writes into
 * the frame. The stream keeps its place inside a packet between rows, so rows must be fetched in
 * file order. A bad header, short data or a bad colour index gives null, not a partial picture.
 */
#include "HXTgaReader.h"

#include <array>
#include <cstring>
#include <vector>

#include "HXByteReader.h"
#include "HXImageFrame.h"
#include "HXImageLimits.h"
#include "HXPackedBitmap.h"

namespace {

constexpr std::size_t kHeaderSize = 18;

enum class TgaKind { ColourMapped, TrueColour, Grey };

// Meaningful only after ParseLayout has returned true, since a refused header can leave it half
// filled.
struct TgaLayout {
    TgaKind kind = TgaKind::TrueColour;
    bool runLength = false;
    bool hasMap = false;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t pixelBits = 0;
    bool topOrigin = false;
    bool rightToLeft = false;
    // Both offsets count from the start of the file, not from the end of the header.
    std::size_t mapOffset = 0;
    std::size_t dataOffset = 0;

    // Rounds up to whole bytes, so 15-bit pixels take (15 + 7) / 8 = 2 bytes.
    std::size_t PixelBytes() const { return (pixelBits + 7u) / 8u; }
    std::size_t MapEntryBytes() const { return (mapEntryBits + 7u) / 8u; }
};

bool ParseLayout(std::span<const uint8_t> bytes, TgaLayout& layout) {
    if (bytes.size() < kHeaderSize) {
        return false;
    }
    const uint8_t* h = bytes.data();
    const uint8_t idLength = h[0];
    const uint8_t mapType = h[1];
    const uint8_t imageType = h[2];
    if (mapType > 1) {
        return false;
    }
    layout.hasMap = mapType == 1;
    layout.runLength = imageType >= 9;
    // The low three bits give the kind for plain and run-length types alike: 9, 10 and 11 become
    // 1, 2 and 3.
    switch (imageType & 7u) {
    case 1:
        layout.kind = TgaKind::ColourMapped;
        break;
    case 2:
        layout.kind = TgaKind::TrueColour;
        break;
    case 3:
        layout.kind = TgaKind::Grey;
        break;
    default:
        return false;
    }
    // The mask also lets through values such as 17, whose low bits are 1, so the whole type is
    // checked as well.
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11) {
        return false;
    }
    layout.mapFirst = HXLoadLE16(h + 3);
    layout.mapLength = HXLoadLE16(h + 5);
    layout.mapEntryBits = h[7];
    layout.width = HXLoadLE16(h + 12);
    layout.height = HXLoadLE16(h + 14);
    layout.pixelBits = h[16];
    const uint8_t descriptor = h[17];
    layout.topOrigin = (descriptor & 0x20) != 0;
    layout.rightToLeft = (descriptor & 0x10) != 0;
    if (!HXImageSizeAllowed(layout.width, layout.height)) {
        return false;
    }
    // Later code relies on these limits: a pixel of 1 to 4 bytes fits the stream's m_value, and a
    // map that ends by entry 256 fits the colour table.
    switch (layout.kind) {
    case TgaKind::ColourMapped:
        if (!layout.hasMap || layout.pixelBits != 8 || layout.mapLength == 0 ||
            uint32_t{layout.mapFirst} + layout.mapLength > 256) {
            return false;
        }
        if (layout.mapEntryBits != 15 && layout.mapEntryBits != 16 && layout.mapEntryBits != 24 &&
            layout.mapEntryBits != 32) {
            return false;
        }
        break;
    case TgaKind::TrueColour:
        if (layout.pixelBits != 15 && layout.pixelBits != 16 && layout.pixelBits != 24 &&
            layout.pixelBits != 32) {
            return false;
        }
        break;
    case TgaKind::Grey:
        if (layout.pixelBits != 8 && layout.pixelBits != 16) {
            return false;
        }
        break;
    }
    layout.mapOffset = kHeaderSize + idLength;
    // A map is stepped over even when the picture is not colour-mapped. With a 5-byte id and 256
    // entries of 24 bits, the map starts at 18 + 5 = 23 and the pixels at 23 + 768 = 791.
    const std::size_t mapBytes =
        layout.hasMap ? std::size_t{layout.mapLength} * layout.MapEntryBytes() : 0;
    layout.dataOffset = layout.mapOffset + mapBytes;
    return true;
}

// Greyscale with alpha is stored in 16 bits but holds 8 bits of picture and loads as 8-bit;
// the depth reported must agree with the depth loaded.
uint16_t StoredBits(const TgaLayout& layout) {
    return layout.kind == TgaKind::Grey ? 8 : layout.pixelBits;
}

// 5-5-5 colour with the top bit unused (it is alpha or nothing).
void Put555(uint16_t value, uint8_t* bgr) {
    // Blue lies in the lowest five bits and red in the highest, so 0x7C00 is red alone.
    bgr[0] = HXExpandChannel(value & 31u, 5);
    bgr[1] = HXExpandChannel((value >> 5) & 31u, 5);
    bgr[2] = HXExpandChannel((value >> 10) & 31u, 5);
}

// Fills only the entries the file stores and leaves the others as the caller set them: a first
// entry of 16 and a length of 16 write colours 16 to 31. False when the map runs past the end of
// the data.
bool ReadColourMap(const TgaLayout& layout, std::span<const uint8_t> bytes,
                   std::array<MRPRGBQUAD, 256>& colours) {
    const std::size_t entryBytes = layout.MapEntryBytes();
    HXByteReader reader(bytes);
    std::span<const uint8_t> map;
    if (!reader.Seek(layout.mapOffset) ||
        !reader.Take(std::size_t{layout.mapLength} * entryBytes, map)) {
        return false;
    }
    for (std::size_t i = 0; i < layout.mapLength; ++i) {
        const uint8_t* e = map.data() + i * entryBytes;
        MRPRGBQUAD& colour = colours[layout.mapFirst + i];
        if (entryBytes == 2) {
            uint8_t bgr[3];
            Put555(HXLoadLE16(e), bgr);
            colour = MRPRGBQUAD{bgr[0], bgr[1], bgr[2], 0};
        } else {
            colour = MRPRGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    return true;
}

// Raw pixels of the picture in file order, whether stored plainly or as packets; packets may
// run on from one row into the next but never past the last pixel.
class TgaPixelStream {
public:
    TgaPixelStream(std::span<const uint8_t> data, std::size_t pixelBytes, bool runLength)
        : m_reader(data), m_pixelBytes(pixelBytes), m_runLength(runLength) {}

    // The next `count` pixels; `scratch` holds them when they are not stored contiguously.
    bool Next(std::size_t count, std::vector<uint8_t>& scratch, const uint8_t*& pixels) {
        // Plain pixels already lie together, so the result points into the reader's span and
        // scratch stays untouched.
        if (!m_runLength) {
            std::span<const uint8_t> row;
            if (!m_reader.Take(count * m_pixelBytes, row)) {
                return false;
            }
            pixels = row.data();
            return true;
        }
        // Packets are unpacked into scratch, so these pixels last only until the next call that
        // uses it.
        scratch.resize(count * m_pixelBytes);
        uint8_t* out = scratch.data();
        std::size_t done = 0;
        while (done < count) {
            if (m_left == 0 && !StartPacket()) {
                return false;
            }
            // A packet may hold more than this call wants. With rows of 10 pixels and a packet of
            // 16, the first call takes 10 and leaves m_left at 6; the next takes those 6 before it
            // starts another packet.
            const std::size_t take = std::min(m_left, count - done);
            if (m_repeat) {
                Repeat(out + done * m_pixelBytes, take);
            } else {
                std::span<const uint8_t> literal;
                if (!m_reader.Take(take * m_pixelBytes, literal)) {
                    return false;
                }
                std::memcpy(out + done * m_pixelBytes, literal.data(), literal.size());
            }
            m_left -= take;
            done += take;
        }
        pixels = scratch.data();
        return true;
    }

    // Whether a packet is still open after the last pixel (it would run past the picture).
    bool Overran() const { return m_left != 0; }

private:
    template <std::size_t N> void RepeatAs(uint8_t* out, std::size_t count) const {
        // A local copy: stores through a byte pointer may alias the member.
        uint8_t value[N];
        std::memcpy(value, m_value.data(), N);
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(out + i * N, value, N);
        }
    }
    void Repeat(uint8_t* out, std::size_t count) const {
        switch (m_pixelBytes) {
        case 1:
            std::memset(out, m_value[0], count);
            break;
        case 2:
            RepeatAs<2>(out, count);
            break;
        case 3:
            RepeatAs<3>(out, count);
            break;
        // Only 4 bytes remain here, because ParseLayout admits no pixel wider than 32 bits.
        default:
            RepeatAs<4>(out, count);
            break;
        }
    }

    // Reads the head byte and, for a repeat packet, the one pixel to repeat. Literal pixels stay
    // in the reader for Next to take piece by piece.
    bool StartPacket() {
        uint8_t head = 0;
        if (!m_reader.ReadU8(head)) {
            return false;
        }
        // The low seven bits hold the count less one, and the top bit marks a repeat: 0x85 stands
        // for 6 equal pixels, 0x00 for a single literal one.
        m_left = (head & 0x7Fu) + 1u;
        m_repeat = (head & 0x80u) != 0;
        if (m_repeat) {
            std::span<const uint8_t> value;
            if (!m_reader.Take(m_pixelBytes, value)) {
                return false;
            }
            std::memcpy(m_value.data(), value.data(), m_pixelBytes);
        }
        return true;
    }

    HXByteReader m_reader;
    std::size_t m_pixelBytes;
    bool m_runLength;
    // Pixels of the current packet not yet handed out; it must survive between calls to Next.
    std::size_t m_left = 0;
    bool m_repeat = false;
    std::array<uint8_t, 4> m_value{};
};

// Writes one byte a pixel for colour-mapped and grey pictures, and blue, green, red for true
// colour. Fails only when a pixel names a colour outside the stored map.
bool ConvertRow(const TgaLayout& layout, const uint8_t* source, uint8_t* target) {
    const int32_t width = layout.width;
    // Grey is never 24 bits, so this is true colour with its bytes already in frame order; only a
    // left-to-right row can be copied whole.
    if (!layout.rightToLeft && layout.kind != TgaKind::ColourMapped && layout.pixelBits == 24) {
        std::memcpy(target, source, static_cast<std::size_t>(width) * 3);
        return true;
    }
    if (!layout.rightToLeft && layout.kind == TgaKind::Grey && layout.pixelBits == 8) {
        std::memcpy(target, source, static_cast<std::size_t>(width));
        return true;
    }
    for (int32_t i = 0; i < width; ++i) {
        // A right-to-left row is mirrored: at width 4 the first pixel read lands in column 3.
        const int32_t x = layout.rightToLeft ? width - 1 - i : i;
        const uint8_t* p = source + static_cast<std::size_t>(i) * layout.PixelBytes();
        switch (layout.kind) {
        case TgaKind::ColourMapped:
            // Pixel values are absolute, not relative to mapFirst: with a first entry of 16 and a
            // length of 16, both 15 and 32 are refused. The first test is needed because a
            // negative difference would pass the second.
            if (p[0] < layout.mapFirst || p[0] - layout.mapFirst >= layout.mapLength) {
                return false;
            }
            target[x] = p[0];
            break;
        case TgaKind::Grey:
            target[x] = p[0]; // a second byte, when present, is alpha
            break;
        case TgaKind::TrueColour:
            if (layout.pixelBits <= 16) {
                Put555(HXLoadLE16(p), target + 3 * x);
            } else {
                // Of a 32-bit pixel the fourth byte is dropped.
                std::memcpy(target + 3 * x, p, 3);
            }
            break;
        }
    }
    return true;
}

} // namespace

// Looks at the header alone, so it can succeed on data that HXDecodeTga refuses as too short. info
// is written only on success.
bool HXReadTgaInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info) {
    TgaLayout layout;
    if (!ParseLayout(bytes, layout)) {
        return false;
    }
    info.width = layout.width;
    info.height = layout.height;
    info.bitsPerPixel = StoredBits(layout);
    return true;
}

std::unique_ptr<HXPackedBitmap> HXDecodeTga(std::span<const uint8_t> bytes) {
    TgaLayout layout;
    // subspan needs an offset inside the data, so the offset is tested before it is used.
    if (!ParseLayout(bytes, layout) || layout.dataOffset > bytes.size()) {
        return nullptr;
    }
    const std::span<const uint8_t> data = bytes.subspan(layout.dataOffset);
    const uint64_t pixels = uint64_t(layout.width) * uint64_t(layout.height);
    const std::size_t pixelBytes = layout.PixelBytes();
    // Refuse before allocating when the data cannot hold the picture: plainly stored it needs
    // every byte; a packet of 1 + pixel bytes stands for at most 128 pixels.
    const uint64_t least =
        layout.runLength ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    // For 200 run-length pixels of 3 bytes the least is 2 packets of 4 bytes, 8 in all; stored
    // plainly they need 600. Bytes left over after the picture are accepted.
    if (least > data.size()) {
        return nullptr;
    }

    std::unique_ptr<HXPackedBitmap> frame;
    if (layout.kind == TgaKind::TrueColour) {
        frame = HXMakeTrueColourFrame(layout.width, layout.height, HXFramePixels::PaddingZeroed);
    } else {
        // Starts zeroed, so entries that a short map does not cover are black instead of
        // undefined.
        std::array<MRPRGBQUAD, 256> colours{};
        if (layout.kind == TgaKind::Grey) {
            HXFillGreyRamp(colours);
        } else if (!ReadColourMap(layout, bytes, colours)) {
            return nullptr;
        }
        frame =
            HXMakeIndexedFrame(layout.width, layout.height, colours, HXFramePixels::PaddingZeroed);
    }
    if (frame == nullptr) {
        return nullptr;
    }
    TgaPixelStream stream(data, pixelBytes, layout.runLength);
    std::vector<uint8_t> scratch;
    for (int32_t row = 0; row < layout.height; ++row) {
        const uint8_t* source = nullptr;
        if (!stream.Next(static_cast<std::size_t>(layout.width), scratch, source)) {
            return nullptr;
        }
        // Without the top-origin bit, file row 0 goes to HXFrameRow 0, the order in which
        // HXEncodeTga writes its rows.
        uint8_t* target =
            layout.topOrigin ? HXFrameRowFromTop(*frame, row) : HXFrameRow(*frame, row);
        if (!ConvertRow(layout, source, target)) {
            return nullptr;
        }
    }
    // Only meaningful after the last row; between rows an open packet is normal.
    if (stream.Overran()) {
        return nullptr;
    }
    return frame;
}
