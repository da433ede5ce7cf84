// Frames read backwards through a long key-frame interval: every frame read alone would
// decode again from its key frame. Once reads go downwards, the stretch from the key frame up
// to the frame asked for is decoded forward once and held, within a memory limit, so the
// frames below come out of memory. The frames held are the reader's own output for them, so
// their content never depends on the order of reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "movie_index.h"
#include "mrpmedia.h"

namespace hxmovie {

// The limit every movie opened from now on holds frames within; 0 turns the cache off.
inline constexpr size_t kDefaultBackwardCacheBytes = size_t{512} << 20;
size_t BackwardCacheLimit();
void SetBackwardCacheLimit(size_t bytes);

class HXBackwardCache {
public:
    // Reads movie frame n into a packed frame's pixels and, for 8-bit streams, its colours.
    // `alone`: the read is not the first of a run of frames in sequence.
    using FrameReader = std::function<bool(int32_t frame, std::span<uint8_t> pixels,
                                           MRPRGBQUAD* colours, bool alone)>;

    // The index must outlive the cache.
    HXBackwardCache(const VideoIndex& index, FrameReader reader);

    bool Read(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours);

    // Bytes the held frames take, for the memory figures.
    size_t HeldBytes() const;

private:
    struct Held {
        std::vector<uint8_t> pixels;
        std::vector<MRPRGBQUAD> colours;
    };

    bool Holds(int32_t frame) const;
    bool Fill(int32_t last, size_t pixelBytes, bool palettized);
    void Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) const;

    const VideoIndex& m_index;
    FrameReader m_reader;
    std::vector<Held> m_held; // movie frames m_first .. m_first + m_count - 1
    int32_t m_first = 0;
    int32_t m_count = 0;
    int32_t m_previous = -1; // the frame read last
};

} // namespace hxmovie
