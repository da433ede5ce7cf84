// Nearest colour-table entry of a colour, for effects and resampling of 8-bit frames.
#pragma once

#include <array>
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
        int green;
        int red;
        int blue;
        int index;
    };

    uint8_t Search(int blue, int green, int red) const;

    // Entries sorted by green, and where the entries of each green value begin, so that a
    // search can start at the colour's green and stop once green alone is farther than the
    // best match.
    std::vector<Entry> m_sorted;
    std::array<uint16_t, 257> m_firstOfGreen{};
    // Direct-mapped cache of recent answers; a key holds the colour and a presence bit.
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_answers;
};
