/*
 * Builds BMP, TGA and PCX bytes in memory, appending little-endian fields to a vector in file
 * order. Palettized bitmaps take two steps: indices become stored rows, packed or run-length
 * encoded, and the result is then wrapped in headers and a colour table, so a caller with
 * ready-made data can enter at the second step. Masked bitmaps have a builder of their own. For
 * TGA and PCX only the header is made, and the caller appends what follows it.
 */
#include "image_test_bytes.h"
#include "mrprowstride.h"

#include <algorithm>

namespace {

// Runs for repeats, absolute groups of 3 or more for the rest.
void EncodeRleRow(const uint8_t* row, int32_t width, bool fourBit, std::vector<uint8_t>& out) {
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) {
            ++run;
        }
        // Fewer than three pixels cannot form an absolute group, because 0, 1 and 2 after a zero
        // byte mean end of line, end of bitmap and jump. Such a tail is written as runs, even of
        // length 1.
        if (run >= 2 || width - x < 3) {
            out.push_back(static_cast<uint8_t>(run));
            // RLE4 alternates the two nibbles along a run, so both hold the index: 3 becomes 0x33.
            out.push_back(fourBit ? static_cast<uint8_t>(row[x] << 4 | row[x]) : row[x]);
            x += run;
            continue;
        }
        // The group stops before a pixel that equals its successor, leaving that pair for a run.
        int32_t literal = 1;
        while (x + literal < width && literal < 255 &&
               (x + literal + 1 >= width || row[x + literal] != row[x + literal + 1])) {
            ++literal;
        }
        // At least three pixels are left here, so raising to 3 stays inside the row. It may take
        // the start of a run: 1 2 2 2 gives the group 1 2 2, then a run of one 2.
        literal = std::max(literal, 3);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(literal));
        std::vector<uint8_t> packed;
        for (int32_t i = 0; i < literal; ++i) {
            if (!fourBit) {
                packed.push_back(row[x + i]);
            } else if (i % 2 == 0) {
                packed.push_back(static_cast<uint8_t>(row[x + i] << 4));
            } else {
                packed.back() |= row[x + i];
            }
        }
        // Absolute data must fill an even number of bytes: 4-bit pixels 0 1 2 3 4 pack to 01 23
        // 40, so a zero follows.
        if (packed.size() % 2 != 0) {
            packed.push_back(0);
        }
        out.insert(out.end(), packed.begin(), packed.end());
        x += literal;
    }
}

} // namespace

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    PutLE16(out, value & 0xFFFF);
    PutLE16(out, value >> 16);
}

