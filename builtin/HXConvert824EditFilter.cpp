#include "HXConvert824EditFilter.h"

#include <array>
#include <cstdlib>

HXConvert824EditFilter::HXConvert824EditFilter() {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "Convert to 16.8M colours",
                       "Convert to 16.8M colours", 0);
}

HXConvert824EditFilter::HXConvert824EditFilter(const HXConvert824EditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "Convert to 24 bit",
                       "Convert to 24 bit", 0);
}

bool HXConvert824EditFilter::GetCaps(int32_t code, bool& value) {
    value = code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES || code == MRP_CAP_CHANGES_FORMAT ||
            code == MRP_CAP_TO_24_BIT || code == MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED;
    return true;
}

bool HXConvert824EditFilter::GetPreferredFormat(void* format) {
    if (format == nullptr) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(format);
    header.biCompression = MRP_BI_RGB;
    header.biBitCount = 8;
    return true;
}

bool HXConvert824EditFilter::GetOutputFormat(const void* input, void* output) {
    if (!CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT))) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(output);
    header.biBitCount = 24;
    header.biClrUsed = 0;
    return true;
}

bool HXConvert824EditFilter::Filter(void* data) {
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr) {
        return false;
    }
    HXFilterFrames frames(*record);
    if (!frames.Usable() || frames.source.BitCount() != 8 || frames.destination.BitCount() != 24 ||
        frames.source.Width() != frames.destination.Width() ||
        std::abs(frames.source.Height()) != std::abs(frames.destination.Height())) {
        return false;
    }
    // Indices beyond the table give black.
    std::array<uint8_t, 256 * 3> table{};
    const uint32_t count = FrameColourCount(frames.source);
    const MRPRGBQUAD* colours = frames.source.GetColours();
    for (uint32_t i = 0; i < count; ++i) {
        table[i * 3] = colours[i].rgbBlue;
        table[i * 3 + 1] = colours[i].rgbGreen;
        table[i * 3 + 2] = colours[i].rgbRed;
    }
    const auto width = static_cast<uint32_t>(frames.destination.Width());
    const auto height = static_cast<uint32_t>(std::abs(frames.destination.Height()));
    const uint32_t inStride = frames.source.GetRowStride();
    const uint32_t outStride = frames.destination.GetRowStride();
    for (uint32_t r = 0; r < height; ++r) {
        const uint8_t* in = frames.source.GetBits() + std::size_t{r} * inStride;
        uint8_t* out = frames.destination.GetBits() + std::size_t{r} * outStride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* entry = &table[std::size_t{in[x]} * 3];
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
            out += 3;
        }
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXConvert824EditFilter::Clone() {
    return std::make_unique<HXConvert824EditFilter>(*this);
}
