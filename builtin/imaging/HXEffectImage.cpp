/*
 * Runs colour kernels over a frame's rows, split into bands on the shared pool, and supplies the
 * edge-padded rows they read. A 24-bit frame goes to the kernel directly, or through a copy when
 * bands would otherwise read rows their neighbours are overwriting. An 8-bit frame takes three
 * passes: expand indices to colours, run the kernel, map the colours back to indices. Each pass
 * must be complete before the next begins, because the next reads what it wrote.
 */
#include "HXEffectImage.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "HXEffectPalette.h"
#include "HXPackedBitmap.h"
#include "HXThreadPool.h"

namespace {

// Below this a band's edge rows cost more than the thread gains.
constexpr int kMinBandRows = 16;

int StoredHeight(const MRPBITMAPINFOHEADER& header) {
    return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

} // namespace

bool HXEffectSupports(const HXPackedBitmap& frame) {
    const MRPBITMAPINFOHEADER* header = frame.GetHeader();
    if (!frame.IsValid() || header == nullptr || frame.GetBits() == nullptr) {
        return false;
    }
    if (header->biCompression != MRP_BI_RGB ||
        (header->biBitCount != 8 && header->biBitCount != 24)) {
        return false;
    }
    // INT32_MIN has no positive height; everything else is bounded by the frame's own block.
    if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) {
        return false;
    }
    if (frame.GetPixelCapacity() < frame.GetImageSize()) {
        return false;
    }
    // Without a table, 8-bit indices have no colours to expand to.
    return header->biBitCount == 24 || frame.GetColourCount() != 0;
}

void HXEffectRunInColour(HXPackedBitmap& frame, HXEffectReach reach,
                         const std::function<void(const HXEffectBand&)>& kernel) {
    const MRPBITMAPINFOHEADER& header = *frame.GetHeader();
    const int width = header.biWidth;
    const int height = StoredHeight(header);
    const bool bottomUp = header.biHeight > 0;
    const std::size_t stride = frame.GetRowStride();
    uint8_t* bits = frame.GetBits();
    HXThreadPool& pool = HXThreadPool::Shared();
    // A carried sequence cannot be split, so Whole gets all the rows in one band.
    const HXRowBands bands = reach == HXEffectReach::Whole ? HXRowBands{height, 1}
                                                           : HXBandsFor(height, kMinBandRows, pool);
    const auto forBands = [&](const std::function<void(int, int)>& body) {
        pool.Run(static_cast<std::size_t>(bands.count),
                 [&](std::size_t band) { body(bands.First(band), bands.Last(band)); });
    };
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (header.biBitCount == 24) {
        const HXEffectImage image{bits, static_cast<std::ptrdiff_t>(stride), width, height,
                                  bottomUp};
        // One band needs no copy, as a row ring can save neighbouring rows before they are
        // overwritten. With several, a band's edge rows would read rows that the band beside it
        // may have changed already.
        if (bands.count == 1 || reach != HXEffectReach::Neighbours) {
            forBands([&](int first, int last) { kernel(HXEffectBand{image, image, first, last}); });
            return;
        }
        // The copy drops the row padding, so its stride is exactly width * 3.
        std::vector<uint8_t> copy(rowBytes * static_cast<std::size_t>(height));
        const HXEffectImage untouched{copy.data(), static_cast<std::ptrdiff_t>(rowBytes), width,
                                      height, bottomUp};
        forBands([&](int first, int last) {
            for (int y = first; y < last; ++y) {
                std::memcpy(untouched.Row(y), image.Row(y), rowBytes);
            }
        });
        forBands([&](int first, int last) { kernel(HXEffectBand{untouched, image, first, last}); });
        return;
    }

    const std::span<const MRPRGBQUAD> table(frame.GetColours(),
                                            std::min<uint32_t>(frame.GetColourCount(), 256));
    // Entries past the table stay zero, so a pixel index beyond it expands to black.
    std::array<uint8_t, 256 * 3> lookup{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        lookup[i * 3] = table[i].rgbBlue;
        lookup[i * 3 + 1] = table[i].rgbGreen;
        lookup[i * 3 + 2] = table[i].rgbRed;
    }
    // Bands that read their neighbours' rows expand into one buffer and compute into another.
    const bool apart = bands.count > 1 && reach == HXEffectReach::Neighbours;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    std::vector<uint8_t> colours(apart ? 2 * bytes : bytes);
    const HXEffectImage expanded{colours.data(), static_cast<std::ptrdiff_t>(rowBytes), width,
                                 height, bottomUp};
    // Unless bands are kept apart this is the same memory as expanded, and the kernel works in
    // place. For 100 x 50 pixels the buffer is 15000 bytes, or 30000 when apart, with results
    // starting at byte 15000.
    const HXEffectImage computed{colours.data() + (apart ? bytes : 0),
                                 static_cast<std::ptrdiff_t>(rowBytes), width, height, bottomUp};
    forBands([&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* in = bits + stride * y;
            uint8_t* out = expanded.Row(y);
            for (int x = 0; x < width; ++x) {
                std::memcpy(out + x * 3, lookup.data() + in[x] * 3, 3);
            }
        }
    });
    forBands([&](int first, int last) { kernel(HXEffectBand{expanded, computed, first, last}); });
    forBands([&](int first, int last) {
        // The palette's caches are its own: one per band.
        HXEffectPalette palette(table);
        for (int y = first; y < last; ++y) {
            const uint8_t* in = computed.Row(y);
            uint8_t* out = bits + stride * y;
            for (int x = 0; x < width; ++x) {
                out[x] = palette.Nearest(in[x * 3], in[x * 3 + 1], in[x * 3 + 2]);
            }
        }
    });
}

// The ring keeps a reference to the image, which must outlive it. A loaded value of -1 matches no
// row, so a slot is filled on its first use.
HXEffectRowRing::HXEffectRowRing(const HXEffectImage& image, int padLeft, int padRight, int slots)
    : m_image(image), m_padLeft(padLeft), m_padRight(padRight),
      m_paddedBytes(static_cast<std::size_t>(image.width + padLeft + padRight) * 3),
      m_slotBytes(m_paddedBytes + kHXEffectSlack),
      m_data(m_slotBytes * static_cast<std::size_t>(slots), 0), m_loaded(slots, -1) {}

// Row r lives in slot r % slots. With three slots, rows 4, 5 and 6 sit in 1, 2 and 0; asking for 7
// replaces row 4, so a pointer obtained for row 4 then shows row 7.
const uint8_t* HXEffectRowRing::Row(int y) {
    const int row = HXEffectClamp(y, 0, m_image.height - 1);
    const std::size_t slot = static_cast<std::size_t>(row) % m_loaded.size();
    uint8_t* padded = m_data.data() + slot * m_slotBytes;
    // A hit returns the saved copy even if the image row has been overwritten since, which is what
    // makes in-place work possible. At the last row, y + 1 clamps to the row itself.
    if (m_loaded[slot] == row) {
        return padded;
    }
    m_loaded[slot] = row;
    const uint8_t* source = m_image.Row(row);
    const std::size_t left = static_cast<std::size_t>(m_padLeft) * 3;
    std::memcpy(padded + left, source, m_image.RowBytes());
    for (int i = 0; i < m_padLeft; ++i) {
        std::memcpy(padded + i * 3, source, 3);
    }
    uint8_t* right = padded + left + m_image.RowBytes();
    const uint8_t* last = source + m_image.RowBytes() - 3;
    for (int i = 0; i < m_padRight; ++i) {
        std::memcpy(right + i * 3, last, 3);
    }
    return padded;
}
