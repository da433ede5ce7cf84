/*
 * Decodes 4-bit and 8-bit run-length bitmaps into colour indices or BGR pixels. The handler
 * accepts a pair of formats and opens a decompressor that holds the output layout; each frame then
 * passes through DecodeRle, which checks the buffer and picks a writer, and on to Decode, which
 * walks the codes. Later frames paint over what the output buffer already holds, so the caller has
 * to pass the previous picture back in. When decoding fails partway, pixels already written stay
 * in the buffer.
 */
#include "HXRleDecompressor.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "HXImageLayout.h"

namespace {

// Where decoded pixels go: a row of indices, or a row of BGR pixels through a table.
class IndexWriter {
public:
    IndexWriter(uint8_t* bits, uint32_t stride) : m_bits(bits), m_stride(stride) {}
    // Row 0 is the first in memory, which is the bottom line of the picture. Widening y first
    // keeps the product from wrapping at 32 bits.
    uint8_t* Row(uint32_t y) const { return m_bits + std::size_t{y} * m_stride; }
    void Run(uint32_t x, uint32_t y, uint32_t count, uint8_t index) const {
        FillBytes(Row(y) + x, count, index);
    }
    void Copy(uint32_t x, uint32_t y, const uint8_t* indices, uint32_t count) const {
        std::memcpy(Row(y) + x, indices, count);
    }
    void Pixel(uint32_t x, uint32_t y, uint8_t index) const { Row(y)[x] = index; }

private:
    uint8_t* m_bits;
    uint32_t m_stride;
};

class BgrWriter {
public:
    BgrWriter(uint8_t* bits, uint32_t stride, const HXExpandTable& table)
        : m_bits(bits), m_stride(stride), m_table(table) {}
    uint8_t* Row(uint32_t y) const { return m_bits + std::size_t{y} * m_stride; }
    void Run(uint32_t x, uint32_t y, uint32_t count, uint8_t index) const {
        FillRow24(Row(y) + std::size_t{x} * 3, count, m_table[index]);
    }
    void Copy(uint32_t x, uint32_t y, const uint8_t* indices, uint32_t count) const {
        ExpandRow8To24(indices, Row(y) + std::size_t{x} * 3, count, m_table);
    }
    void Pixel(uint32_t x, uint32_t y, uint8_t index) const {
        FillRow24(Row(y) + std::size_t{x} * 3, 1, m_table[index]);
    }

private:
    uint8_t* m_bits;
    uint32_t m_stride;
    // Held by reference: the table must outlive the writer.
    const HXExpandTable& m_table;
};

// The writers check no bounds, so each code is checked here before anything is drawn. The loop
// keeps pos <= size, x <= width and y <= height, which is why the subtractions below cannot wrap.
template <typename Writer>
bool Decode(std::span<const uint8_t> in, bool fourBit, uint32_t width, uint32_t height,
            const Writer& writer) {
    std::size_t pos = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    const std::size_t size = in.size();
    for (;;) {
        if (size - pos < 2) {
            // Some writers stop after the last row without an end-of-picture code.
            return y >= height || (y + 1 == height && x == width);
        }
        const uint32_t count = in[pos];
        const uint8_t value = in[pos + 1];
        pos += 2;
        if (count != 0) {
            // y may equal height after the last row's end-of-line code, so drawing needs its own
            // row check. With width 10 and x at 8, a count of 3 exceeds the 2 pixels left and
            // fails.
            if (y >= height || count > width - x) {
                return false;
            }
            if (!fourBit) {
                // Two equal halves make a run of one colour, which the faster fill can write.
                writer.Run(x, y, count, value);
            } else if ((value >> 4) == (value & 0x0F)) {
                writer.Run(x, y, count, value & 0x0F);
            } else {
                // The two colours alternate from the high half: value 0x12 with count 5 gives 1,
                // 2, 1, 2, 1.
                for (uint32_t i = 0; i < count; ++i) {
                    writer.Pixel(x + i, y, (i & 1) == 0 ? value >> 4 : value & 0x0F);
                }
            }
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            // Ending the last row moves y to height, which is allowed once; a further end of line
            // is refused.
            if (y >= height) {
                return false;
            }
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            // Accepted at any position: pixels not reached keep what the buffer held.
            return true;
        case 2: { // move right and up
            if (size - pos < 2) {
                return false;
            }
            const uint32_t dx = in[pos];
            const uint32_t dy = in[pos + 1];
            pos += 2;
            // The move may land exactly on width or height, but a run drawn from there then fails
            // its own check. Skipped pixels are left untouched.
            if (dx > width - x || dy > height - y) {
                return false;
            }
            x += dx;
            y += dy;
            break;
        }
        default: { // a literal run of `value` pixels, padded to a whole word
            const uint32_t pixels = value;
            // Two 4-bit pixels share a byte, rounded up: 5 pixels take 3 bytes, and the padding
            // below moves pos on by 4.
            const std::size_t bytes = fourBit ? (pixels + 1) / 2 : pixels;
            if (y >= height || pixels > width - x || size - pos < bytes) {
                return false;
            }
            const uint8_t* literal = in.data() + pos;
            if (!fourBit) {
                writer.Copy(x, y, literal, pixels);
            } else {
                for (uint32_t i = 0; i < pixels; ++i) {
                    const uint8_t byte = literal[i / 2];
                    writer.Pixel(x + i, y, (i & 1) == 0 ? byte >> 4 : byte & 0x0F);
                }
            }
            x += pixels;
            pos += bytes + (bytes & 1);
            // The padding byte may be absent at the very end of the data. Without this clamp pos
            // would pass size, and the next size - pos would wrap to a huge value.
            pos = std::min(pos, size);
            break;
        }
        }
    }
}

class RleDecompressor final : public HXDecompressor {
public:
    RleDecompressor(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to,
                    const HXImageLayout& out)
        : m_from(from), m_to(to), m_out(out) {}

