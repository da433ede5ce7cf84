#include "ImageFilterSpace/PointProcessFilter.h"

#include "BitmapSpace/PackedPalette.h"
#include "ExceptionSpace/Exceptions.h"

namespace ImageFilterSpace {
namespace {

// Byte by byte: each byte of a row is one channel, in the order blue, green, red. The three
// loads come before the three stores, so that no store can make the compiler load again.
void MapRow(const ChannelTables& tables, const Pixel24* source, Pixel24* target, int32_t count) {
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    auto* out = reinterpret_cast<unsigned char*>(target);
    const std::size_t bytes = static_cast<std::size_t>(count) * 3;
    const unsigned char* blue = tables.blue.data();
    const unsigned char* green = tables.green.data();
    const unsigned char* red = tables.red.data();
    for (std::size_t i = 0; i < bytes; i += 3) {
        const unsigned char b = blue[in[i]];
        const unsigned char g = green[in[i + 1]];
        const unsigned char r = red[in[i + 2]];
        out[i] = b;
        out[i + 1] = g;
        out[i + 2] = r;
    }
}

} // namespace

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
    const ChannelTables* tables = Tables();
    for (int32_t row = 0; row < walker.ClipHeight(); ++row) {
        Pixel24* line = walker.LineStart();
        if (tables != nullptr) {
            MapRow(*tables, line, line, walker.ClipWidth());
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
    if (to.Width() < from.Width() || to.Height() < from.Height()) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("Incompatible bitmap");
    }
    const ChannelTables* tables = Tables();
    for (int32_t row = 0; row < from.ClipHeight(); ++row) {
        Pixel24* in = from.LineStart();
        Pixel24* out = to.LineStart();
        if (tables != nullptr) {
            MapRow(*tables, in, out, from.ClipWidth());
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
