/*
 * Maps packed 24-bit rows through three 256-entry channel tables, two bytes per lookup. The
 * constructor copies the channel tables and expands those copies into the three pair tables.
 * MapRow takes four pixels at a time through the pair tables and the remaining ones through the
 * byte tables, and Maps compares the kept copies with a caller's tables to tell whether an object
 * can be reused.
 */
#include "ImageFilterSpace/PairTables.h"

#include <bit>
#include <cstring>

#include "ImageFilterSpace/UnalignedWords.h"

namespace ImageFilterSpace {
namespace {

static_assert(std::endian::native == std::endian::little, "pairs are indexed little-endian");

enum Channel { kBlue, kGreen, kRed };

std::vector<uint16_t> Pairs(const std::array<unsigned char, 256>& first,
                            const std::array<unsigned char, 256>& second) {
    std::vector<uint16_t> pairs(256 * 256);
    for (unsigned high = 0; high < 256; ++high) {
        const auto mappedHigh = static_cast<uint16_t>(second[high] << 8);
        for (unsigned low = 0; low < 256; ++low) {
            // The byte that comes first in memory is the low half of index and entry alike: with
            // first[0x10] = 0x20 and second[0x30] = 0x40, pairs[0x3010] is 0x4020.
            pairs[high << 8 | low] = static_cast<uint16_t>(mappedHigh | first[low]);
        }
    }
    return pairs;
}

} // namespace

PairTables::PairTables(const unsigned char* blue, const unsigned char* green,
                       const unsigned char* red) {
    std::memcpy(m_channels[kBlue].data(), blue, 256);
    std::memcpy(m_channels[kGreen].data(), green, 256);
    std::memcpy(m_channels[kRed].data(), red, 256);
    m_blueGreen = Pairs(m_channels[kBlue], m_channels[kGreen]);
    m_redBlue = Pairs(m_channels[kRed], m_channels[kBlue]);
    m_greenRed = Pairs(m_channels[kGreen], m_channels[kRed]);
}

bool PairTables::Maps(const unsigned char* blue, const unsigned char* green,
                      const unsigned char* red) const {
    return std::memcmp(m_channels[kBlue].data(), blue, 256) == 0 &&
           std::memcmp(m_channels[kGreen].data(), green, 256) == 0 &&
           std::memcmp(m_channels[kRed].data(), red, 256) == 0;
}

void PairTables::MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const {
    const uint16_t* blueGreen = m_blueGreen.data();
    const uint16_t* redBlue = m_redBlue.data();
    const uint16_t* greenRed = m_greenRed.data();
    // The low half of a word holds the two bytes earlier in memory, so their table is passed
    // first.
    const auto map = [](const uint16_t* low, const uint16_t* high, uint32_t word) {
        return uint32_t{low[word & 0xFFFF]} | uint32_t{high[word >> 16]} << 16;
    };
    std::size_t x = 0;
    // Four pixels are three words: (b g r b) (g r b g) (r b g r).
    for (; x + 4 <= count; x += 4, in += 12, out += 12) {
        const uint32_t first = LoadWord(in);
        const uint32_t second = LoadWord(in + 4);
        const uint32_t third = LoadWord(in + 8);
        StoreWord(out, map(blueGreen, redBlue, first));
        StoreWord(out + 4, map(greenRed, blueGreen, second));
        StoreWord(out + 8, map(redBlue, greenRed, third));
    }
    // Up to three pixels are left: a count of 10 leaves two after eight went through the pair
    // tables.
    for (; x < count; ++x, in += 3, out += 3) {
        const unsigned char blue = m_channels[kBlue][in[0]];
        const unsigned char green = m_channels[kGreen][in[1]];
        const unsigned char red = m_channels[kRed][in[2]];
        out[0] = blue;
        out[1] = green;
        out[2] = red;
    }
}

} // namespace ImageFilterSpace
