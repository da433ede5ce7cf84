/*
 * Holds what the ready-made filters share: checked access to options blocks, the owner mark that
 * ties a block to a filter object, and the filling of the host's records. Each structure is
 * checked by its size field before anything else in it is used, and a mismatch throws.
 */
#include "ImageFilterSpace/ImageFilter.h"

#include <cstring>

#include "ExceptionSpace/Exceptions.h"

namespace ImageFilterSpace {

// The size compared is the one the caller wrote into the block, so it must be set before the call.
// A larger block is accepted; only one too small for T throws.
template <typename T> T& OptionsAs(MRPFILTEROPTIONS& options) {
    if (options.size < sizeof(T)) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("Incompatible MRPFILTEROPTIONS structure");
    }
    return reinterpret_cast<T&>(options);
}

// The template's body is visible in this file alone, so other files link against these
// instantiations. A new options structure needs its own line here.
template LevelOptions& OptionsAs<LevelOptions>(MRPFILTEROPTIONS&);
template RgbOptions& OptionsAs<RgbOptions>(MRPFILTEROPTIONS&);
template ListOptions& OptionsAs<ListOptions>(MRPFILTEROPTIONS&);

// Load and Save do nothing by default; a filter with something to store overrides them.
void ImageFilter::Load(const std::string&) {}

void ImageFilter::Save(const std::string&) {}

void ImageFilter::GetState(MRPFILTEROPTIONS& options) {
    RecordOwner(options);
}

void ImageFilter::RecordOwner(MRPFILTEROPTIONS& options) const {
    // Every block starts with its size and the owner field.
    OptionsAs<LevelOptions>(options).owner = this;
}

// Compares addresses, not settings: a block last recorded by another filter object gives False
// even when both hold the same values.
GeneralSpace::Bool ImageFilter::operator==(MRPFILTEROPTIONS& options) {
    return GeneralSpace::ToBool(OptionsAs<LevelOptions>(options).owner == this);
}

void ImageFilter::GetPreferredFormat(MRPIMAGEDATAFORMAT& format) {
    if (format.size != kImageDataFormatSize) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>(
            "Incompatible MRPIMAGEDATAFORMAT structure");
    }
    // A count of 16 or 32 becomes 24, while 8 stays 8.
    if (format.header.biBitCount != 8 && format.header.biBitCount != 24) {
        format.header.biBitCount = 24;
    }
    format.header.biCompression = MRP_BI_RGB;
}

void ImageFilter::CheckBitmaps(GeneralSpace::Bool allowed, const BitmapInfo& first,
                               const BitmapInfo* second) {
    if (!allowed || !BitmapSpace::IsSupported(first) ||
        (second != nullptr && !BitmapSpace::IsSupported(*second))) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("Incompatible bitmap");
    }
}

namespace {

// Zeroing the field and copying at most size - 1 characters keeps it terminated, cutting longer
// text short. The size must be at least 1, or size - 1 wraps round.
void CopyText(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

} // namespace

void ImageFilter::FillEditFilterInfo(MRPEDITFILTERINFO& info, const char* item,
                                     const char* description, uint32_t optionsSize,
                                     const char* sizeHint) {
    // The size must match exactly, unlike an options block, which may be larger.
    if (info.size != kEditFilterInfoSize) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>(sizeHint);
    }
    info.streamKind = MRP_FILTER_VIDEO;
    CopyText(info.menu, sizeof info.menu, "Effects");
    CopyText(info.subMenu, sizeof info.subMenu, "");
    CopyText(info.item, sizeof info.item, item);
    CopyText(info.description, sizeof info.description, description);
    // Tells the host how large an options block this filter uses, so it must be the size of the
    // structure the filter reads through OptionsAs.
    info.optionsSize = optionsSize;
}

} // namespace ImageFilterSpace
