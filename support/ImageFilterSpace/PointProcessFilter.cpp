#include "ImageFilterSpace/PointProcessFilter.h"

#include <optional>

#include "BitmapSpace/PackedPalette.h"
#include "ExceptionSpace/Exceptions.h"
#include "ImageFilterSpace/SpreadTables.h"

namespace ImageFilterSpace {
namespace {

std::optional<SpreadTables> SpreadOf(const ChannelTables* tables) {
    if (tables == nullptr) {
        return std::nullopt;
    }
    return std::make_optional<SpreadTables>(tables->blue.data(), tables->green.data(),
                                            tables->red.data());
}

unsigned char* Bytes(Pixel24* pixels) {
    return reinterpret_cast<unsigned char*>(pixels);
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
    const std::optional<SpreadTables> spread = SpreadOf(Tables());
    for (int32_t row = 0; row < walker.ClipHeight(); ++row) {
        Pixel24* line = walker.LineStart();
        if (spread) {
            spread->MapRow(Bytes(line), Bytes(line), static_cast<std::size_t>(walker.ClipWidth()));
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
    const std::optional<SpreadTables> spread = SpreadOf(Tables());
    for (int32_t row = 0; row < from.ClipHeight(); ++row) {
        Pixel24* in = from.LineStart();
        Pixel24* out = to.LineStart();
        if (spread) {
            spread->MapRow(Bytes(in), Bytes(out), static_cast<std::size_t>(from.ClipWidth()));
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
