#include "backward_cache.h"

#include <algorithm>

#include "mrprowstride.h"

namespace hxmovie {

namespace {

std::atomic<size_t> g_limit{kDefaultBackwardCacheBytes};

// A read at most this far below the one before counts as reading backwards (backward play
// may skip frames); anything else is a jump, for which decoding ahead would be wasted.
constexpr int32_t kBackwardStep = 8;

// The most frames one stretch holds. A longer interval is read in several stretches, each
// decoded from the key frame again: for 250 frames between key frames that decodes two and a
// half times the interval, which costs less than holding it whole next to the encoder's own
// frames, and decoding is several times faster than encoding.
constexpr size_t kMostFramesHeld = 64;

} // namespace

size_t BackwardCacheLimit() {
    return g_limit.load();
}

void SetBackwardCacheLimit(size_t bytes) {
    g_limit.store(bytes);
}

size_t HXBackwardCache::Stretch::Bytes() const {
    size_t bytes = 0;
    for (const HXHeldPicture& picture : frames) {
        bytes += picture.Bytes();
    }
    return bytes;
}

HXBackwardCache::HXBackwardCache(const VideoIndex& index, Source source, Picture picture)
    : m_index(index), m_source(std::move(source)),
      m_converter(picture.width, picture.height, picture.palettized, picture.orientation),
      // Until a stretch measures it, a held picture counts as much as the host's frame.
      m_frameBytes(MRPRowStride(picture.width, picture.palettized ? 8 : 24) *
                       static_cast<size_t>(std::max(picture.height, 0)) +
                   (picture.palettized ? 256 * sizeof(uint32_t) : 0)) {}

HXBackwardCache::~HXBackwardCache() {
    CancelPrefetch();
}

size_t HXBackwardCache::HeldBytes() const {
    return m_current.Bytes() + (m_prefetch.valid() ? 0 : m_below.Bytes());
}

size_t HXBackwardCache::Room(size_t held) const {
    const size_t fit = BackwardCacheLimit() / std::max<size_t>(m_frameBytes, 1);
    return fit > held ? std::min(fit - held, kMostFramesHeld) : 0;
}

bool HXBackwardCache::Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) {
    const HXHeldPicture& held = m_current.frames[static_cast<size_t>(frame - m_current.first)];
    return m_converter.Convert(*held.frame, held.colours.empty() ? nullptr : held.colours.data(),
                               pixels, colours);
}

int32_t HXBackwardCache::StretchStart(int32_t last, size_t room) const {
    const int32_t key = m_index.KeySourceFrame(m_index.SourceFrame(last));
    int32_t first = last;
    while (first > 0 && last - first + 1 < static_cast<int32_t>(room) &&
           m_index.SourceFrame(first - 1) >= key) {
        --first;
    }
    return first;
}

bool HXBackwardCache::Decode(Stretch& stretch, int32_t first, int32_t last) {
    const auto count = static_cast<size_t>(last - first + 1);
    stretch.count = 0; // nothing is held while the pictures are replaced
    // Pictures no longer needed are let go before new ones are decoded, so the limit holds.
    stretch.frames.clear();
    stretch.frames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (m_cancel.load() ||
            !m_source.hold(first + static_cast<int32_t>(i), stretch.frames[i], false)) {
            stretch.frames.clear();
            return false;
        }
    }
    stretch.first = first;
    stretch.count = static_cast<int32_t>(count);
    return true;
}

bool HXBackwardCache::Fill(int32_t last) {
    // The stretch below is gone by now: the whole limit is free.
    m_current = Stretch{};
    const size_t room = Room(0);
    if (room < 2) {
        return false;
    }
    // Down to the first movie frame decoded from the same key frame as `last`.
    const int32_t first = StretchStart(last, room);
    if (first == last || !Decode(m_current, first, last)) {
        m_current = Stretch{};
        return false;
    }
    m_frameBytes = std::max<size_t>(m_current.Bytes() / m_current.frames.size(), 1);
    PrefetchBelow();
    return true;
}

void HXBackwardCache::PrefetchBelow() {
    const size_t room = Room(static_cast<size_t>(m_current.count));
    if (m_current.first <= 0 || room < 2) {
        m_below = Stretch{};
        return;
    }
    const int32_t last = m_current.first - 1;
    const int32_t first = StretchStart(last, room);
    m_cancel = false;
    m_prefetch = std::async(std::launch::async,
                            [this, first, last] { return Decode(m_below, first, last); });
}

bool HXBackwardCache::FinishPrefetch() {
    return m_prefetch.valid() && m_prefetch.get();
}

void HXBackwardCache::CancelPrefetch() {
    if (m_prefetch.valid()) {
        m_cancel = true;
        m_prefetch.get();
        m_cancel = false;
    }
    m_below = Stretch{};
}

bool HXBackwardCache::Read(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) {
    const int32_t previous = m_previous;
    m_previous = frame;
    if (m_current.Holds(frame)) {
        return Hand(frame, pixels, colours);
    }
    const bool backwards = frame < previous && frame >= previous - kBackwardStep;
    if (backwards && m_prefetch.valid()) {
        if (FinishPrefetch() && m_below.Holds(frame)) {
            // The stretch below becomes the one handed out; the old one is let go.
            m_current = std::move(m_below);
            m_below = Stretch{};
            m_frameBytes = std::max<size_t>(m_current.Bytes() / m_current.frames.size(), 1);
            PrefetchBelow();
            return Hand(frame, pixels, colours);
        }
        m_below = Stretch{};
    } else {
        // The reader is needed here: the worker stops at its next frame.
        CancelPrefetch();
    }
    if (backwards && Fill(frame)) {
        return Hand(frame, pixels, colours);
    }
    // A jump: the reads after it may well jump again. In sequence the reader goes on anyway.
    return m_source.read(frame, pixels, colours, frame != previous + 1);
}

} // namespace hxmovie
