// Nearest colour-table entry of a colour, for effects and resampling of 8-bit frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mrpmedia.h"

class HXEffectPalette {
public:
    // The table must hold 1 to 256 entries.
    explicit HXEffectPalette(std::span<const MRPRGBQUAD> colours);

    // The entry of smallest squared RGB distance; the lowest index among equal distances.
    uint8_t Nearest(uint8_t blue, uint8_t green, uint8_t red);

private:
    struct Entry {
        int blue;
        int green;
        int red;
    };
    struct Cell {
        uint32_t first = 0;
        uint16_t count = 0;
        bool built = false;
    };

    const Cell& CellOf(int blue, int green, int red);
    uint8_t Search(const Cell& cell, int blue, int green, int red) const;

    std::vector<Entry> m_entries;
    // The colour cube cut into cells; each cell lists, in index order, the only entries that
    // can be nearest to some colour inside it. Cells are filled on first use.
    std::vector<Cell> m_cells;
    std::vector<uint8_t> m_candidates;
    // Direct-mapped cache of recent answers; a key holds the colour and a presence bit.
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_answers;
};