    bool Decompress(const HXImageSource& in, const HXImageTarget& out, bool) override {
        // The headers must still match the geometry this object was opened with, because the
        // stored layout drives the decoding. The size check also covers the memset below.
        if (in.header == nullptr || out.header == nullptr ||
            !SameImageGeometry(*in.header, m_from) || !SameImageGeometry(*out.header, m_to) ||
            out.bits.size() < m_out.imageSize) {
            return false;
        }
        // Later frames of a stream only paint what changed; the first one starts from black.
        if (!m_started) {
            std::memset(out.bits.data(), 0, m_out.imageSize);
            m_started = true;
        }
        const bool fourBit = m_from.biCompression == MRP_BI_RLE4;
        if (m_out.bitCount == 8) {
            // Indices mean nothing without their colours, so the source colours go to the output
            // as far as both tables reach. Nothing is copied when both spans start at the same
            // storage, and memmove allows for a partial overlap.
            const std::size_t entries = std::min(in.colours.size(), out.colours.size());
            if (entries != 0 && in.colours.data() != out.colours.data()) {
                std::memmove(out.colours.data(), in.colours.data(), entries * sizeof(MRPRGBQUAD));
            }
            return DecodeRle(in.bits, fourBit, m_out.width, m_out.height, out.bits, m_out.rowStride,
                             nullptr);
        }
        // Built anew for each frame, since the colours arrive with the frame and may differ from
        // the last.
        const HXExpandTable table = MakeExpandTable(in.colours);
        return DecodeRle(in.bits, fourBit, m_out.width, m_out.height, out.bits, m_out.rowStride,
                         &table);
    }

private:
    MRPBITMAPINFOHEADER m_from;
    MRPBITMAPINFOHEADER m_to;
    HXImageLayout m_out;
    bool m_started = false;
};

class RleHandler final : public HXDecompressorHandler {
public:
    bool CanDecompress(const MRPBITMAPINFOHEADER& from,
                       const MRPBITMAPINFOHEADER& to) const override {
        // Open asks the same function, so a pair accepted here is not refused there for its
        // format.
        return OutputLayout(from, to).has_value();
    }

    std::unique_ptr<HXDecompressor> Open(const MRPBITMAPINFOHEADER& from,
                                         const MRPBITMAPINFOHEADER& to) const override {
        const auto out = OutputLayout(from, to);
        if (!out) {
            return nullptr;
        }
        return std::make_unique<RleDecompressor>(from, to, *out);
    }

private:
    static std::optional<HXImageLayout> OutputLayout(const MRPBITMAPINFOHEADER& from,
                                                     const MRPBITMAPINFOHEADER& to) {
        // Compression and bit depth must agree: run-length 8 with a depth of 4 is refused.
        const bool rle8 = from.biCompression == MRP_BI_RLE8 && from.biBitCount == 8;
        const bool rle4 = from.biCompression == MRP_BI_RLE4 && from.biBitCount == 4;
        if ((!rle8 && !rle4) || to.biCompression != MRP_BI_RGB ||
            (to.biBitCount != 8 && to.biBitCount != 24)) {
            return std::nullopt;
        }
        const auto in = ImageLayoutOf(from);
        const auto out = ImageLayoutOf(to);
        // Run-length frames are bottom-up by definition; so is what we write.
        if (!in || !out || in->topDown || out->topDown || in->width != out->width ||
            in->height != out->height) {
            return std::nullopt;
        }
        return out;
    }
};

} // namespace

bool DecodeRle(std::span<const uint8_t> in, bool fourBit, uint32_t width, uint32_t height,
               std::span<uint8_t> out, uint32_t stride, const HXExpandTable* table) {
    const uint64_t rowBytes = table == nullptr ? uint64_t{width} : uint64_t{width} * 3;
    // The order matters: a non-zero width makes rowBytes positive, and a stride of at least that
    // cannot be zero in the division. Dividing also avoids overflow in stride * height. For 24-bit
    // output of width 5, a row needs 15 bytes; with stride 16, 100 bytes hold 6 rows.
    if (width == 0 || stride < rowBytes || out.size() / stride < height) {
        return false;
    }
    if (table == nullptr) {
        return Decode(in, fourBit, width, height, IndexWriter(out.data(), stride));
    }
    return Decode(in, fourBit, width, height, BgrWriter(out.data(), stride, *table));
}

std::unique_ptr<HXDecompressorHandler> MakeRleHandler() {
    return std::make_unique<RleHandler>();
}
