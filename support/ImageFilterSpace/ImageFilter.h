// The base of the ready-made image filters. A filter maps onto a plug-in's entry points:
// GetSizeAndSome fills the edit-filter record, GetState and construction from options the
// options block, GetPreferredFormat the format record, AlterState the options dialog, and
// PerformModify / PerformCopy the per-frame Filter call. Failures throw ExceptionSpace
// exceptions.
#pragma once

#include <string>

#include "BitmapSpace/PackedBitmap.h"
#include "GeneralSpace/Bool.h"
#include "ImageFilterSpace/FilterOptions.h"

namespace ImageFilterSpace {

using BitmapSpace::BitmapInfo;

class ImageFilter {
public:
    virtual void Load(const std::string& path);
    virtual void Save(const std::string& path);
    // Stores this object's address in the block's owner field.
    virtual void GetState(MRPFILTEROPTIONS& options);
    virtual void PerformModify(BitmapInfo& bitmap) = 0;
    virtual void PerformCopy(BitmapInfo& source, BitmapInfo& target) = 0;
    // Shows the filter's dialog; True when the user confirmed it.
    virtual GeneralSpace::Bool AlterState() = 0;
    virtual GeneralSpace::Bool CanModify() = 0;
    virtual GeneralSpace::Bool CanCopy() = 0;
    // Keeps 8 or 24 bits, makes any other count 24, and asks for no compression. Throws
    // Parameter "Incompatible MRPIMAGEDATAFORMAT structure" for a record of another size.
    virtual void GetPreferredFormat(MRPIMAGEDATAFORMAT& format);
    // True when the block's owner field holds this object's address.
    virtual GeneralSpace::Bool operator==(MRPFILTEROPTIONS& options);

    // (r + g + b) / 3 rounded to the nearest integer.
    static unsigned char Intensity(unsigned char red, unsigned char green, unsigned char blue) {
        return static_cast<unsigned char>((red + green + blue + 1) / 3);
    }
    static unsigned char ForceColour(int value) {
        return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    // Below 0 gives 0, above 255 gives 255, otherwise the value truncated toward zero.
    static unsigned char ForceColour(float value) { return ForceColour(double{value}); }
    static unsigned char ForceColour(double value) {
        return value < 0 ? 0 : value > 255 ? 255 : static_cast<unsigned char>(value);
    }
    static unsigned char ForceColour(long double value) {
        return ForceColour(static_cast<double>(value));
    }

protected:
    ImageFilter() = default;
    ImageFilter(const ImageFilter&) = default;
    ImageFilter& operator=(const ImageFilter&) = default;
    // Not deleted through the base: a plug-in holds its filters by their own class.
    ~ImageFilter() = default;

    void RecordOwner(MRPFILTEROPTIONS& options) const;
    // Throws Parameter "Incompatible bitmap" unless allowed and every bitmap is supported.
    // Fills a video filter's record for the "Effects" menu; throws Parameter with sizeHint
    // (the default hint when null) for a record of another size.
    static void FillEditFilterInfo(MRPEDITFILTERINFO& info, const char* item,
                                   const char* description, uint32_t optionsSize,
                                   const char* sizeHint = nullptr);
    static void CheckBitmaps(GeneralSpace::Bool allowed, const BitmapInfo& first,
                             const BitmapInfo* second = nullptr);
};

} // namespace ImageFilterSpace
