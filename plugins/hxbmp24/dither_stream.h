// The conversion state of one open stream: the target palette, the nearest-colour cache and
// the error rows, all of which carry over from one frame to the next.
#ifndef HXBMP24_DITHER_STREAM_H
#define HXBMP24_DITHER_STREAM_H

#include "dither_shares.h"
#include "mrpmedia.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hxbmp24 {

class DitherStream {
public:
    // Null only when memory runs out. Formats that do not qualify still give a stream,
    // one that refuses every frame.
    static std::unique_ptr<DitherStream> Create(const MRPBITMAPINFOHEADER& input,
                                                const MRPBITMAPINFOHEADER& output,
                                                std::span<const MRPRGBQUAD> palette);

    // Converts one 24-bit packed image into the 8-bit packed image `destination`, whose
    // header is already set. False, with the destination untouched, when the frames do not
    // qualify.
    bool ConvertFrame(const void* source, void* destination);

private:
    // Padded to four bytes so that an entry is found by a scaled index alone.
    struct Colour {
        uint8_t blue;
        uint8_t green;
        uint8_t red;
        uint8_t unused;
    };

    static constexpr std::size_t kCacheSize = 1u << 15;

    DitherStream() = default;
    static bool Qualify(const MRPBITMAPINFOHEADER& input, const MRPBITMAPINFOHEADER& output);
    void FillShareTables();
    // The cache entry for the nearest of the palette's colours by squared distance.
    [[gnu::noinline]] uint32_t SearchPalette(int red, int green, int blue) const;
    uint32_t CacheEntry(uint32_t index) const;
    void ConvertRow(const uint8_t* sourceRow, uint8_t* destinationRow);

    bool formatsUsable_ = false;
    int width_ = 0;
    int colourCount_ = 0;
    std::array<Colour, 256> palette_{};
    // Each cache entry holds the palette index in its top byte and that entry's colour as
    // 0xRRGGBB below it, so a hit needs no second lookup. Index 0 with any colour but entry
    // 0's own can never be a real answer, which makes it the empty mark.
    std::vector<uint32_t> cache_;
    uint32_t emptyEntry_ = 0;
    // The four split tables side by side, so that one error finds its shares in one place.
    struct Shares {
        int8_t t1;
        int8_t t3;
        int8_t t5;
        int8_t t7;
    };
    std::array<Shares, kShareTableSize> shares_{};
    std::vector<int16_t> currentErrors_;
    std::vector<int16_t> nextErrors_;
    std::vector<uint8_t> sourceRow_;
    std::vector<uint8_t> outputRow_;
};

} // namespace hxbmp24

#endif
