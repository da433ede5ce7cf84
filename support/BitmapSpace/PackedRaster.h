// The clipped row walk shared by PackedRaster24 and PackedRaster8. Clip rectangles are
// 1-based over the stored rows, right and bottom exclusive: the whole bitmap is
// (1, 1, width + 1, height + 1) and row 1 is the row stored first.
#pragma once

#include <cstring>

#include "BitmapSpace/PackedBitmap.h"
#include "ExceptionSpace/Exceptions.h"
#include "GeneralSpace/Rect.h"

namespace BitmapSpace {

// Walker is the derived class itself and supplies the hint texts for the exceptions thrown here.
// PixelBytes selects the layout: 1 means a colour table lies before the rows, 3 means the rows
// follow the header directly.
template <typename Walker, int PixelBytes> class PackedRaster {
public:
    static constexpr int kPixelBytes = PixelBytes;
    static constexpr uint16_t kBits = PixelBytes * 8;

    // Normalised, then cut to the bitmap; an empty result makes a walk visit nothing.
    void SetClip(const GeneralSpace::Rect& rect) {
        GeneralSpace::Rect clip = rect;
        clip.Normalize();
        m_clip = clip.Intersect(WholeRect());
        m_clipStart = RasterStart();
        // An empty clip keeps the raster start, so no offset is built from edges that enclose
        // nothing.
        if (m_clip.Width() > 0 && m_clip.Height() > 0) {
            // Clip edges count from 1, hence the subtractions. For a 24-bit bitmap 4 pixels wide,
            // rows take 12 bytes, and a clip with left 3 and top 2 starts at 12 * 1 + 2 * 3 = 18.
            m_clipStart += static_cast<std::ptrdiff_t>(m_rowWidth) * (m_clip.top - 1) +
                           static_cast<std::ptrdiff_t>(m_clip.left - 1) * PixelBytes;
        }
        m_lineStart = m_clipStart;
    }
    GeneralSpace::Rect GetClip() const { return m_clip; }
    int32_t ClipWidth() const { return m_clip.Width(); }
    int32_t ClipHeight() const { return m_clip.Height(); }
    int32_t Width() const { return m_info->biWidth; }
    int32_t Height() const { return m_info->biHeight; }
    int32_t RowWidth() const { return m_rowWidth; }
    // Steps by the full stored row, so the walk stays at the clip's left edge. Nothing stops it at
    // the bottom; callers count rows with ClipHeight.
    void NewLine() { m_lineStart += m_rowWidth; }
    void Reset() { m_lineStart = m_clipStart; }
    BitmapInfo* GetBitmap() const { return m_info; }

    // Replaces out with a new packed bitmap holding the clip rectangle.
    void GetClippedPacked(GeneralSpace::HeapArray<unsigned char>& out) const {
        if (m_info == nullptr) {
            ExceptionSpace::Throw<ExceptionSpace::Precondition>(Walker::kClippedPackedHint);
        }
        // Built apart from out, so a throw from CreatePacked, as for an empty clip, leaves out as
        // it was.
        GeneralSpace::HeapArray<unsigned char> result;
        CreatePacked(ClipWidth(), ClipHeight(), kBits, result);
        unsigned char* target = result.Data() + kInfoSize;
        if constexpr (PixelBytes == 1) {
            // The whole table is copied, whatever the clip, because the pixel bytes keep their
            // index values.
            std::memcpy(target, reinterpret_cast<unsigned char*>(m_info) + kInfoSize,
                        kColourTableSize);
            target += kColourTableSize;
        }
        // Rows advance by their padded width but only pixel bytes are copied: a clip 5 pixels wide
        // at 24 bits copies 15 bytes into rows of 16, and the padding byte keeps its zero fill.
        const auto targetRow = static_cast<std::size_t>(BitmapSpace::RowWidth(ClipWidth(), kBits));
        const auto bytes = static_cast<std::size_t>(ClipWidth()) * PixelBytes;
        const unsigned char* source = m_clipStart;
        for (int32_t row = 0; row < ClipHeight(); ++row) {
            std::memcpy(target, source, bytes);
            target += targetRow;
            source += m_rowWidth;
        }
        out = std::move(result);
    }

protected:
    unsigned char* CurrentLine() const { return m_lineStart; }

    void Attach(BitmapInfo& info) {
        m_info = &info;
        if (!IsSupported(info) || info.biBitCount != kBits) {
            ExceptionSpace::Throw<ExceptionSpace::Parameter>(Walker::kInitializeHint);
        }
        // Must be set before SetClip, which uses it to find the clip's first row.
        m_rowWidth = static_cast<int32_t>(BitmapSpace::RowWidth(info.biWidth, kBits));
        SetClip(WholeRect());
    }

private:
    GeneralSpace::Rect WholeRect() const { return {1, 1, Width() + 1, Height() + 1}; }
    unsigned char* RasterStart() const {
        return reinterpret_cast<unsigned char*>(m_info) + kInfoSize +
               (PixelBytes == 1 ? kColourTableSize : 0);
    }

    GeneralSpace::Rect m_clip;
    int32_t m_rowWidth = 0;
    // m_clipStart is the clip's first pixel and changes only with the clip; m_lineStart moves with
    // NewLine and returns to it on Reset.
    unsigned char* m_clipStart = nullptr;
    unsigned char* m_lineStart = nullptr;
    BitmapInfo* m_info = nullptr;
};

} // namespace BitmapSpace
