/*
 * Blends a row with the matching row of a tiled texture, through the wide kernel when
 * HasWideBlends() holds and through a table otherwise. PrepareBlend has to run after a level
 * change and before BlendRow, since the const BlendRow uses m_shifts as it finds it.
 */
#include "ImageFilterSpace/TextureFilter.h"

#include "ImageFilterSpace/BlendKernels.h"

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

const unsigned char* Bytes(const BitmapSpace::PackedRaster24::Pixel* pixels) {
    return reinterpret_cast<const unsigned char*>(pixels);
}

} // namespace

void TextureFilter::PrepareBlend() {
    const float level = Level();
    // The wide kernel takes the level directly and needs no table. Otherwise the table is rebuilt
    // only when the level differs from the one it was made for.
    if (HasWideBlends() || level == m_shiftsLevel) {
        return;
    }
    m_shifts = MakeTextureShifts(level);
    m_shiftsLevel = level;
}

void TextureFilter::BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                             const BitmapSpace::PackedRaster24::Pixel* bitmap,
                             BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const {
    auto* target = reinterpret_cast<unsigned char*>(out);
    const auto pixels = static_cast<std::size_t>(count);
    if (HasWideBlends()) {
        TextureRowWide(Level(), Bytes(in), Bytes(bitmap), target, pixels);
    } else {
        TextureRowTable(m_shifts, Bytes(in), Bytes(bitmap), target, pixels);
    }
}

} // namespace ImageFilterSpace
