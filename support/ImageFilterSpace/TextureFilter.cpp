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

namespace {

// ForceColour of every value a channel plus a shift can take, -255 to 510.
const std::array<unsigned char, 766>& Clamped() {
    static const std::array<unsigned char, 766> table = [] {
        std::array<unsigned char, 766> values{};
        for (int v = -255; v <= 510; ++v) {
            values[static_cast<std::size_t>(v + 255)] = ImageFilter::ForceColour(v);
        }
        return values;
    }();
    return table;
}

// Intensity of every channel sum, 0 to 765.
const std::array<unsigned char, 766>& Intensities() {
    static const std::array<unsigned char, 766> table = [] {
        std::array<unsigned char, 766> values{};
        for (int sum = 0; sum <= 765; ++sum) {
            values[static_cast<std::size_t>(sum)] = static_cast<unsigned char>((sum + 1) / 3);
        }
        return values;
    }();
    return table;
}

} // namespace

void TextureFilter::PrepareBlend() {
    const float level = Level();
    if (level == m_shiftsLevel) {
        return;
    }
    for (int difference = -255; difference <= 255; ++difference) {
        m_shifts[static_cast<std::size_t>(difference + 255)] =
            static_cast<int16_t>(static_cast<float>(difference) * level);
    }
    m_shiftsLevel = level;
}

void TextureFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                             const BitmapSpace::PackedRaster24::Pixel* bitmap,
                             BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    const unsigned char* clamped = Clamped().data() + 255;
    const int16_t* shifts = m_shifts.data() + 255;
    const unsigned char* intensities = Intensities().data();
    for (int32_t x = 0; x < count; ++x) {
        const BitmapSpace::PackedRaster24::Pixel pixel = in[x];
        const BitmapSpace::PackedRaster24::Pixel over = bitmap[x];
        const int frame = intensities[pixel.red + pixel.green + pixel.blue];
        const int texture = intensities[over.red + over.green + over.blue];
        const int shift = shifts[texture - frame];
        out[x] = {clamped[pixel.blue + shift], clamped[pixel.green + shift],
                  clamped[pixel.red + shift]};
    }
}

} // namespace ImageFilterSpace
