#include "ImageFilterSpace/TextureFilter.h"

namespace ImageFilterSpace {

BitmapList& TextureFilter::TexturesS() {
    static BitmapList textures("texture", "Texture.bin");
    return textures;
}

void TextureFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "&Texture", "This filter adds a texture to the image.",
                       sizeof(ListOptions));
}

void TextureFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                             const BitmapSpace::PackedRaster24::Pixel* bitmap,
                             BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    const float level = Level();
    for (int32_t x = 0; x < count; ++x) {
        const BitmapSpace::PackedRaster24::Pixel pixel = in[x];
        const int frame = Intensity(pixel.red, pixel.green, pixel.blue);
        const int texture = Intensity(bitmap[x].red, bitmap[x].green, bitmap[x].blue);
        const auto shift = static_cast<int>(static_cast<float>(texture - frame) * level);
        out[x] = {ForceColour(pixel.blue + shift), ForceColour(pixel.green + shift),
                  ForceColour(pixel.red + shift)};
    }
}

} // namespace ImageFilterSpace
