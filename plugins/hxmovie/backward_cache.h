// Frames read backwards through a long key-frame interval: every frame read alone would
// decode again from its key frame. Once reads go downwards, the stretch from the key frame up
// to the frame asked for is decoded forward once and held, within a memory limit, so the
// frames below come out of memory. While they are handed out, the stretch below is decoded on
// a worker thread when both fit within the limit, so that backward play does not wait at the
// start of every interval. The frames held are the reader's own output for them, so their
// content never depends on the order of reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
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

    // The index must outlive the cache. The reader is called on a worker thread too, never
    // at the same time as on the caller's.
    HXBackwardCache(const VideoIndex& index, FrameReader reader);
    ~HXBackwardCache();
    HXBackwardCache(const HXBackwardCache&) = delete;
    HXBackwardCache& operator=(const HXBackwardCache&) = delete;

    bool Read(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours);

    // Bytes the held frames take, for the memory figures (the stretch being decoded below
    // counts once it is done).
    size_t HeldBytes() const;

private:
    struct Held {
        std::vector<uint8_t> pixels;
        std::vector<MRPRGBQUAD> colours;
    };
    struct Stretch {
        std::vector<Held> frames; // movie frames first .. first + count - 1
        int32_t first = 0;
        int32_t count = 0;
        bool Holds(int32_t frame) const { return frame >= first && frame < first + count; }
    };

    // The lowest frame decoded from the same key frame as `last`, at most `room` below it.
    int32_t StretchStart(int32_t last, size_t room) const;
    bool Fill(int32_t last, size_t pixelBytes, bool palettized);
    bool Decode(Stretch& stretch, int32_t first, int32_t last, size_t pixelBytes, bool palettized);
    void PrefetchBelow(size_t pixelBytes, bool palettized);
    // Waits for the worker; true when it finished the stretch below.
    bool FinishPrefetch();
    void CancelPrefetch();
    void Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) const;

    const VideoIndex& m_index;
    FrameReader m_reader;
    Stretch m_current;
    int32_t m_previous = -1; // the frame read last
    // Only the worker touches m_below while m_prefetch is valid.
    Stretch m_below;
    std::atomic<bool> m_cancel{false};
    std::future<bool> m_prefetch;
};

} // namespace hxmovie
