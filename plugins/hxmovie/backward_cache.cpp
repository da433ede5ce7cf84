#include "backward_cache.h"

#include <algorithm>
#include <cstring>

namespace hxmovie {

namespace {

std::atomic<size_t> g_limit{kDefaultBackwardCacheBytes};

// A read at most this far below the one before counts as reading backwards (backward play
// may skip frames); anything else is a jump, for which decoding ahead would be wasted.
constexpr int32_t kBackwardStep = 8;

} // namespace

size_t BackwardCacheLimit() {
    return g_limit.load();
}

void SetBackwardCacheLimit(size_t bytes) {
    g_limit.store(bytes);
}

HXBackwardCache::HXBackwardCache(const VideoIndex& index, FrameReader reader)
    : m_index(index), m_reader(std::move(reader)) {}

HXBackwardCache::~HXBackwardCache() {
    CancelPrefetch();
}

size_t HXBackwardCache::HeldBytes() const {
    size_t bytes = 0;
    auto add = [&bytes](const Stretch& stretch) {
        for (const Held& held : stretch.frames) {
            bytes += held.pixels.capacity() + held.colours.capacity() * sizeof(MRPRGBQUAD);
        }
    };
    add(m_current);
    if (!m_prefetch.valid()) {
        add(m_below);
    }
    return bytes;
}

void HXBackwardCache::Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) const {
    const Held& held = m_current.frames[static_cast<size_t>(frame - m_current.first)];
    std::memcpy(pixels.data(), held.pixels.data(), held.pixels.size());
    if (colours != nullptr && !held.colours.empty()) {
        std::copy(held.colours.begin(), held.colours.end(), colours);
    }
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

bool HXBackwardCache::Decode(Stretch& stretch, int32_t first, int32_t last, size_t pixelBytes,
                             bool palettized) {
    const auto count = static_cast<size_t>(last - first + 1);
    stretch.count = 0; // nothing is held while the frames are replaced
    // Frames no longer needed are let go, so the limit holds also when frames get larger.
    for (size_t i = count; i < stretch.frames.size(); ++i) {
        stretch.frames[i] = Held{};
    }
    stretch.frames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Held& held = stretch.frames[i];
        held.pixels.resize(pixelBytes);
        held.colours.resize(palettized ? 256 : 0);
        if (m_cancel.load() || !m_reader(first + static_cast<int32_t>(i), held.pixels,
                                         palettized ? held.colours.data() : nullptr, false)) {
            stretch.frames.clear();
            return false;
        }
    }
    stretch.first = first;
    stretch.count = static_cast<int32_t>(count);
    return true;
}

bool HXBackwardCache::Fill(int32_t last, size_t pixelBytes, bool palettized) {
    const size_t frameBytes = pixelBytes + (palettized ? 256 * sizeof(MRPRGBQUAD) : 0);
    const size_t room = BackwardCacheLimit() / std::max<size_t>(frameBytes, 1);
    if (room < 2) {
        return false;
    }
    // Down to the first movie frame decoded from the same key frame as `last`.
    const int32_t first = StretchStart(last, room);
    if (first == last || !Decode(m_current, first, last, pixelBytes, palettized)) {
        return false;
    }
    PrefetchBelow(pixelBytes, palettized);
    return true;
}

void HXBackwardCache::PrefetchBelow(size_t pixelBytes, bool palettized) {
    const size_t frameBytes = pixelBytes + (palettized ? 256 * sizeof(MRPRGBQUAD) : 0);
    const size_t room = BackwardCacheLimit() / std::max<size_t>(frameBytes, 1);
    const auto held = static_cast<size_t>(m_current.count);
    // Colour tables come from the reader's palette state, which stays on one thread.
    if (palettized || m_current.first <= 0 || room < held + 2) {
        m_below = Stretch{};
        return;
    }
    const int32_t last = m_current.first - 1;
    const int32_t first = StretchStart(last, room - held);
    m_cancel = false;
    m_prefetch = std::async(std::launch::async, [this, first, last, pixelBytes] {
        return Decode(m_below, first, last, pixelBytes, false);
    });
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
    auto fits = [&pixels](const Stretch& stretch, int32_t f) {
        return stretch.Holds(f) &&
               stretch.frames[static_cast<size_t>(f - stretch.first)].pixels.size() ==
                   pixels.size();
    };
    if (fits(m_current, frame)) {
        Hand(frame, pixels, colours);
        return true;
    }
    const bool backwards = frame < previous && frame >= previous - kBackwardStep;
    if (backwards && m_prefetch.valid()) {
        if (FinishPrefetch() && fits(m_below, frame)) {
            // The stretch below becomes the one handed out; the old one's memory is reused.
            std::swap(m_current, m_below);
            m_below.count = 0;
            Hand(frame, pixels, colours);
            PrefetchBelow(pixels.size(), colours != nullptr);
            return true;
        }
        m_below = Stretch{};
    } else {
        // The reader is needed here: the worker stops at its next frame.
        CancelPrefetch();
    }
    if (backwards && Fill(frame, pixels.size(), colours != nullptr)) {
        Hand(frame, pixels, colours);
        return true;
    }
    // A jump: the reads after it may well jump again. In sequence the reader goes on anyway.
    return m_reader(frame, pixels, colours, frame != previous + 1);
}

} // namespace hxmovie
