// Frames for the effect tests: small hand-made pictures, random ones, and pictures from the
// shared corpus, with pixel access by storage row.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace effects_test {

using Colour = std::array<uint8_t, 3>; // blue, green, red

// The bitmap constructor gets only the address of the header and a colour count, so the table has
// to lie directly behind the header in one block.
struct HeaderAndTable {
    MRPBITMAPINFOHEADER header;
    MRPRGBQUAD colours[256];
};

// A frame with zeroed pixels; negative height stores rows top-down. 8-bit frames get a grey
// ramp for a table unless one is given.
inline std::unique_ptr<HXPackedBitmap> MakeFrame(int width, int height, uint16_t bits,
                                                 const std::vector<MRPRGBQUAD>& table = {}) {
    HeaderAndTable block{};
    block.header = MakeImageHeader(width, height, bits);
    // The ramp goes in first and the caller's table over it. A table of 4 colours replaces entries
    // 0 to 3 and leaves grey from 4 on; entries past 256 are ignored.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        block.colours[i] = MRPRGBQUAD{v, v, v, 0};
    }
    for (std::size_t i = 0; i < table.size() && i < 256; ++i) {
        block.colours[i] = table[i];
    }
    auto frame = std::make_unique<HXPackedBitmap>(&block.header, bits == 8 ? 256u : 0u);
    std::memset(frame->GetBits(), 0, frame->GetImageSize());
    return frame;
}

inline int Rows(const HXPackedBitmap& f) {
    return f.Height() < 0 ? -f.Height() : f.Height();
}

inline uint8_t* At(const HXPackedBitmap& f, int x, int row) {
    // Row 0 is the first row in memory, which is the bottom of the picture when the height is
    // positive. With a stride of 52 at 24 bits, x = 2 in row 1 lies at 52 + 2 * 3 = 58. Neither
    // coordinate is checked, and the pointer is writable even for a const frame.
    return f.GetBits() + std::size_t{f.GetRowStride()} * row + x * (f.BitCount() / 8);
}

inline Colour Get(const HXPackedBitmap& f, int x, int row) {
    const uint8_t* p = At(f, x, row);
    // An 8-bit pixel is looked up in the table, so callers get a real colour at either depth and
    // can compare frames of different depths.
    if (f.BitCount() == 8) {
        const MRPRGBQUAD c = f.GetColours()[*p];
        return {c.rgbBlue, c.rgbGreen, c.rgbRed};
    }
    return {p[0], p[1], p[2]};
}

inline void Set(HXPackedBitmap& f, int x, int row, Colour c) {
    // Writes three bytes whatever the depth, so it is for 24-bit frames; at 8 bits it would also
    // overwrite the two pixels that follow. Fill has the same limit.
    std::memcpy(At(f, x, row), c.data(), 3);
}

inline void Fill(HXPackedBitmap& f, Colour c) {
    for (int y = 0; y < Rows(f); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            Set(f, x, y, c);
        }
    }
}

inline void FillRandom(HXPackedBitmap& f, uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed gives the same picture on every
    // platform. Only pixel bytes are drawn, and at 8 bits they are indices into an unchanged
    // table.
    std::mt19937 random(seed);
    for (int y = 0; y < Rows(f); ++y) {
        for (int x = 0; x < f.Width() * (f.BitCount() / 8); ++x) {
            At(f, 0, y)[x] = static_cast<uint8_t>(random());
        }
    }
}

// The pixel bytes of every row, padding excluded, top row of storage first.
inline std::vector<uint8_t> Pixels(const HXPackedBitmap& f) {
    std::vector<uint8_t> out;
    // Leaving out the padding keeps comparisons from depending on bytes that are not part of the
    // picture.
    const int bytes = f.Width() * (f.BitCount() / 8);
    for (int y = 0; y < Rows(f); ++y) {
        out.insert(out.end(), At(f, 0, y), At(f, 0, y) + bytes);
    }
    return out;
}

inline std::vector<uint8_t> Table(const HXPackedBitmap& f) {
    const auto* p = reinterpret_cast<const uint8_t*>(f.GetColours());
    return std::vector<uint8_t>(p, p + 4 * f.GetColourCount());
}

inline std::unique_ptr<HXPackedBitmap> Copy(const HXPackedBitmap& f) {
    // The height is passed with its sign, so the copy has the same row order and layout and the
    // bits can be copied in one piece. The default ramp is then overwritten by the source's own
    // table.
    auto copy = MakeFrame(f.Width(), f.Height(), f.BitCount());
    std::memcpy(copy->GetColours(), f.GetColours(), 4 * f.GetColourCount());
    std::memcpy(copy->GetBits(), f.GetBits(), f.GetImageSize());
    return copy;
}

// A corpus reference decode (R G B, top row first) as a bottom-up 24-bit frame.
inline std::unique_ptr<HXPackedBitmap> CorpusPicture(const std::string& name, int width,
                                                     int height) {
    std::ifstream in(std::string(MIRASTEL_CORPUS_DIR) + "/images/" + name, std::ios::binary);
    const std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    // A missing file reads as zero bytes and ends here too, so callers have to check for null
    // before using the frame.
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        return nullptr;
    }
    auto frame = MakeFrame(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            Set(*frame, x, height - 1 - y, {p[2], p[1], p[0]});
        }
    }
    return frame;
}

// The same picture as an 8-bit frame whose table holds its distinct colours (at most 256).
inline std::unique_ptr<HXPackedBitmap> IndexedFrom(const HXPackedBitmap& picture) {
    std::map<Colour, uint8_t> indices;
    std::vector<MRPRGBQUAD> table;
    for (int y = 0; y < Rows(picture); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = Get(picture, x, y);
            // A new colour gets the current table size as its index, and a known one changes
            // nothing. The 257th distinct colour would wrap to index 0, but the function returns
            // null before that index is used.
            if (indices.emplace(c, static_cast<uint8_t>(table.size())).second) {
                if (table.size() == 256) {
                    return nullptr;
                }
                table.push_back(MRPRGBQUAD{c[0], c[1], c[2], 0});
            }
        }
    }
    auto frame = MakeFrame(picture.Width(), picture.Height(), 8, table);
    for (int y = 0; y < Rows(picture); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            *At(*frame, x, y) = indices[Get(picture, x, y)];
        }
    }
    return frame;
}

// The same picture as a 24-bit frame.
inline std::unique_ptr<HXPackedBitmap> Expanded(const HXPackedBitmap& indexed) {
    auto frame = MakeFrame(indexed.Width(), indexed.Height(), 24);
    for (int y = 0; y < Rows(indexed); ++y) {
        for (int x = 0; x < indexed.Width(); ++x) {
            Set(*frame, x, y, Get(indexed, x, y));
        }
    }
    return frame;
}

// Squared distance, left without a root since comparing needs none: {10, 20, 30} against blue 7,
// green 16, red 30 gives 9 + 16 + 0 = 25. The largest value, 3 * 255 * 255 = 195075, fits an int
// easily.
inline int Distance(Colour a, const MRPRGBQUAD& b) {
    const int db = a[0] - b.rgbBlue;
    const int dg = a[1] - b.rgbGreen;
    const int dr = a[2] - b.rgbRed;
    return db * db + dg * dg + dr * dr;
}

} // namespace effects_test
