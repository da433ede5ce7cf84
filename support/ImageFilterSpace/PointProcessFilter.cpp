/*
 * Runs a colour function over a bitmap, in place or from source to target. An 8-bit bitmap has its
 * colour table passed entry by entry to the palette hooks; a 24-bit one is walked row by row.
 * RowMapper is asked once per 24-bit frame for a row function, and where it gives none, each pixel
 * goes to the virtual pixel hooks instead. A derived class that returns tables must keep them in
 * agreement with its palette hooks for both depths to give the same colours, as 24-bit frames then
 * bypass the pixel hooks.
 */
#include "ImageFilterSpace/PointProcessFilter.h"

#include <memory>
#include <utility>

#include "BitmapSpace/PackedPalette.h"
#include "ExceptionSpace/Exceptions.h"
#include "ImageFilterSpace/PairTables.h"
#include "ImageFilterSpace/ShuffleTables.h"
#include "ImageFilterSpace/SpreadTables.h"

namespace ImageFilterSpace {
namespace {

// From this many pixels on, pair tables pay for their building even when a filter object
// serves one frame only.
constexpr int64_t kPairFramePixels = int64_t{1} << 18;

unsigned char* Bytes(Pixel24* pixels) {
    return reinterpret_cast<unsigned char*>(pixels);
}

template <typename Tables> auto RowsOf(std::shared_ptr<const Tables> tables) {
    // The closure shares ownership, so the tables outlive a later replacement of m_pairs for as
    // long as the row function is held.
    return [tables = std::move(tables)](const unsigned char* in, unsigned char* out,
                                        std::size_t count) { tables->MapRow(in, out, count); };
}

} // namespace

PointProcessFilter::RowMap PointProcessFilter::RowMapper(int64_t pixels) {
    const ChannelTables* tables = Tables();
    if (tables == nullptr) {
        return {};
    }
    const unsigned char* blue = tables->blue.data();
    const unsigned char* green = tables->green.data();
    const unsigned char* red = tables->red.data();
    // Spread tables are built first because the choice below depends on their Shifts; the same
    // object serves again for small frames.
    auto spread = std::make_shared<const SpreadTables>(blue, green, red);
    if (spread->Shifts()) {
        return RowsOf(std::move(spread));
    }
    if (ShuffleTables::Runs(ShuffleWidth::Avx2)) {
        return RowsOf(std::make_shared<const ShuffleTables>(blue, green, red));
    }
    // A 320 by 240 frame has 76800 pixels and stays with the spread tables; 640 by 480 has 307200,
    // past the limit of 262144.
    if (pixels < kPairFramePixels) {
        return RowsOf(std::move(spread));
    }
    // Comparing contents, not addresses, catches tables that were rewritten in place after a
    // change of level.
    if (m_pairs == nullptr || !m_pairs->Maps(blue, green, red)) {
        m_pairs = std::make_shared<const PairTables>(blue, green, red);
    }
    return RowsOf(m_pairs);
}

void PointProcessFilter::PerformModify(BitmapInfo& bitmap) {
    CheckBitmaps(CanModify(), bitmap);
    if (bitmap.biBitCount == 8) {
        BitmapSpace::PackedPalette palette;
        palette.Initialize(bitmap);
        for (unsigned i = 0; i < BitmapSpace::PackedPalette::ColourCount(); ++i) {
            ModifyPaletteColour(palette.NextColour());
        }
        return;
    }
    if (bitmap.biBitCount != 24) {
        ExceptionSpace::Throw<ExceptionSpace::Contract>();
    }
    BitmapSpace::PackedRaster24 walker;
    walker.Initialize(bitmap);
    // Widening before the multiplication keeps the pixel count from overflowing 32 bits.
    const RowMap map = RowMapper(int64_t{walker.ClipWidth()} * walker.ClipHeight());
    for (int32_t row = 0; row < walker.ClipHeight(); ++row) {
        Pixel24* line = walker.LineStart();
        if (map) {
            map(Bytes(line), Bytes(line), static_cast<std::size_t>(walker.ClipWidth()));
        } else {
            for (int32_t x = 0; x < walker.ClipWidth(); ++x) {
                ModifyPixel24(line[x]);
            }
        }
        walker.NewLine();
    }
}

void PointProcessFilter::PerformCopy(BitmapInfo& source, BitmapInfo& target) {
    CheckBitmaps(CanCopy(), source, &target);
    if (source.biBitCount == 8) {
        BitmapSpace::PackedPalette from;
        from.Initialize(source);
        BitmapSpace::PackedPalette to;
        to.Initialize(target);
        for (unsigned i = 0; i < BitmapSpace::PackedPalette::ColourCount(); ++i) {
            CopyPaletteColour(from.NextColour(), to.NextColour());
        }
        return;
    }
    if (source.biBitCount != 24) {
        ExceptionSpace::Throw<ExceptionSpace::Contract>();
    }
    BitmapSpace::PackedRaster24 from;
    from.Initialize(source);
    BitmapSpace::PackedRaster24 to;
    to.Initialize(target);
    // A larger target is accepted; the loops below run over the source's clip extent, so they
    // leave the rest of the target alone.
    if (to.Width() < from.Width() || to.Height() < from.Height()) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("Incompatible bitmap");
    }
    const RowMap map = RowMapper(int64_t{from.ClipWidth()} * from.ClipHeight());
    for (int32_t row = 0; row < from.ClipHeight(); ++row) {
        Pixel24* in = from.LineStart();
        Pixel24* out = to.LineStart();
        if (map) {
            map(Bytes(in), Bytes(out), static_cast<std::size_t>(from.ClipWidth()));
        } else {
            for (int32_t x = 0; x < from.ClipWidth(); ++x) {
                CopyPixel24(in[x], out[x]);
            }
        }
        from.NewLine();
        to.NewLine();
    }
}

} // namespace ImageFilterSpace
