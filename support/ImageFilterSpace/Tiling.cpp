/*
 * Turns a bitmap into a 24-bit raster of an exact frame size by repeating it. LoadTiled chains the
 * steps: it reads the file, passes an 8-bit bitmap through Packed8To24 and hands the result to
 * TilePacked, which runs one TileOperation. Both conversions check their input with
 * IsSupportedPacked before walking rows, build the result in a local block and move it to the
 * caller's target last.
 */
#include "ImageFilterSpace/Tiling.h"

#include <cstring>

#include "BitmapSpace/PackedRaster24.h"
#include "BitmapSpace/PackedRaster8.h"
#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/ReadPackedBitmap.h"

namespace ImageFilterSpace {

using namespace ExceptionSpace;
using BitmapSpace::InfoOf;

namespace {

// The rows are walked from the header's sizes, so the block must hold every row they name.
bool IsSupportedPacked(const Packed& packed, uint16_t bits) {
    const uint32_t colours = bits == 8 ? BitmapSpace::kColourTableSize : 0;
    // The size comes first: the header may be read only once the block is known to hold it, and
    // the subtraction below then cannot wrap.
    if (packed.Count() < BitmapSpace::kInfoSize + colours) {
        return false;
    }
    const auto& info = *reinterpret_cast<const BitmapSpace::BitmapInfo*>(packed.Data());
    return BitmapSpace::IsSupported(info) && info.biBitCount == bits &&
           BitmapSpace::RasterBytesWithin(info.biWidth, info.biHeight, bits,
                                          packed.Count() - BitmapSpace::kInfoSize - colours);
}

// The operation's steps: precondition, body, postcondition.
class TileOperation {
public:
    TileOperation(Packed& tile, int32_t width, int32_t height, Packed& target)
        : m_tile(tile), m_width(width), m_height(height), m_target(target) {}

    void Run() {
        Precondition();
        Body();
        Postcondition();
    }

private:
    void Precondition() {
        if (!IsSupportedPacked(m_tile, 24) || m_width <= 0 || m_height <= 0) {
            Throw<ExceptionSpace::Precondition>("TilePacked needs a 24-bit tile and a frame size");
        }
        m_tileWidth = InfoOf(m_tile).biWidth;
        m_tileHeight = InfoOf(m_tile).biHeight;
        // Body divides by both sizes, so a zero here would be a division by zero.
        if (m_tileWidth <= 0 || m_tileHeight <= 0) {
            Throw<ExceptionSpace::Precondition>("TilePacked needs a 24-bit tile and a frame size");
        }
    }

    void Body() {
        // Cells per row, rounded up: a width of 100 with a 32-wide tile gives 99 / 32 + 1 = 4,
        // starting at 0, 32, 64 and 96.
        const int32_t across = (m_width - 1) / m_tileWidth + 1;
        // Straight at the cut size: the cells beyond it would be cut away again.
        Packed tiled;
        BitmapSpace::CreatePacked(m_width, m_height, 24, tiled);
        BitmapSpace::PackedRaster24 from;
        from.Initialize(InfoOf(m_tile));
        BitmapSpace::PackedRaster24 to;
        to.Initialize(InfoOf(tiled));
        for (int32_t y = 0; y < m_height; ++y) {
            // Every m_tileHeight rows the source goes back to its first row, which repeats the
            // tile vertically.
            if (y % m_tileHeight == 0) {
                from.Reset();
            }
            const auto* row = reinterpret_cast<const unsigned char*>(from.LineStart());
            auto* out = reinterpret_cast<unsigned char*>(to.LineStart());
            for (int32_t cell = 0; cell < across; ++cell) {
                const int32_t x = cell * m_tileWidth;
                // The last cell may be cut: at x = 96 of 100 only 4 of 32 pixels are copied, so
                // the copy stays inside the row.
                const int32_t count = std::min(m_tileWidth, m_width - x);
                std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 3, row,
                            static_cast<std::size_t>(count) * 3);
            }
            from.NewLine();
            to.NewLine();
        }
        // The target is replaced only now, after the last read of the tile, so both may be the
        // same object.
        m_target = std::move(tiled);
    }

    void Postcondition() const {
        if (!IsSupportedPacked(m_target, 24) || InfoOf(m_target).biWidth != m_width ||
            InfoOf(m_target).biHeight != m_height) {
            Throw<ExceptionSpace::Postcondition>();
        }
    }

    Packed& m_tile;
    int32_t m_width;
    int32_t m_height;
    Packed& m_target;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
};

} // namespace

void Packed8To24(const Packed& source, Packed& target) {
    if (!IsSupportedPacked(source, 8)) {
        Throw<Parameter>("Packed8To24 requires a standard 8-bit bitmap");
    }
    // InfoOf is given a non-const block; the loop below only reads pixels and colours through it.
    Packed& input = const_cast<Packed&>(source);
    BitmapSpace::PackedRaster8 from;
    from.Initialize(InfoOf(input));
    Packed converted;
    BitmapSpace::CreatePacked(from.Width(), from.Height(), 24, converted);
    BitmapSpace::PackedRaster24 to;
    to.Initialize(InfoOf(converted));
    for (int32_t y = 0; y < from.ClipHeight(); ++y) {
        const unsigned char* in = from.LineStart();
        BitmapSpace::PackedRaster24::Pixel* out = to.LineStart();
        for (int32_t x = 0; x < from.ClipWidth(); ++x) {
            const MRPRGBQUAD& colour = from.GetColour(in + x);
            out[x] = {colour.rgbBlue, colour.rgbGreen, colour.rgbRed};
        }
        from.NewLine();
        to.NewLine();
    }
    // Moved in last, so target may be the source itself, and a throw before this leaves it as it
    // was.
    target = std::move(converted);
}

void TilePacked(Packed& tile, int32_t width, int32_t height, Packed& target) {
    TileOperation(tile, width, height, target).Run();
}

void LoadTiled(const std::string& path, int32_t width, int32_t height, Packed& target) {
    Packed bitmap;
    FileSpace::ReadPackedBitmap(path, bitmap);
    // Other depths go on unchanged; TilePacked throws for those that are not 24-bit.
    if (InfoOf(bitmap).biBitCount == 8) {
        Packed converted;
        Packed8To24(bitmap, converted);
        bitmap = std::move(converted);
    }
    TilePacked(bitmap, width, height, target);
}

} // namespace ImageFilterSpace
