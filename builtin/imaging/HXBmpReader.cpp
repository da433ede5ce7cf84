#include "HXBmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "HXByteReader.h"
#include "HXImageFrame.h"
#include "HXImageLimits.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "mrprowstride.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kMaxHeaderSize = 124;
constexpr uint32_t kOs2HeaderSize = 64;

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// A compressed picture may not claim more pixels than this per byte of its data unless it is
// small: an end-of-bitmap code can legally stand for any number of pixels, but a file that
// asks for hundreds of megabytes of frame from a few bytes is not one worth trusting.
constexpr uint64_t kMaxRlePixelsPerByte = 1024;
constexpr uint64_t kRlePixelsAlwaysAllowed = uint64_t{1} << 22;

struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0; // always positive
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = kRgb;
    std::array<uint32_t, 3> masks{}; // red, green, blue
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    uint32_t paletteEntries = 0;
    std::size_t dataOffset = 0;
};

bool DepthAndCompressionValid(uint16_t bits, uint32_t compression) {
    switch (compression) {
    case kRgb:
        return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
               bits == 32;
    case kRle8:
        return bits == 8;
    case kRle4:
        return bits == 4;
    case kBitFields:
    case kAlphaBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// The two headers' fields the layout needs: where the pixels start (0 when the file does not
// say) and the info header's own size, with its known part copied into a zeroed block (later
// header versions only add fields).
struct BmpHeaders {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    std::array<uint8_t, kMaxHeaderSize> header{};
};

bool ReadHeaders(HXByteReader& reader, BmpHeaders& headers) {
    uint16_t signature = 0;
    uint32_t fileSize = 0;
    uint32_t reserved = 0;
    if (!reader.ReadU16(signature) || signature != 0x4D42 || !reader.ReadU32(fileSize) ||
        !reader.ReadU32(reserved) || !reader.ReadU32(headers.dataOffset) ||
        !reader.ReadU32(headers.headerSize)) {
        return false;
    }
    const uint32_t headerSize = headers.headerSize;
    if (headerSize < kCoreHeaderSize || (headerSize > kCoreHeaderSize && headerSize < 16) ||
        headerSize > 4096) {
        return false;
    }
    std::span<const uint8_t> present;
    const std::size_t known = std::min<std::size_t>(headerSize, kMaxHeaderSize);
    if (!reader.Seek(kFileHeaderSize) || !reader.Take(known, present)) {
        return false;
    }
    std::copy(present.begin(), present.end(), headers.header.begin());
    return true;
}

// Size, depth and compression, from the core header of OS/2 1.x or from an info header.
bool ReadPictureFormat(const BmpHeaders& headers, BmpLayout& layout) {
    const auto& header = headers.header;
    int64_t width = 0;
    int64_t height = 0;
    if (headers.headerSize == kCoreHeaderSize) {
        width = HXLoadLE16(&header[4]);
        height = HXLoadLE16(&header[6]);
        layout.bitCount = HXLoadLE16(&header[10]);
        layout.compression = kRgb;
        layout.paletteEntrySize = 3;
    } else {
        width = static_cast<int32_t>(HXLoadLE32(&header[4]));
        height = static_cast<int32_t>(HXLoadLE32(&header[8]));
        layout.bitCount = HXLoadLE16(&header[14]);
        layout.compression = HXLoadLE32(&header[16]);
        // OS/2 2.x numbers its Huffman and RLE24 schemes where Windows has bit fields.
        if (headers.headerSize == kOs2HeaderSize && layout.compression > kRle4) {
            return false;
        }
    }
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (!HXImageSizeAllowed(width, height) ||
        !DepthAndCompressionValid(layout.bitCount, layout.compression)) {
        return false;
    }
    layout.width = static_cast<int32_t>(width);
    layout.height = static_cast<int32_t>(height);
    return true;
}

// The red, green and blue masks of 16- and 32-bit pictures, and so where the colour table
// starts: after masks that follow an info header rather than stand in it.
bool ReadColourMasks(HXByteReader& reader, const BmpHeaders& headers, BmpLayout& layout) {
    const auto& header = headers.header;
    std::size_t paletteOffset = kFileHeaderSize + headers.headerSize;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        if (headers.headerSize >= 52) {
            layout.masks = {HXLoadLE32(&header[40]), HXLoadLE32(&header[44]),
                            HXLoadLE32(&header[48])};
        } else {
            // An info header keeps its masks right after it.
            const std::size_t maskBytes = layout.compression == kAlphaBitFields ? 16 : 12;
            std::span<const uint8_t> masks;
            if (!reader.Seek(paletteOffset) || !reader.Take(maskBytes, masks)) {
                return false;
            }
            layout.masks = {HXLoadLE32(&masks[0]), HXLoadLE32(&masks[4]), HXLoadLE32(&masks[8])};
            paletteOffset += maskBytes;
        }
    } else if (layout.bitCount == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (layout.bitCount == 32) {
        layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }
    layout.paletteOffset = paletteOffset;
    return true;
}

// How many colour-table entries there are and where the pixels start.
bool PlaceTableAndPixels(const BmpHeaders& headers, BmpLayout& layout) {
    const std::size_t paletteOffset = layout.paletteOffset;
    const uint32_t dataOffset = headers.dataOffset;
    if (layout.bitCount <= 8) {
        const uint32_t full = 1u << layout.bitCount;
        const uint32_t used =
            headers.headerSize > kCoreHeaderSize ? HXLoadLE32(&headers.header[32]) : 0;
        uint32_t entries = used == 0 || used > full ? full : used;
        if (dataOffset != 0) {
            // The table cannot run into the pixels, whatever the header says it holds.
            if (dataOffset < paletteOffset) {
                return false;
            }
            const std::size_t room = (dataOffset - paletteOffset) / layout.paletteEntrySize;
            entries = static_cast<uint32_t>(std::min<std::size_t>(entries, room));
        }
        if (entries == 0) {
            return false;
        }
        layout.paletteEntries = entries;
    }
    layout.dataOffset = dataOffset != 0 ? dataOffset
                                        : paletteOffset + std::size_t{layout.paletteEntries} *
                                                              layout.paletteEntrySize;
    return layout.dataOffset >= paletteOffset;
}

// Reads the headers; the palette and pixel positions are checked against the file later.
bool ParseLayout(std::span<const uint8_t> bytes, BmpLayout& layout) {
    HXByteReader reader(bytes);
    BmpHeaders headers;
    return ReadHeaders(reader, headers) && ReadPictureFormat(headers, layout) &&
           ReadColourMasks(reader, headers, layout) && PlaceTableAndPixels(headers, layout);
}

struct Channel {
    unsigned shift = 0;
    unsigned bits = 0;
};

bool MakeChannel(uint32_t mask, Channel& channel) {
    if (mask == 0) {
        channel = {};
        return true;
    }
    channel.shift = static_cast<unsigned>(std::countr_zero(mask));
    const uint32_t field = mask >> channel.shift;
    if ((field & (field + 1)) != 0) {
        return false; // the bits of a channel must be contiguous
    }
    channel.bits = static_cast<unsigned>(std::popcount(field));
    return true;
}

uint8_t ChannelValue(uint32_t pixel, const Channel& channel) {
    if (channel.bits == 0) {
        return 0;
    }
    const uint32_t field = channel.bits >= 32 ? 0xFFFFFFFFu : (1u << channel.bits) - 1;
    return HXExpandChannel((pixel >> channel.shift) & field, channel.bits);
}

bool DecodeIndexedRows(const BmpLayout& layout, std::span<const uint8_t> data,
                       HXPackedBitmap& frame) {
    const auto fileStride = static_cast<uint32_t>(MRPRowStride(layout.width, layout.bitCount));
    const unsigned bits = layout.bitCount;
    const unsigned perByte = 8 / bits;
    const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
    for (int32_t row = 0; row < layout.height; ++row) {
        const uint8_t* source = data.data() + static_cast<std::size_t>(row) * fileStride;
        uint8_t* target = HXFrameRow(frame, layout.topDown ? layout.height - 1 - row : row);
        if (bits == 8) {
            std::memcpy(target, source, static_cast<std::size_t>(layout.width));
        } else {
            for (int32_t x = 0; x < layout.width; ++x) {
                const unsigned within = static_cast<unsigned>(x) % perByte;
                const unsigned shift = 8 - bits * (within + 1);
                target[x] = static_cast<uint8_t>((source[x / perByte] >> shift) & mask);
            }
        }
        if (layout.paletteEntries < 256) {
            for (int32_t x = 0; x < layout.width; ++x) {
                if (target[x] >= layout.paletteEntries) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool DecodeTrueColourRows(const BmpLayout& layout, std::span<const uint8_t> data,
                          HXPackedBitmap& frame) {
    const auto fileStride = static_cast<uint32_t>(MRPRowStride(layout.width, layout.bitCount));
    const bool plainBgrx = layout.bitCount == 32 && layout.masks[0] == 0x00FF0000 &&
                           layout.masks[1] == 0x0000FF00 && layout.masks[2] == 0x000000FF;
    std::array<Channel, 3> channels;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!MakeChannel(layout.masks[i], channels[i])) {
            return false;
        }
    }
    for (int32_t row = 0; row < layout.height; ++row) {
        const uint8_t* source = data.data() + static_cast<std::size_t>(row) * fileStride;
        uint8_t* target = HXFrameRow(frame, layout.topDown ? layout.height - 1 - row : row);
        if (layout.bitCount == 24) {
            std::memcpy(target, source, static_cast<std::size_t>(layout.width) * 3);
        } else if (plainBgrx) {
            for (int32_t x = 0; x < layout.width; ++x) {
                std::memcpy(target + 3 * x, source + 4 * x, 3);
            }
        } else {
            const std::size_t step = layout.bitCount / 8;
            for (int32_t x = 0; x < layout.width; ++x) {
                const uint8_t* p = source + step * static_cast<std::size_t>(x);
                const uint32_t pixel = step == 2 ? HXLoadLE16(p) : HXLoadLE32(p);
                target[3 * x + 0] = ChannelValue(pixel, channels[2]);
                target[3 * x + 1] = ChannelValue(pixel, channels[1]);
                target[3 * x + 2] = ChannelValue(pixel, channels[0]);
            }
        }
    }
    return true;
}

// Run-length pictures are decoded into the index frame directly. A run or literal that would
// pass the end of its row, or a jump outside the picture, refuses the file; an odd-width 4-bit
// row may be closed by one padding nibble, which is dropped.
bool DecodeRle(const BmpLayout& layout, std::span<const uint8_t> data, HXPackedBitmap& frame) {
    const bool fourBit = layout.compression == kRle4;
    const int32_t width = layout.width;
    const int32_t height = layout.height;
    HXByteReader reader(data);
    int32_t x = 0;
    int32_t y = 0; // in file order
    auto rowAt = [&](int32_t fileRow) {
        return HXFrameRow(frame, layout.topDown ? height - 1 - fileRow : fileRow);
    };
    auto fits = [&](int32_t count) {
        const int32_t slack = fourBit && (width % 2) != 0 ? 1 : 0;
        return y < height && x + count <= width + slack;
    };
    auto put = [&](uint8_t* row, uint8_t index) {
        if (x < width) {
            row[x] = index;
        }
        ++x;
    };
    while (true) {
        uint8_t count = 0;
        uint8_t value = 0;
        if (!reader.ReadU8(count) || !reader.ReadU8(value)) {
            // Some writers stop after the last row without an end-of-bitmap code.
            return y >= height || (y == height - 1 && x >= width);
        }
        if (count > 0) {
            if (!fits(count)) {
                return false;
            }
            uint8_t* row = rowAt(y);
            for (int32_t i = 0; i < count; ++i) {
                put(row,
                    fourBit ? static_cast<uint8_t>((i % 2) == 0 ? value >> 4 : value & 15) : value);
            }
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
            if (y > height) {
                return false;
            }
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // jump
            uint8_t dx = 0;
            uint8_t dy = 0;
            if (!reader.ReadU8(dx) || !reader.ReadU8(dy)) {
                return false;
            }
            x += dx;
            y += dy;
            if (x > width || y > height || (y == height && x > 0)) {
                return false;
            }
        } else { // literal pixels, padded to a 16-bit boundary
            const int32_t pixels = value;
            const std::size_t bytes = fourBit ? (static_cast<std::size_t>(pixels) + 1) / 2
                                              : static_cast<std::size_t>(pixels);
            std::span<const uint8_t> literal;
            if (!fits(pixels) || !reader.Take(bytes, literal) || !reader.Skip(bytes % 2)) {
                return false;
            }
            uint8_t* row = rowAt(y);
            for (int32_t i = 0; i < pixels; ++i) {
                const uint8_t byte = literal[fourBit ? i / 2 : i];
                put(row,
                    fourBit ? static_cast<uint8_t>((i % 2) == 0 ? byte >> 4 : byte & 15) : byte);
            }
        }
    }
}

bool IndicesInTable(const HXPackedBitmap& frame, uint32_t entries) {
    if (entries >= 256) {
        return true;
    }
    for (int32_t row = 0; row < frame.Height(); ++row) {
        const uint8_t* p = HXFrameRow(frame, row);
        for (int32_t x = 0; x < frame.Width(); ++x) {
            if (p[x] >= entries) {
                return false;
            }
        }
    }
    return true;
}

std::unique_ptr<HXPackedBitmap> MakeIndexedFrameFromFile(const BmpLayout& layout,
                                                         std::span<const uint8_t> bytes,
                                                         HXFramePixels pixels) {
    const std::size_t tableBytes = std::size_t{layout.paletteEntries} * layout.paletteEntrySize;
    if (layout.paletteOffset > bytes.size() || tableBytes > bytes.size() - layout.paletteOffset) {
        return nullptr;
    }
    std::array<MRPRGBQUAD, 256> colours{};
    const uint8_t* entry = bytes.data() + layout.paletteOffset;
    for (uint32_t i = 0; i < layout.paletteEntries; ++i, entry += layout.paletteEntrySize) {
        colours[i] = MRPRGBQUAD{entry[0], entry[1], entry[2], 0};
    }
    return HXMakeIndexedFrame(layout.width, layout.height,
                              std::span(colours).first(layout.paletteEntries), pixels);
}

} // namespace

bool HXIsBmpData(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool HXReadBmpInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info) {
    BmpLayout layout;
    if (!ParseLayout(bytes, layout)) {
        return false;
    }
    info.width = layout.width;
    info.height = layout.height;
    info.bitsPerPixel = layout.bitCount;
    return true;
}

std::unique_ptr<HXPackedBitmap> HXDecodeBmp(std::span<const uint8_t> bytes) {
    BmpLayout layout;
    if (!ParseLayout(bytes, layout) || layout.dataOffset >= bytes.size()) {
        return nullptr;
    }
    const std::span<const uint8_t> data = bytes.subspan(layout.dataOffset);
    const uint64_t pixels = uint64_t(layout.width) * uint64_t(layout.height);

    if (layout.compression == kRle8 || layout.compression == kRle4) {
        if (pixels > kRlePixelsAlwaysAllowed && pixels / kMaxRlePixelsPerByte > data.size()) {
            return nullptr;
        }
        // Pixels that jumps and early ends pass over keep index 0.
        auto frame = MakeIndexedFrameFromFile(layout, bytes, HXFramePixels::Zeroed);
        if (frame == nullptr || !DecodeRle(layout, data, *frame) ||
            !IndicesInTable(*frame, layout.paletteEntries)) {
            return nullptr;
        }
        return frame;
    }

    // The last row may lack its padding; everything before it must be whole.
    const uint64_t stride = MRPRowStride(layout.width, layout.bitCount);
    const uint64_t lastRow = (uint64_t(layout.width) * layout.bitCount + 7) / 8;
    if (stride * uint64_t(layout.height - 1) + lastRow > data.size()) {
        return nullptr;
    }
    // A short final row is read through a padded copy so no row read passes the data.
    std::vector<uint8_t> padded;
    std::span<const uint8_t> rows = data;
    if (stride * uint64_t(layout.height) > data.size()) {
        padded.assign(data.begin(), data.end());
        padded.resize(static_cast<std::size_t>(stride * uint64_t(layout.height)), 0);
        rows = padded;
    }
    if (layout.bitCount <= 8) {
        auto frame = MakeIndexedFrameFromFile(layout, bytes, HXFramePixels::PaddingZeroed);
        if (frame == nullptr || !DecodeIndexedRows(layout, rows, *frame)) {
            return nullptr;
        }
        return frame;
    }
    auto frame = HXMakeTrueColourFrame(layout.width, layout.height, HXFramePixels::PaddingZeroed);
    if (frame == nullptr || !DecodeTrueColourRows(layout, rows, *frame)) {
        return nullptr;
    }
    return frame;
}
