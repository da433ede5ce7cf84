// Shifts each pixel's brightness toward the brightness of a tiled texture, by the strength.
#pragma once

#include "ImageFilterSpace/BitmapListFilter.h"
#include "ImageFilterSpace/BlendKernels.h"

namespace ImageFilterSpace {

using TextureConditions = BitmapConditions;
using TextureCache = TiledCache;

class TextureFilter : public BitmapListFilter {
public:
    TextureFilter() = default;
    TextureFilter(const TextureFilter& other) = default;
    explicit TextureFilter(MRPFILTEROPTIONS& options) { Copy(options); }
    TextureFilter& operator=(const TextureFilter& other) = default;
    TextureFilter& operator=(MRPFILTEROPTIONS& options) {
        Copy(options);
        return *this;
    }
    ~TextureFilter() override = default;

    void GetSizeAndSome(MRPEDITFILTERINFO& info) override;
    int32_t CurrentTexture() const { return Current(); }
    TiledCache& TextureCache() { return Cache(); }

    // The class-wide list of installed textures and its list file "Texture.bin".
    static BitmapList& TexturesS();

protected:
    BitmapList& List() const override { return TexturesS(); }
    GeneralSpace::ListDialog DialogKind() const override {
        return GeneralSpace::ListDialog::Texture;
    }
    void PrepareBlend() override;
    void BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                  const BitmapSpace::PackedRaster24::Pixel* bitmap,
                  BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const override;

private:
    // The portable blend's table for m_shiftsLevel.
    TextureShifts m_shifts{};
    float m_shiftsLevel = -1.0F;
};

} // namespace ImageFilterSpace
