// Adds the colour of a tiled watermark, scaled by the strength, to each pixel.
#pragma once

#include <vector>

#include "ImageFilterSpace/BitmapListFilter.h"

namespace ImageFilterSpace {

using WatermarkConditions = BitmapConditions;
using WatermarkCache = TiledCache;

class WatermarkFilter : public BitmapListFilter {
public:
    WatermarkFilter() = default;
    WatermarkFilter(const WatermarkFilter& other) = default;
    explicit WatermarkFilter(MRPFILTEROPTIONS& options) { Copy(options); }
    WatermarkFilter& operator=(const WatermarkFilter& other) = default;
    WatermarkFilter& operator=(MRPFILTEROPTIONS& options) {
        Copy(options);
        return *this;
    }
    ~WatermarkFilter() override = default;

    void GetSizeAndSome(MRPEDITFILTERINFO& info) override;
    int32_t CurrentWatermark() const { return Current(); }
    TiledCache& WatermarkCache() { return Cache(); }

    // The class-wide list of installed watermarks and its list file "Watermark.bin".
    static BitmapList& WatermarksS();

protected:
    BitmapList& List() const override { return WatermarksS(); }
    GeneralSpace::ListDialog DialogKind() const override {
        return GeneralSpace::ListDialog::Watermark;
    }
    void PrepareBlend() override;
    void BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                  const BitmapSpace::PackedRaster24::Pixel* bitmap,
                  BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const override;

private:
    // The portable blend's table for m_sumsLevel.
    std::vector<unsigned char> m_sums;
    float m_sumsLevel = -1.0F;
};

} // namespace ImageFilterSpace
