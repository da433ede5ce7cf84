/*
 * Expands each 8-bit pixel to three bytes, blue, green, red, by looking it up in the source
 * frame's colour table. The format methods ask for 8-bit input and announce 24-bit output, and
 * Filter accepts only a pair of frames that agrees with that. It first turns the colour table into
 * packed words, then converts row by row, four pixels at a time with a short loop for the rest.
 * The filter has no options and keeps no state between frames.
 */
#include "HXConvert824EditFilter.h"

#include <array>
#include <cstdlib>
#include <cstring>

HXConvert824EditFilter::HXConvert824EditFilter() {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "Convert to 16.8M colours",
                       "Convert to 16.8M colours", 0);
}

HXConvert824EditFilter::HXConvert824EditFilter(const HXConvert824EditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {
    // The record is filled afresh instead of being copied from the other filter, so a clone's menu
    // item and description differ from the prototype's.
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
    // Any depth is changed to 8, the only source depth Filter takes.
    header.biBitCount = 8;
    return true;
}

bool HXConvert824EditFilter::GetOutputFormat(const void* input, void* output) {
    if (!CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT))) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(output);
    // Everything else in the header, width and height included, stays as copied from the input.
    // Colours-used goes to 0 because 24-bit pixels hold their colour directly.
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
    // Indices beyond the table give black. Entries are kept as blue | green << 8 | red << 16
    // so that four pixels can be written as three whole words.
    std::array<uint32_t, 256> table{};
    // At most 256, so the loop below stays inside the table.
    const uint32_t count = FrameColourCount(frames.source);
    const MRPRGBQUAD* colours = frames.source.GetColours();
    for (uint32_t i = 0; i < count; ++i) {
        table[i] = colours[i].rgbBlue | (uint32_t{colours[i].rgbGreen} << 8) |
                   (uint32_t{colours[i].rgbRed} << 16);
    }
    const auto width = static_cast<uint32_t>(frames.destination.Width());
    const auto height = static_cast<uint32_t>(std::abs(frames.destination.Height()));
    const uint32_t inStride = frames.source.GetRowStride();
    const uint32_t outStride = frames.destination.GetRowStride();
    for (uint32_t r = 0; r < height; ++r) {
        // Widening r before multiplying keeps the row offset from overflowing 32 bits in a large
        // frame.
        const uint8_t* in = frames.source.GetBits() + std::size_t{r} * inStride;
        uint8_t* out = frames.destination.GetBits() + std::size_t{r} * outStride;
        uint32_t x = 0;
        // Twelve bytes are written only when four whole pixels remain, so the word stores never
        // run past the row's last pixel.
        for (; x + 4 <= width; x += 4, out += 12) {
            const uint32_t a = table[in[x]];
            const uint32_t b = table[in[x + 1]];
            const uint32_t c = table[in[x + 2]];
            const uint32_t d = table[in[x + 3]];
            // Three separate word stores: a word array copied as one block would be written
            // to the stack and read back at another width, which stalls on every group.
            const uint32_t w0 = a | (b << 24);
            const uint32_t w1 = (b >> 8) | (c << 16);
            const uint32_t w2 = (c >> 16) | (d << 8);
            // With a = 0x332211, b = 0x665544, c = 0x998877 and d = 0xCCBBAA, the words are
            // 0x44332211, 0x88776655 and 0xCCBBAA99. Stored low byte first, they give 11 22 33 44
            // up to CC, the four pixels in order. This relies on a little-endian machine.
            std::memcpy(out, &w0, 4);
            std::memcpy(out + 4, &w1, 4);
            std::memcpy(out + 8, &w2, 4);
        }
        // Takes the last width % 4 pixels: a width of 10 makes two groups of four and leaves two
        // here. Padding at the end of the row is not written.
        for (; x < width; ++x, out += 3) {
            const uint32_t p = table[in[x]];
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return true;
}

std::unique_ptr<HXEditFilter> HXConvert824EditFilter::Clone() {
    return std::make_unique<HXConvert824EditFilter>(*this);
}
