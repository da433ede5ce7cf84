#include "HXEffectPalette.h"

#include <algorithm>

namespace {

constexpr int kCacheBits = 16;
constexpr uint32_t kPresent = 1u << 24;

} // namespace

HXEffectPalette::HXEffectPalette(std::span<const MRPRGBQUAD> colours)
    : m_keys(std::size_t{1} << kCacheBits, 0), m_answers(std::size_t{1} << kCacheBits, 0) {
    m_sorted.reserve(colours.size());
    for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
        m_sorted.push_back(
            Entry{colours[i].rgbGreen, colours[i].rgbRed, colours[i].rgbBlue, static_cast<int>(i)});
    }
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.green < b.green; });
    std::size_t next = 0;
    for (int g = 0; g <= 256; ++g) {
        while (next < m_sorted.size() && m_sorted[next].green < g) {
            ++next;
        }
        m_firstOfGreen[g] = static_cast<uint16_t>(next);
    }
}

uint8_t HXEffectPalette::Nearest(uint8_t blue, uint8_t green, uint8_t red) {
    const uint32_t colour = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    const uint32_t slot = (colour * 2654435761u) >> (32 - kCacheBits);
    if (m_keys[slot] == (colour | kPresent)) {
        return m_answers[slot];
    }
    const uint8_t answer = Search(blue, green, red);
    m_keys[slot] = colour | kPresent;
    m_answers[slot] = answer;
    return answer;
}

uint8_t HXEffectPalette::Search(int blue, int green, int red) const {
    int best = 1 << 30;
    int bestIndex = 256;
    const auto consider = [&](const Entry& e) {
        const int dr = e.red - red;
        const int dg = e.green - green;
        const int db = e.blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best || (distance == best && e.index < bestIndex)) {
            best = distance;
            bestIndex = e.index;
        }
    };
    // Walk outwards from the colour's green; an entry whose green difference alone exceeds
    // the best distance cannot win, nor can any entry beyond it. Equal distances still need
    // a look because a lower index wins them.
    const int count = static_cast<int>(m_sorted.size());
    for (int i = m_firstOfGreen[green]; i < count; ++i) {
        const int dg = m_sorted[i].green - green;
        if (dg * dg >= best) {
            break;
        }
        consider(m_sorted[i]);
    }
    for (int i = m_firstOfGreen[green] - 1; i >= 0; --i) {
        const int dg = green - m_sorted[i].green;
        if (dg * dg > best) {
            break;
        }
        consider(m_sorted[i]);
    }
    return static_cast<uint8_t>(bestIndex);
}
