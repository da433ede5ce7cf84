/*
 * Converts uncompressed frames by copying their rows or by expanding palette indices to colours.
 * The handler judges a pair of headers with one function, both for the query and for opening, so
 * the two agree. An opened decompressor keeps the headers and the layouts computed from them, and
 * checks the headers and buffer sizes of a frame against these before it writes. The rows are then
 * split into bands through HXRunRowBands; bands write separate output rows and share only data
 * that they read.
 */
#include "HXUncompressedDecompressor.h"

#include <algorithm>
#include <cstring>

#include "HXImageLayout.h"
#include "HXPaletteExpand.h"
#include "HXThreadPool.h"

namespace {

// Copies are bound by memory: bands smaller than this gain nothing from another thread.
constexpr int kMinBandRows = 64;

// Depths whose rows may be copied as raw bytes. Depths of 1 and 4 bits need no unpacking, because
// whole rows are moved and never single pixels.
bool IsCopyDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

class UncompressedDecompressor final : public HXDecompressor {
public:
    UncompressedDecompressor(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to,
                             const HXImageLayout& in, const HXImageLayout& out)
        : m_from(from), m_to(to), m_in(in), m_out(out) {}

    bool Decompress(const HXImageSource& in, const HXImageTarget& out, bool) override {
        // The layouts date from opening, so a frame of another geometry or with a short buffer is
        // refused here, before the first byte is written. The row arithmetic below relies on this
        // check.
        if (in.header == nullptr || out.header == nullptr ||
            !SameImageGeometry(*in.header, m_from) || !SameImageGeometry(*out.header, m_to) ||
            in.bits.size() < m_in.imageSize || out.bits.size() < m_out.imageSize) {
            return false;
        }
        // Only differing row orders need a flip; two bottom-up images are copied in the order they
        // are stored.
        const bool flip = m_in.topDown != m_out.topDown;
        if (m_in.bitCount == m_out.bitCount) {
            // The smaller table sets the count: 256 colours into room for 16 moves 16. Tables at
            // the same address need no copy, and memmove also copes with tables that partly
            // overlap.
            const std::size_t entries = std::min(in.colours.size(), out.colours.size());
            if (entries != 0 && in.colours.data() != out.colours.data()) {
                std::memmove(out.colours.data(), in.colours.data(), entries * sizeof(MRPRGBQUAD));
            }
            HXRunRowBands(static_cast<int>(m_in.height), kMinBandRows, [&](int first, int last) {
                if (!flip) {
                    // In the same row order a band is one contiguous block. With a stride of 400,
                    // rows 64 up to but not including 128 start at byte 25600 and take 25600
                    // bytes.
                    const std::size_t start = std::size_t{m_in.rowStride} * first;
                    std::memcpy(out.bits.data() + start, in.bits.data() + start,
                                std::size_t{m_in.rowStride} * static_cast<uint32_t>(last - first));
                    return;
                }
                // A flip goes row by row, as the output runs backwards: of 480 rows, input row 0
                // lands in row 479 and row 479 in row 0.
                for (auto y = static_cast<uint32_t>(first); y < static_cast<uint32_t>(last); ++y) {
                    std::memcpy(out.bits.data() +
                                    std::size_t{m_in.height - 1 - y} * m_out.rowStride,
                                in.bits.data() + std::size_t{y} * m_in.rowStride, m_in.rowStride);
                }
            });
            return true;
        }
        // Built once before the bands start, which then only read it.
        const HXExpandTable table = MakeExpandTable(in.colours);
        HXRunRowBands(static_cast<int>(m_in.height), kMinBandRows, [&](int first, int last) {
            for (auto y = static_cast<uint32_t>(first); y < static_cast<uint32_t>(last); ++y) {
                const uint32_t outRow = flip ? m_in.height - 1 - y : y;
                uint8_t* dst = out.bits.data() + std::size_t{outRow} * m_out.rowStride;
                // The pixels fill three bytes each and the rest of the stride is cleared after
                // them: a width of 5 takes 15 bytes, so a stride of 16 leaves one.
                ExpandRow8To24(in.bits.data() + std::size_t{y} * m_in.rowStride, dst, m_in.width,
                               table);
                // Row padding is part of the frame a player or writer sees; keep it defined.
                std::memset(dst + std::size_t{m_in.width} * 3, 0,
                            m_out.rowStride - std::size_t{m_in.width} * 3);
            }
        });
        return true;
    }

private:
    MRPBITMAPINFOHEADER m_from;
    MRPBITMAPINFOHEADER m_to;
    HXImageLayout m_in;
    HXImageLayout m_out;
};

class UncompressedHandler final : public HXDecompressorHandler {
public:
    bool CanDecompress(const MRPBITMAPINFOHEADER& from,
                       const MRPBITMAPINFOHEADER& to) const override {
        return Layouts(from, to).has_value();
    }

    std::unique_ptr<HXDecompressor> Open(const MRPBITMAPINFOHEADER& from,
                                         const MRPBITMAPINFOHEADER& to) const override {
        const auto layouts = Layouts(from, to);
        if (!layouts) {
            return nullptr;
        }
        return std::make_unique<UncompressedDecompressor>(from, to, layouts->first,
                                                          layouts->second);
    }

private:
    static std::optional<std::pair<HXImageLayout, HXImageLayout>>
    Layouts(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to) {
        if (from.biCompression != MRP_BI_RGB || to.biCompression != MRP_BI_RGB) {
            return std::nullopt;
        }
        const auto in = ImageLayoutOf(from);
        const auto out = ImageLayoutOf(to);
        if (!in || !out || in->width != out->width || in->height != out->height) {
            return std::nullopt;
        }
        // Of the RGB pairs, 24 to 24 bits is a copy and 8 to 24 an expansion, while 24 to 8 is
        // refused. Decompress depends on this: unequal depths there can only mean 8 to 24.
        const bool copy = in->bitCount == out->bitCount && IsCopyDepth(in->bitCount);
        const bool expand = in->bitCount == 8 && out->bitCount == 24;
        if (!copy && !expand) {
            return std::nullopt;
        }
        return std::make_pair(*in, *out);
    }
};

} // namespace

std::unique_ptr<HXDecompressorHandler> MakeUncompressedHandler() {
    return std::make_unique<UncompressedHandler>();
}
