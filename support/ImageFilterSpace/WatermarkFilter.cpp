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

void WatermarkFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                               const BitmapSpace::PackedRaster24::Pixel* bitmap,
                               BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    const float level = Level();
    const auto add = [level](unsigned char mark, unsigned char frame) {
        return ForceColour(static_cast<float>(static_cast<float>(mark) * level + frame));
    };
    for (int32_t x = 0; x < count; ++x) {
        const BitmapSpace::PackedRaster24::Pixel pixel = in[x];
        out[x] = {add(bitmap[x].blue, pixel.blue), add(bitmap[x].green, pixel.green),
                  add(bitmap[x].red, pixel.red)};
    }
}

} // namespace ImageFilterSpace
