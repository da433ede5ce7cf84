// Internal to the effects and resampling: a 24-bit working view of a frame, the ring of
// edge-padded source rows that lets neighbourhood kernels overwrite a frame in place, and the
// driver that runs a colour kernel on 8-bit frames through their colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class HXPackedBitmap;

// Rows of blue-green-red pixels in storage order. bottomUp tells whether the row after a row
// lies above it in the picture.
struct HXEffectImage {
    uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool bottomUp = true;

    uint8_t* Row(int y) const { return first + stride * y; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * 3; }
};

// The rows first..last-1 of a frame that one call of a kernel computes. The kernel reads
// `source` (any row, clamped at the frame's edges) and writes those rows of `target`, every
// byte of them. When the two are the same image it works in place through a row ring.
struct HXEffectBand {
    const HXEffectImage& source;
    const HXEffectImage& target;
    int first;
    int last;
};

// What a kernel's output row needs of its input, which decides how a frame may be cut into
// bands computed at the same time.
enum class HXEffectReach {
    Row,        // its own row only: bands work in place side by side
    Neighbours, // nearby rows too: bands read an untouched copy
    Whole,      // everything before it (a carried sequence): one band
};

// Whether a frame is one the effects handle: uncompressed, 8 or 24 bits, with its pixels.
bool HXEffectSupports(const HXPackedBitmap& frame);

// Runs `kernel` on the frame's colours: directly on a 24-bit frame; on an 8-bit frame on an
// expanded copy whose colours are then mapped back to the nearest table entries. Large
// frames are cut into bands on the shared thread pool as `reach` allows; the result is the
// same for any cut. The frame must pass HXEffectSupports.
void HXEffectRunInColour(HXPackedBitmap& frame, HXEffectReach reach,
                         const std::function<void(const HXEffectBand&)>& kernel);

// Copies of source rows with `padLeft` and `padRight` border pixels replicated on either side,
// held in a ring of `slots` rows. Row(y) clamps y into the image and loads the row on first
// use, so a kernel may overwrite output row y once every row it still needs has been asked
// for; `slots` must cover the distinct rows a kernel holds at once. Each copy is followed by
// kHXEffectSlack zero bytes.
class HXEffectRowRing {
public:
    HXEffectRowRing(const HXEffectImage& image, int padLeft, int padRight, int slots);

    // The padded copy of row y, starting padLeft pixels before column 0.
    const uint8_t* Row(int y);
    std::size_t PaddedBytes() const { return m_paddedBytes; }

private:
    const HXEffectImage& m_image;
    int m_padLeft;
    int m_padRight;
    std::size_t m_paddedBytes;
    std::size_t m_slotBytes;
    std::vector<uint8_t> m_data;
    std::vector<int> m_loaded;
};

// Hot loops run over whole blocks of this many bytes through restrict-qualified pointers: at
// -O2 the compiler vectorises only loops of known length that need no alias checks. Their
// buffers have room for the last block to run past the data (HXEffectBlocks).
inline constexpr std::size_t kHXEffectBlock = 16;
inline constexpr std::size_t HXEffectBlocks(std::size_t bytes) {
    return (bytes + kHXEffectBlock - 1) / kHXEffectBlock * kHXEffectBlock;
}
// Slack after every scratch row: a block past the data plus the widest neighbour offset.
inline constexpr std::size_t kHXEffectSlack = 2 * kHXEffectBlock + 64;

inline int HXEffectClamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

inline uint8_t HXEffectClampByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
