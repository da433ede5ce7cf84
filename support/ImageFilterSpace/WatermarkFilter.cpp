/*
 * Adds a tiled watermark to a row, through the wide kernel when HasWideBlends() holds and through
 * the m_sums table otherwise. PrepareBlend must run after a level change and before BlendRow,
 * which is const and cannot build the table itself.
 */
#include "ImageFilterSpace/WatermarkFilter.h"

#include "ImageFilterSpace/BlendKernels.h"

namespace ImageFilterSpace {

BitmapList& WatermarkFilter::WatermarksS() {
    static BitmapList watermarks("Watermark", "Watermark.bin");
    return watermarks;
}

void WatermarkFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "&Watermark", "This filter adds a Watermark to the image.",
                       sizeof(ListOptions));
}

namespace {

const unsigned char* Bytes(const BitmapSpace::PackedRaster24::Pixel* pixels) {
    return reinterpret_cast<const unsigned char*>(pixels);
}

} // namespace

void WatermarkFilter::PrepareBlend() {
    const float level = Level();
    // A matching level is not enough: the table must also exist, so an empty m_sums is built
    // whatever m_sumsLevel says.
    if (HasWideBlends() || (level == m_sumsLevel && !m_sums.empty())) {
        return;
    }
    m_sums = MakeWatermarkSums(level);
    m_sumsLevel = level;
}

void WatermarkFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                               const BitmapSpace::PackedRaster24::Pixel* bitmap,
                               BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    auto* target = reinterpret_cast<unsigned char*>(out);
    // The watermark kernels count bytes, not pixels: 10 pixels are passed as 30.
    const std::size_t bytes = static_cast<std::size_t>(count) * 3;
    if (HasWideBlends()) {
        WatermarkRowWide(Level(), Bytes(in), Bytes(bitmap), target, bytes);
    } else {
        WatermarkRowTable(m_sums, Bytes(in), Bytes(bitmap), target, bytes);
    }
}

} // namespace ImageFilterSpace
