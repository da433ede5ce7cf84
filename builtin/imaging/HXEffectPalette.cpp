#include "HXEffectPalette.h"

#include <algorithm>

namespace {

constexpr int kCacheBits = 16;
constexpr uint32_t kPresent = 1u << 24;
constexpr int kCellShift = 4; // cells of 16 x 16 x 16 colours
constexpr int kCellsPerAxis = 256 >> kCellShift;

// Squared distance from a value to the nearest and to the farthest point of [low, high].
int Nearest1(int v, int low, int high) {
    const int d = v < low ? low - v : (v > high ? v - high : 0);
    return d * d;
}

int Farthest1(int v, int low, int high) {
    const int d = std::max(v - low, high - v);
    return d * d;
}

} // namespace

HXEffectPalette::HXEffectPalette(std::span<const MRPRGBQUAD> colours)
    : m_cells(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis),
      m_keys(std::size_t{1} << kCacheBits, 0), m_answers(std::size_t{1} << kCacheBits, 0) {
    for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
        m_entries.push_back(Entry{colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed});
    }
}

uint8_t HXEffectPalette::Nearest(uint8_t blue, uint8_t green, uint8_t red) {
    const uint32_t colour = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    const uint32_t slot = (colour * 2654435761u) >> (32 - kCacheBits);
    if (m_keys[slot] == (colour | kPresent)) {
        return m_answers[slot];
    }
    const uint8_t answer = Search(CellOf(blue, green, red), blue, green, red);
    m_keys[slot] = colour | kPresent;
    m_answers[slot] = answer;
    return answer;
}

const HXEffectPalette::Cell& HXEffectPalette::CellOf(int blue, int green, int red) {
    const int cb = blue >> kCellShift;
    const int cg = green >> kCellShift;
    const int cr = red >> kCellShift;
    Cell& cell = m_cells[static_cast<std::size_t>((cr * kCellsPerAxis + cg) * kCellsPerAxis + cb)];
    if (cell.built) {
        return cell;
    }
    // Every colour of the cell lies within the smallest farthest-distance of some entry, so
    // an entry whose nearest distance to the cell exceeds that can never be the answer (nor
    // tie with it).
    const int size = 1 << kCellShift;
    const int lb = cb * size, lg = cg * size, lr = cr * size;
    const int hb = lb + size - 1, hg = lg + size - 1, hr = lr + size - 1;
    int bound = 1 << 30;
    for (const Entry& e : m_entries) {
        bound = std::min(bound, Farthest1(e.blue, lb, hb) + Farthest1(e.green, lg, hg) +
                                    Farthest1(e.red, lr, hr));
    }
    cell.first = static_cast<uint32_t>(m_candidates.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (Nearest1(e.blue, lb, hb) + Nearest1(e.green, lg, hg) + Nearest1(e.red, lr, hr) <=
            bound) {
            m_candidates.push_back(static_cast<uint8_t>(i));
        }
    }
    cell.count = static_cast<uint16_t>(m_candidates.size() - cell.first);
    cell.built = true;
    return cell;
}

uint8_t HXEffectPalette::Search(const Cell& cell, int blue, int green, int red) const {
    int best = 1 << 30;
    uint8_t bestIndex = 0;
    // Candidates are in index order, so keeping the first of equal distances keeps the
    // lowest index.
    for (uint32_t i = cell.first; i < cell.first + cell.count; ++i) {
        const uint8_t index = m_candidates[i];
        const Entry& e = m_entries[index];
        const int db = e.blue - blue;
        const int dg = e.green - green;
        const int dr = e.red - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < best) {
            best = distance;
            bestIndex = index;
        }
    }
    return bestIndex;
}
