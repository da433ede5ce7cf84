/*
 * Scales frames either by picking the nearest source pixel or through HXResample. The wanted size
 * in m_settings comes from a header, the dialog, SetSize or option text, and GetOutputFormat
 * announces it. Filter itself takes both sizes from the frames it is handed and reads only the
 * resample choice from the settings. Settings are read and changed under the object's lock.
 */
#include "HXResizeEditFilter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HXFilterDialogs.h"
#include "HXResample.h"

namespace {

// Upper limit of a side, applied alike by the dialog's answer, SetSize and the option text.
constexpr int32_t kMaxSide = 32767;

// Maps each destination position back to a source position, rounding down: widening 4 pixels to 6
// reads 0, 0, 1, 2, 2, 3. The result stays below the source size because the position is below the
// destination size.
template <uint32_t Bytes>
void NearestRows(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    // Kept in 64 bits so that size times position cannot wrap for a large source.
    const auto sourceWidth = static_cast<uint64_t>(source.Width());
    const auto sourceHeight = static_cast<uint64_t>(std::abs(source.Height()));
    const auto width = static_cast<uint32_t>(destination.Width());
    const auto height = static_cast<uint32_t>(std::abs(destination.Height()));
    const uint32_t inStride = source.GetRowStride();
    const uint32_t outStride = destination.GetRowStride();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = source.GetBits() + (sourceHeight * y / height) * inStride;
        uint8_t* out = destination.GetBits() + std::size_t{y} * outStride;
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(out + std::size_t{x} * Bytes, in + (sourceWidth * x / width) * Bytes,
                        Bytes);
        }
    }
}

} // namespace

HXResizeEditFilter::HXResizeEditFilter() {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "", "", "", 4);
}

HXResizeEditFilter::HXResizeEditFilter(const MRPBITMAPINFOHEADER& header) : HXResizeEditFilter() {
    m_settings.width = header.biWidth;
    m_settings.height = std::abs(header.biHeight);
    // The -1 for other depths is lasting as far as the dialog goes: ModifyOptions does not
    // overwrite it.
    m_settings.resample = header.biBitCount == 24 ? 1 : -1;
}

HXResizeEditFilter::HXResizeEditFilter(const HXResizeEditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other),
      m_settings(other.GetSettings()) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "", "", "", 4);
    m_settings.resample = 1;
}

HXResizeSettings HXResizeEditFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

bool HXResizeEditFilter::GetCaps(int32_t code, bool& value) {
    // Other codes get false in value, while the return still says that the question was answered.
    value = code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES || code == MRP_CAP_WHOLE_MOVIE ||
            code == MRP_CAP_RESIZES;
    return true;
}

bool HXResizeEditFilter::ModifyOptions(HXWindow parent) {
    HXExclusiveLock lock(*this);
    // The dialog edits a copy, so cancelling it leaves the settings as they were.
    HXResizeSettings working = m_settings;
    if (!Dialogs().RunFilterOptions(kDialog, parent, &working)) {
        return false;
    }
    // Sizes below one pixel cannot be scaled to; the dialog's answer keeps the old ones then.
    if (working.width >= 1 && working.width <= kMaxSide && working.height >= 1 &&
        working.height <= kMaxSide) {
        // Width and height are taken as a pair; one bad side keeps both old values.
        m_settings.width = working.width;
        m_settings.height = working.height;
    }
    // Resampling that the movie cannot have is not turned on by the dialog's answer.
    if (m_settings.resample != -1) {
        m_settings.resample = working.resample;
    }
    return true;
}

bool HXResizeEditFilter::GetOutputFormat(const void* input, void* output) {
    HXExclusiveLock lock(*this);
    if (!CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT))) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(output);
    header.biWidth = m_settings.width;
    // A top-down input stays top-down.
    header.biHeight = header.biHeight < 0 ? -m_settings.height : m_settings.height;
    // The input's byte count no longer fits the new size; zero is the accepted value for
    // uncompressed bitmaps.
    header.biSizeImage = 0;
    return true;
}

bool HXResizeEditFilter::SetSize(int32_t width, int32_t height) {
    HXExclusiveLock lock(*this);
    // A size out of range is refused with false, unlike in ModifyOptions, which keeps the old size
    // and still returns true.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    m_settings.width = width;
    m_settings.height = height;
    return true;
}

void HXResizeEditFilter::GetName(std::string& name) {
    const HXResizeSettings settings = GetSettings();
    char text[64];
    std::snprintf(text, sizeof(text),
                  settings.resample == 1 ? "Resample %d x %d" : "Resize %d x %d", settings.width,
                  settings.height);
    name = text;
}

bool HXResizeEditFilter::Filter(void* data) {
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr) {
        return false;
    }
    HXFilterFrames frames(*record);
    // Scaling does not convert depth, so both frames must have the same.
    if (!frames.Usable() || frames.source.BitCount() != frames.destination.BitCount()) {
        return false;
    }
    // Palette indices cannot be blended into new colours, so 8-bit frames use the nearest pixel
    // even with resampling on. Of the other depths only 24 bits can be resampled; the rest fail
    // here.
    if (GetSettings().resample == 1 && frames.source.BitCount() != 8) {
        return frames.source.BitCount() == 24 && HXResample(frames.source, frames.destination);
    }
    // The nearest-pixel path copies indices unchanged, so the destination needs the same colour
    // table to show the same colours.
    CopyColourTable(frames.source, frames.destination);
    switch (frames.source.BitCount()) {
    case 8:
        NearestRows<1>(frames.source, frames.destination);
        break;
    case 24:
        NearestRows<3>(frames.source, frames.destination);
        break;
    default:
        NearestRows<4>(frames.source, frames.destination);
        break;
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXResizeEditFilter::Clone() {
    return std::make_unique<HXResizeEditFilter>(*this);
}

bool HXResizeEditFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // Options are read into a copy that replaces m_settings only once all have been accepted, so a
    // faulty text changes nothing.
    HXResizeSettings settings = GetSettings();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("width", 1, kMaxSide, settings.width, error) ||
        !options.TakeInteger("height", 1, kMaxSide, settings.height, error) ||
        !options.TakeInteger("resample", 0, 1, settings.resample, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    m_settings = settings;
    return true;
}

std::string HXResizeEditFilter::GetOptionText() const {
    const HXResizeSettings settings = GetSettings();
    // Both 0 and -1 are written as 0, since SetOptionText accepts only 0 and 1.
    return "width=" + std::to_string(settings.width) +
           ",height=" + std::to_string(settings.height) +
           ",resample=" + std::to_string(settings.resample == 1 ? 1 : 0);
}
