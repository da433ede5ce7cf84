// A filter that maps every colour through a function of each channel: in place or from a
// source into a target, on the pixels of 24-bit bitmaps and on the colour table of 8-bit
// ones (whose pixel indices stay as they are).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "BitmapSpace/PackedRaster24.h"
#include "ImageFilterSpace/ImageFilter.h"

namespace ImageFilterSpace {

using Pixel24 = BitmapSpace::PackedRaster24::Pixel;

class PairTables;

// One lookup table per channel.
struct ChannelTables {
    std::array<unsigned char, 256> red{};
    std::array<unsigned char, 256> green{};
    std::array<unsigned char, 256> blue{};
};

class PointProcessFilter : public ImageFilter {
public:
    // Throw Parameter "Incompatible bitmap" for an unsupported bitmap (or a target smaller
    // than the source), Contract for a bit count other than 8 or 24.
    void PerformModify(BitmapInfo& bitmap) override;
    void PerformCopy(BitmapInfo& source, BitmapInfo& target) override;
    GeneralSpace::Bool CanModify() override { return GeneralSpace::True; }
    GeneralSpace::Bool CanCopy() override { return GeneralSpace::True; }

    virtual void ModifyPixel24(Pixel24& pixel) = 0;
    virtual void ModifyPaletteColour(MRPRGBQUAD& colour) = 0;
    virtual void CopyPixel24(Pixel24& source, Pixel24& target) = 0;
    virtual void CopyPaletteColour(MRPRGBQUAD& source, MRPRGBQUAD& target) = 0;

protected:
    PointProcessFilter() = default;
    PointProcessFilter(const PointProcessFilter&) = default;
    PointProcessFilter& operator=(const PointProcessFilter&) = default;
    ~PointProcessFilter() = default;

    // A filter whose channel functions are these tables returns them, and its pixels are
    // then mapped a row at a time instead of through a call per pixel.
    virtual const ChannelTables* Tables() const { return nullptr; }

private:
    using RowMap =
        std::function<void(const unsigned char* in, unsigned char* out, std::size_t count)>;
    // How the rows of a frame of this many pixels are mapped through Tables(); empty
    // without tables.
    RowMap RowMapper(int64_t pixels);

    // The pair tables of the last large frame, kept while the tables stay the same.
    std::shared_ptr<const PairTables> m_pairs;
};

} // namespace ImageFilterSpace
