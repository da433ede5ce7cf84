// Frames read backwards through a long key-frame interval: every frame read alone would
// decode again from its key frame. Once reads go downwards, a stretch of frames from the
// frame asked for down towards its key frame is decoded forward once and held, within a
// memory limit, so the frames below come out of memory. While they are handed out, the
// stretch below is decoded on a worker thread, so that backward play does not wait at the
// start of every stretch. The pictures are held as the decoder gave them (YUV 4:2:0 for the
// common movies, half the bytes of a 24-bit frame) and converted when handed out, by the same
// conversion a forward read makes, so their content never depends on the order of reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <span>
#include <vector>

#include "frame_converter.h"
#include "held_picture.h"
#include "movie_index.h"
#include "mrpmedia.h"

namespace hxmovie {

// The limit every movie opened from now on holds frames within; 0 turns the cache off.
inline constexpr size_t kDefaultBackwardCacheBytes = size_t{512} << 20;
size_t BackwardCacheLimit();
void SetBackwardCacheLimit(size_t bytes);

class HXBackwardCache {
public:
    // Where the frames come from. `alone`: the read is not the first of a run of frames in
    // sequence. Both are called on a worker thread too, never at the same time as on the
    // caller's.
    struct Source {
        // Decodes movie frame n and keeps its picture.
        std::function<bool(int32_t frame, HXHeldPicture& into, bool alone)> hold;
        // Decodes movie frame n into a packed frame's pixels and, for 8-bit streams, colours.
        std::function<bool(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours,
                           bool alone)>
            read;
    };
    struct Picture {
        int32_t width = 0; // as decoded
        int32_t height = 0;
        bool palettized = false;
        HXOrientation orientation; // how the frames are turned from the decoded pictures
    };

    // The index must outlive the cache.
    HXBackwardCache(const VideoIndex& index, Source source, Picture picture);
    ~HXBackwardCache();
    HXBackwardCache(const HXBackwardCache&) = delete;
    HXBackwardCache& operator=(const HXBackwardCache&) = delete;

    bool Read(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours);

    // Bytes the held pictures keep alive (the stretch being decoded below counts once it is
    // done).
    size_t HeldBytes() const;

private:
    struct Stretch {
        std::vector<HXHeldPicture> frames; // movie frames first .. first + count - 1
        int32_t first = 0;
        int32_t count = 0;
        bool Holds(int32_t frame) const { return frame >= first && frame < first + count; }
        size_t Bytes() const;
    };

    // Frames a stretch may hold when `held` frames are held already.
    size_t Room(size_t held) const;
    // The lowest frame decoded from the same key frame as `last`, at most `room` below it.
    int32_t StretchStart(int32_t last, size_t room) const;
    bool Fill(int32_t last);
    bool Decode(Stretch& stretch, int32_t first, int32_t last);
    void PrefetchBelow();
    // Waits for the worker; true when it finished the stretch below.
    bool FinishPrefetch();
    void CancelPrefetch();
    bool Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours);

    const VideoIndex& m_index;
    Source m_source;
    HXFrameConverter m_converter; // the caller's: the worker never converts
    size_t m_frameBytes;          // one held picture, as the last stretch decoded measured it
    Stretch m_current;
    int32_t m_previous = -1; // the frame read last
    // Only the worker touches m_below while m_prefetch is valid.
    Stretch m_below;
    std::atomic<bool> m_cancel{false};
    std::future<bool> m_prefetch;
};

} // namespace hxmovie
