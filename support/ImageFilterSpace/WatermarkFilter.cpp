#include "ImageFilterSpace/WatermarkFilter.h"

namespace ImageFilterSpace {

BitmapList& WatermarkFilter::WatermarksS() {
    static BitmapList watermarks("Watermark", "Watermark.bin");
    return watermarks;
}

void WatermarkFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "&Watermark", "This filter adds a Watermark to the image.",
                       sizeof(ListOptions));
}

void WatermarkFilter::PrepareBlend() {
    const float level = Level();
    if (level == m_sumsLevel && !m_sums.empty()) {
        return;
    }
    m_sums.resize(256 * 256);
    for (int mark = 0; mark < 256; ++mark) {
        const auto scaled = static_cast<float>(static_cast<float>(mark) * level);
        for (int frame = 0; frame < 256; ++frame) {
            m_sums[static_cast<std::size_t>(mark * 256 + frame)] =
                ForceColour(static_cast<float>(scaled + static_cast<float>(frame)));
        }
    }
    m_sumsLevel = level;
}

void WatermarkFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                               const BitmapSpace::PackedRaster24::Pixel* bitmap,
                               BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    const unsigned char* sums = m_sums.data();
    for (int32_t x = 0; x < count; ++x) {
        const BitmapSpace::PackedRaster24::Pixel pixel = in[x];
        const BitmapSpace::PackedRaster24::Pixel mark = bitmap[x];
        out[x] = {sums[mark.blue << 8 | pixel.blue], sums[mark.green << 8 | pixel.green],
                  sums[mark.red << 8 | pixel.red]};
    }
}

} // namespace ImageFilterSpace