std::vector<uint8_t> BuildBmpWithData(const BmpOptions& options,
                                      const std::vector<std::array<uint8_t, 3>>& rgbColours,
                                      int32_t width, int32_t height,
                                      const std::vector<uint8_t>& data) {
    const bool core = options.headerSize == 12;
    const uint32_t entrySize = core ? 3 : 4;
    const auto colours = static_cast<uint32_t>(rgbColours.size());
    // With six colours the pixels start at 14 + 12 + 18 = 44 for the core header and at 14 + 40 +
    // 24 = 78 for a 40-byte one.
    const uint32_t offset = 14 + options.headerSize + entrySize * colours;
    std::vector<uint8_t> out = {'B', 'M'};
    PutLE32(out, offset + static_cast<uint32_t>(data.size()));
    PutLE32(out, 0);
    PutLE32(out, offset);
    PutLE32(out, options.headerSize);
    if (core) {
        PutLE16(out, static_cast<uint32_t>(width));
        PutLE16(out, static_cast<uint32_t>(height));
        PutLE16(out, 1);
        PutLE16(out, options.bits);
    } else {
        PutLE32(out, static_cast<uint32_t>(width));
        // A negative height marks rows stored top first.
        PutLE32(out, static_cast<uint32_t>(options.topDown ? -height : height));
        PutLE16(out, 1);
        PutLE16(out, options.bits);
        PutLE32(out, options.compression);
        PutLE32(out, static_cast<uint32_t>(data.size()));
        PutLE32(out, 2835);
        PutLE32(out, 2835);
        PutLE32(out, colours);
        PutLE32(out, 0);
        // Forty header bytes are written by now; a 108-byte header gets 68 more zeros, so the
        // colour table starts where the offset assumes.
        out.resize(14 + options.headerSize, 0);
    }
    for (const auto& c : rgbColours) {
        out.insert(out.end(), {c[2], c[1], c[0]});
        if (!core) {
            out.push_back(0);
        }
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> BuildBmp(const BmpOptions& options,
                              const std::vector<std::array<uint8_t, 3>>& rgbColours,
                              const std::vector<uint8_t>& indices, int32_t width, int32_t height) {
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t row = options.topDown ? i : height - 1 - i;
        const uint8_t* p = indices.data() + static_cast<std::size_t>(row) * width;
        if (options.compression != 0) {
            EncodeRleRow(p, width, options.compression == 2, data);
            // The last row gets no end-of-line mark, as the end-of-bitmap mark after the loop
            // closes it.
            if (i + 1 < height) {
                data.insert(data.end(), {0, 0});
            }
            continue;
        }
        const std::size_t stride = MRPRowStride(width, options.bits);
        std::vector<uint8_t> line(stride, 0);
        for (int32_t x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * options.bits;
            // The leftmost pixel takes the highest bits: at 2 bits, x = 1 is shifted by 8 - 2 - 2
            // = 4. Indices must fit the depth, or they would spill into a neighbour.
            line[bit / 8] |= static_cast<uint8_t>(p[x] << (8 - options.bits - bit % 8));
        }
        data.insert(data.end(), line.begin(), line.end());
    }
    if (options.compression != 0) {
        data.insert(data.end(), {0, 1});
    }
    return BuildBmpWithData(options, rgbColours, width, height, data);
}

std::vector<uint8_t> BuildMaskedBmp(uint32_t headerSize, uint16_t bits,
                                    const std::array<uint32_t, 4>& masks, int32_t width,
                                    int32_t height, const std::vector<uint8_t>& rows) {
    // After a 40-byte header the three colour masks are extra bytes, moving the pixels to 66;
    // longer headers hold the masks inside, with alpha as the fourth.
    const uint32_t maskBytes = headerSize == 40 ? 12 : 0;
    const uint32_t offset = 14 + headerSize + maskBytes;
    std::vector<uint8_t> out = {'B', 'M'};
    PutLE32(out, offset + static_cast<uint32_t>(rows.size()));
    PutLE32(out, 0);
    PutLE32(out, offset);
    PutLE32(out, headerSize);
    PutLE32(out, static_cast<uint32_t>(width));
    PutLE32(out, static_cast<uint32_t>(height));
    PutLE16(out, 1);
    PutLE16(out, bits);
    PutLE32(out, 3);
    PutLE32(out, static_cast<uint32_t>(rows.size()));
    out.resize(14 + 40, 0);
    for (std::size_t i = 0; i < (headerSize == 40 ? 3 : 4); ++i) {
        PutLE32(out, masks[i]);
    }
    out.resize(offset, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<uint8_t> TgaHeader(uint8_t type, uint8_t mapType, uint16_t mapFirst, uint16_t mapLength,
                               uint8_t mapBits, uint16_t width, uint16_t height, uint8_t depth,
                               uint8_t descriptor) {
    std::vector<uint8_t> out = {0, mapType, type};
    PutLE16(out, mapFirst);
    PutLE16(out, mapLength);
    out.push_back(mapBits);
    PutLE16(out, 0);
    PutLE16(out, 0);
    PutLE16(out, width);
    PutLE16(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    return out;
}

std::vector<uint8_t> PcxHeader(uint8_t encoding, uint8_t bits, uint8_t planes,
                               uint16_t bytesPerLine, uint16_t width, uint16_t height,
                               const std::vector<std::array<uint8_t, 3>>& ega) {
    std::vector<uint8_t> out = {0x0A, 5, encoding, bits};
    PutLE16(out, 0);
    PutLE16(out, 0);
    // PCX stores the last column and row, not the size: a width of 3 is written as 2.
    PutLE16(out, width - 1u);
    PutLE16(out, height - 1u);
    PutLE16(out, 72);
    PutLE16(out, 72);
    for (std::size_t i = 0; i < 16; ++i) {
        // Missing table entries become black and those past 16 are ignored, so the table always
        // takes 48 bytes.
        const std::array<uint8_t, 3> c = i < ega.size() ? ega[i] : std::array<uint8_t, 3>{};
        out.insert(out.end(), c.begin(), c.end());
    }
    out.push_back(0);
    out.push_back(planes);
    PutLE16(out, bytesPerLine);
    PutLE16(out, 1);
    out.resize(128, 0);
    return out;
}
