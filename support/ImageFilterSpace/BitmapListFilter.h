// The shape shared by the texture and watermark filters: a chosen entry of the class's
// installed-bitmap list and a strength, the tiled bitmap cached per object, the list dialog,
// and a blend of each frame pixel with the tiled bitmap's pixel at the same place.
#pragma once

#include "BitmapSpace/PackedRaster24.h"
#include "GeneralSpace/Dialogs.h"
#include "ImageFilterSpace/BitmapList.h"
#include "ImageFilterSpace/ImageFilter.h"
#include "ImageFilterSpace/TiledCache.h"

namespace ImageFilterSpace {

class BitmapListFilter : public ImageFilter {
public:
    // Writes the owner field, then the size, the chosen entry and the strength.
    void GetState(MRPFILTEROPTIONS& options) override;
    // Throw Parameter "Incompatible bitmap" for unsupported bitmaps, Parameter from the walker
    // for frames that are not 24-bit, and what reading and tiling the bitmap throws. With an
    // empty list the frame stays as it is (PerformCopy copies it).
    void PerformModify(BitmapInfo& bitmap) override;
    void PerformCopy(BitmapInfo& source, BitmapInfo& target) override;
    GeneralSpace::Bool AlterState() override;
    GeneralSpace::Bool CanModify() override { return GeneralSpace::True; }
    GeneralSpace::Bool CanCopy() override { return GeneralSpace::True; }
    // Sets 24 bits and no compression; throws Exception for a record of another size.
    void GetPreferredFormat(MRPIMAGEDATAFORMAT& format) override;
    virtual void GetSizeAndSome(MRPEDITFILTERINFO& info) = 0;

    int32_t Current() const { return m_current; }
    float Level() const { return m_level; }
    TiledCache& Cache() { return m_cache; }

protected:
    BitmapListFilter() = default;
    BitmapListFilter(const BitmapListFilter& other);
    BitmapListFilter& operator=(const BitmapListFilter& other);
    virtual ~BitmapListFilter() = default;

    // Records this object as the block's owner, loads the class list on first use, then takes
    // the entry and the strength (kept within 0..1).
    void Copy(MRPFILTEROPTIONS& options);
    virtual BitmapList& List() const = 0;
    virtual GeneralSpace::ListDialog DialogKind() const = 0;
    // Called before the rows of each frame, for tables that depend on the level.
    virtual void PrepareBlend() {}
    // One row: count pixels of in blended with the bitmap's, written to out.
    virtual void BlendRow(const BitmapSpace::PackedRaster24::Pixel* in,
                          const BitmapSpace::PackedRaster24::Pixel* bitmap,
                          BitmapSpace::PackedRaster24::Pixel* out, int32_t count) const = 0;

private:
    // The path of the chosen entry; entry 0 when the stored index is not in the list.
    const std::string& ChosenPath() const;
    void Blend(BitmapInfo& source, BitmapInfo& target);

    int32_t m_current = 0;
    float m_level = 0.5F;
    TiledCache m_cache;
};

} // namespace ImageFilterSpace
