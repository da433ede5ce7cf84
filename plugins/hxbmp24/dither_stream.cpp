#include "dither_stream.h"

#include "mrprowstride.h"
#include "packed_image.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace hxbmp24 {
namespace {

// Wider frames would need error rows of absurd size; such a header is taken as damaged.
constexpr int kMaxWidth = 1 << 20;

constexpr int Clamp(int value) {
    return std::clamp(value, 0, 255);
}

} // namespace

std::unique_ptr<DitherStream> DitherStream::Create(const MRPBITMAPINFOHEADER& input,
                                                   const MRPBITMAPINFOHEADER& output,
                                                   std::span<const MRPRGBQUAD> palette) {
    try {
        std::unique_ptr<DitherStream> stream(new DitherStream);
        stream->formatsUsable_ = Qualify(input, output);
        if (stream->formatsUsable_) {
            stream->width_ = input.biWidth;
            const std::size_t cells = (std::size_t(stream->width_) + 2) * 3;
            stream->currentErrors_.assign(cells, 0);
            stream->nextErrors_.assign(cells, 0);
            stream->sourceRow_.assign(MRPRowStride(stream->width_, 24), 0);
            stream->outputRow_.assign(MRPRowStride(stream->width_, 8), 0);
        }
        stream->FillShareTables();
        const std::size_t count = std::min<std::size_t>(palette.size(), 256);
        for (std::size_t i = 0; i < count; ++i) {
            stream->palette_[i] = {palette[i].rgbBlue, palette[i].rgbGreen, palette[i].rgbRed, 0};
        }
        stream->colourCount_ = int(count);
        stream->emptyEntry_ = stream->CacheEntry(0) ^ 1u;
        stream->cache_.assign(kCacheSize, stream->emptyEntry_);
        return stream;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool DitherStream::Qualify(const MRPBITMAPINFOHEADER& input, const MRPBITMAPINFOHEADER& output) {
    return input.biWidth == output.biWidth && input.biHeight == output.biHeight &&
           input.biBitCount == 24 && output.biBitCount == 8 && input.biWidth >= 0 &&
           input.biWidth <= kMaxWidth;
}

void DitherStream::FillShareTables() {
    for (int e = -kMaxError; e <= kMaxError; ++e) {
        const DitherShares shares = SplitError(e);
        shares_[std::size_t(e + kMaxError)] = {int8_t(shares.t1), int8_t(shares.t3),
                                               int8_t(shares.t5), int8_t(shares.t7)};
    }
}

uint32_t DitherStream::CacheEntry(uint32_t index) const {
    const Colour& c = palette_[index];
    return index << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

uint32_t DitherStream::SearchPalette(int red, int green, int blue) const {
    // Ties go to the later entry, hence "<=".
    int best = INT_MAX;
    uint32_t bestIndex = 0;
    for (int i = 0; i < colourCount_; ++i) {
        const Colour& entry = palette_[std::size_t(i)];
        const int dr = red - entry.red;
        const int dg = green - entry.green;
        const int db = blue - entry.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance <= best) {
            best = distance;
            bestIndex = uint32_t(i);
        }
    }
    return CacheEntry(bestIndex);
}

void DitherStream::ConvertRow(const uint8_t* sourceRow, uint8_t* destinationRow) {
    std::memcpy(sourceRow_.data(), sourceRow, std::size_t(width_) * 3);
    // The next row's errors become this row's. The new next row is rebuilt in full below:
    // each cell collects its three shares in registers and is stored once.
    currentErrors_.swap(nextErrors_);
    int16_t* next = nextErrors_.data();
    const int16_t* current = currentErrors_.data() + 3;

    const uint8_t* pixel = sourceRow_.data();
    uint8_t* out = outputRow_.data();
    const Shares* const shares = shares_.data();
    const int width = width_;
    uint32_t* const cache = cache_.data();
    const uint32_t emptyEntry = emptyEntry_;

    // Per channel: the error carried to the right, the shares gathered so far for the cell
    // below this pixel (from the pixel before it) and for the cell below the previous pixel.
    int carriedB = 0, carriedG = 0, carriedR = 0;
    int belowB = 0, belowG = 0, belowR = 0;
    int belowLeftB = 0, belowLeftG = 0, belowLeftR = 0;

    for (int x = 0; x < width; ++x, pixel += 3, current += 3, next += 3) {
        const int blue = Clamp(pixel[0] + carriedB + current[0]);
        const int green = Clamp(pixel[1] + carriedG + current[1]);
        const int red = Clamp(pixel[2] + carriedR + current[2]);
        // The first colour met in a 15-bit cell decides the index for the whole cell.
        uint32_t& cached = cache[std::size_t(red >> 3) << 10 | std::size_t(green >> 3) << 5 |
                                 std::size_t(blue >> 3)];
        if (cached == emptyEntry) [[unlikely]] {
            cached = SearchPalette(red, green, blue);
        }
        const uint32_t entry = cached;
        out[x] = uint8_t(entry >> 24);
        // Errors as table positions, error + 255, which are never negative.
        const uint32_t eb = uint32_t(blue + kMaxError) - (entry & 0xFF);
        const uint32_t eg = uint32_t(green + kMaxError) - (entry >> 8 & 0xFF);
        const uint32_t er = uint32_t(red + kMaxError) - (entry >> 16 & 0xFF);
        const Shares& sb = shares[eb];
        const Shares& sg = shares[eg];
        const Shares& sr = shares[er];
        // next points at the cell of pixel x - 1, which is complete now.
        next[0] = int16_t(belowLeftB + sb.t3);
        next[1] = int16_t(belowLeftG + sg.t3);
        next[2] = int16_t(belowLeftR + sr.t3);
        belowLeftB = belowB + sb.t5;
        belowLeftG = belowG + sg.t5;
        belowLeftR = belowR + sr.t5;
        belowB = sb.t1;
        belowG = sg.t1;
        belowR = sr.t1;
        carriedB = sb.t7;
        carriedG = sg.t7;
        carriedR = sr.t7;
    }
    next[0] = int16_t(belowLeftB);
    next[1] = int16_t(belowLeftG);
    next[2] = int16_t(belowLeftR);
    next[3] = int16_t(belowB);
    next[4] = int16_t(belowG);
    next[5] = int16_t(belowR);
    std::memcpy(destinationRow, outputRow_.data(), outputRow_.size());
}

bool DitherStream::ConvertFrame(const void* source, void* destination) {
    if (!formatsUsable_ || source == nullptr || destination == nullptr) {
        return false;
    }
    const MRPBITMAPINFOHEADER in = ReadHeader(source);
    const MRPBITMAPINFOHEADER out = ReadHeader(destination);
    // The error rows were sized at open, so a frame of another width cannot be converted.
    if (!Qualify(in, out) || in.biWidth != width_ || in.biClrUsed > 256 || out.biClrUsed > 256) {
        return false;
    }
    auto* destinationBytes = static_cast<uint8_t*>(destination);
    const auto* sourceBytes = static_cast<const uint8_t*>(source);

    // A table declared shorter than 256 entries is filled only as far as it reaches, so that
    // the pixel rows after it stay intact.
    const std::size_t tableEntries = ColourTableEntries(out);
    auto* table = destinationBytes + sizeof(MRPBITMAPINFOHEADER);
    for (std::size_t i = 0; i < std::min<std::size_t>(tableEntries, 256); ++i) {
        table[4 * i] = palette_[i].blue;
        table[4 * i + 1] = palette_[i].green;
        table[4 * i + 2] = palette_[i].red;
    }

    const std::size_t sourceStride = MRPRowStride(width_, 24);
    const std::size_t destinationStride = MRPRowStride(width_, 8);
    const uint8_t* sourceRows =
        sourceBytes + sizeof(MRPBITMAPINFOHEADER) + 4 * ColourTableEntries(in);
    uint8_t* destinationRows = table + 4 * tableEntries;
    // Rows go from the last one in memory to the first: top to bottom for the usual
    // bottom-up frame.
    for (int row = in.biHeight - 1; row >= 0; --row) {
        ConvertRow(sourceRows + std::size_t(row) * sourceStride,
                   destinationRows + std::size_t(row) * destinationStride);
    }
    return true;
}

} // namespace hxbmp24
