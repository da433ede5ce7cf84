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

bool HXBackwardCache::Holds(int32_t frame) const {
    return frame >= m_first && frame < m_first + m_count;
}

size_t HXBackwardCache::HeldBytes() const {
    size_t bytes = 0;
    for (const Held& held : m_held) {
        bytes += held.pixels.capacity() + held.colours.capacity() * sizeof(MRPRGBQUAD);
    }
    return bytes;
}

void HXBackwardCache::Hand(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) const {
    const Held& held = m_held[static_cast<size_t>(frame - m_first)];
    std::memcpy(pixels.data(), held.pixels.data(), held.pixels.size());
    if (colours != nullptr && !held.colours.empty()) {
        std::copy(held.colours.begin(), held.colours.end(), colours);
    }
}

bool HXBackwardCache::Fill(int32_t last, size_t pixelBytes, bool palettized) {
    const size_t frameBytes = pixelBytes + (palettized ? 256 * sizeof(MRPRGBQUAD) : 0);
    const size_t room = BackwardCacheLimit() / std::max<size_t>(frameBytes, 1);
    if (room < 2) {
        return false;
    }
    // Down to the first movie frame decoded from the same key frame as `last`.
    const int32_t key = m_index.KeySourceFrame(m_index.SourceFrame(last));
    int32_t first = last;
    while (first > 0 && last - first + 1 < static_cast<int32_t>(room) &&
           m_index.SourceFrame(first - 1) >= key) {
        --first;
    }
    if (first == last) {
        return false;
    }
    const auto count = static_cast<size_t>(last - first + 1);
    m_count = 0; // nothing is held while the frames are replaced
    if (m_held.size() < count) {
        m_held.resize(count);
    }
    // Frames no longer needed are let go, so the limit holds also when frames get larger.
    for (size_t i = count; i < m_held.size(); ++i) {
        m_held[i] = Held{};
    }
    m_held.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Held& held = m_held[i];
        held.pixels.resize(pixelBytes);
        held.colours.resize(palettized ? 256 : 0);
        if (!m_reader(first + static_cast<int32_t>(i), held.pixels,
                      palettized ? held.colours.data() : nullptr, false)) {
            m_held.clear();
            return false;
        }
    }
    m_first = first;
    m_count = static_cast<int32_t>(count);
    return true;
}

bool HXBackwardCache::Read(int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours) {
    const int32_t previous = m_previous;
    m_previous = frame;
    if (Holds(frame) &&
        m_held[static_cast<size_t>(frame - m_first)].pixels.size() == pixels.size()) {
        Hand(frame, pixels, colours);
        return true;
    }
    const bool backwards = frame < previous && frame >= previous - kBackwardStep;
    if (backwards && Fill(frame, pixels.size(), colours != nullptr)) {
        Hand(frame, pixels, colours);
        return true;
    }
    // A jump: the reads after it may well jump again. In sequence the reader goes on anyway.
    return m_reader(frame, pixels, colours, frame != previous + 1);
}

} // namespace hxmovie
