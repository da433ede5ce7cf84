#include "ImageFilterSpace/SpreadTables.h"

#include <bit>
#include <cstring>

namespace ImageFilterSpace {
namespace {

uint32_t Load32(const unsigned char* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void Store32(unsigned char* p, uint32_t word) {
    std::memcpy(p, &word, sizeof word);
}

// Where byte i (0 = lowest address) of a word lands in its value.
constexpr unsigned Shift(unsigned byte) {
    return std::endian::native == std::endian::little ? 8 * byte : 24 - 8 * byte;
}

} // namespace

SpreadTables::SpreadTables(const unsigned char* blue, const unsigned char* green,
                           const unsigned char* red)
    : m_channels{blue, green, red} {
    for (unsigned place = 0; place < m_places.size(); ++place) {
        const unsigned char* channel = m_channels[place % 3];
        const unsigned shift = Shift(place % 4);
        for (unsigned value = 0; value < 256; ++value) {
            m_places[place][value] = uint32_t{channel[value]} << shift;
        }
    }
}

void SpreadTables::MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const {
    const auto map = [this](uint32_t word, unsigned first) {
        return m_places[first][(word >> Shift(0)) & 0xFF] |
               m_places[first + 1][(word >> Shift(1)) & 0xFF] |
               m_places[first + 2][(word >> Shift(2)) & 0xFF] |
               m_places[first + 3][(word >> Shift(3)) & 0xFF];
    };
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4, in += 12, out += 12) {
        const uint32_t first = Load32(in);
        const uint32_t second = Load32(in + 4);
        const uint32_t third = Load32(in + 8);
        Store32(out, map(first, 0));
        Store32(out + 4, map(second, 4));
        Store32(out + 8, map(third, 8));
    }
    for (; x < count; ++x, in += 3, out += 3) {
        const unsigned char blue = m_channels[0][in[0]];
        const unsigned char green = m_channels[1][in[1]];
        const unsigned char red = m_channels[2][in[2]];
        out[0] = blue;
        out[1] = green;
        out[2] = red;
    }
}

} // namespace ImageFilterSpace
