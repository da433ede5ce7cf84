#include "HXFlipEditFilter.h"

#include <cstdlib>
#include <cstring>

bool GeometryPreferredFormat(void* format) {
    if (format == nullptr) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(format);
    header.biCompression = MRP_BI_RGB;
    if (header.biBitCount != 8) {
        header.biBitCount = 24;
    }
    return true;
}

bool SameGeometry(const HXFilterFrames& frames) {
    const MRPBITMAPINFOHEADER& in = *frames.source.GetHeader();
    const MRPBITMAPINFOHEADER& out = *frames.destination.GetHeader();
    return frames.Usable() && in.biBitCount == out.biBitCount && in.biWidth == out.biWidth &&
           in.biHeight == out.biHeight;
}

bool SetNoOptions(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    return options.Parse(text, error) && options.CheckAllTaken(error);
}

HXFlipEditFilter::HXFlipEditFilter() {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "Fl&ip", "Flip", 0);
}

HXFlipEditFilter::HXFlipEditFilter(const HXFlipEditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "Fl&ip", "Flip", 0);
}

bool HXFlipEditFilter::GetCaps(int32_t code, bool& value) {
    value = code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
    return true;
}

bool HXFlipEditFilter::GetOutputFormat(const void* input, void* output) {
    return CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT));
}

bool HXFlipEditFilter::Filter(void* data) {
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr) {
        return false;
    }
    HXFilterFrames frames(*record);
    if (!SameGeometry(frames)) {
        return false;
    }
    CopyColourTable(frames.source, frames.destination);
    const uint32_t stride = frames.source.GetRowStride();
    const auto height = static_cast<uint32_t>(std::abs(frames.source.Height()));
    const uint8_t* in = frames.source.GetBits();
    uint8_t* out = frames.destination.GetBits();
    for (uint32_t r = 0; r < height; ++r) {
        std::memcpy(out + std::size_t{height - 1 - r} * stride, in + std::size_t{r} * stride,
                    stride);
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXFlipEditFilter::Clone() {
    return std::make_unique<HXFlipEditFilter>(*this);
}

bool HXFlipEditFilter::SetOptionText(std::string_view text, std::string& error) {
    return SetNoOptions(text, error);
}
