// Three channel tables as tables of byte pairs: one lookup maps two neighbouring channel
// bytes, so a 24-bit row costs half the lookups of a byte-wise table. The tables take 384 KiB
// and a fifth of a millisecond to build, which pays on large frames once per change of level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImageFilterSpace {

class PairTables {
public:
    // Channel tables of 256 entries each; they are copied.
    PairTables(const unsigned char* blue, const unsigned char* green, const unsigned char* red);

    bool Maps(const unsigned char* blue, const unsigned char* green,
              const unsigned char* red) const;
    // Maps count pixels (blue, green, red bytes) of in into out; in and out may be the same row.
    void MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const;

private:
    std::array<std::array<unsigned char, 256>, 3> m_channels{};
    // Indexed by the little-endian 16-bit value of two bytes in memory order; the pairs that
    // occur in a row are (blue, green), (red, blue) and (green, red).
    std::vector<uint16_t> m_blueGreen;
    std::vector<uint16_t> m_redBlue;
    std::vector<uint16_t> m_greenRed;
};

} // namespace ImageFilterSpace
