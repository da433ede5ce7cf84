/*
 * Maps rows of 24-bit pixels through three channel tables, in one of two ways that the constructor
 * settles once. If the three tables are equal and ShiftOf finds that they add one clamped amount,
 * MapRow hands the whole row to ShiftRow and the place tables stay unfilled. Otherwise the
 * constructor fills twelve place tables, and MapRow ORs their entries together word by word. The
 * caller's channel tables are kept by pointer and read again for the last pixels of a row, so they
 * must outlive the object.
 */
#include "ImageFilterSpace/SpreadTables.h"

#include <bit>
#include <cstring>

#include "ImageFilterSpace/UnalignedWords.h"

namespace ImageFilterSpace {
namespace {

// Where byte i (0 = lowest address) of a word lands in its value.
constexpr unsigned Shift(unsigned byte) {
    return std::endian::native == std::endian::little ? 8 * byte : 24 - 8 * byte;
}

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// The amount when table is value + amount clamped, for every value.
std::optional<int> ShiftOf(const unsigned char* table) {
    // A rise shows at entry 0 and a fall at entry 255: table[0] = 40 gives 40, while table[0] = 0
    // with table[255] = 215 gives -40. This is only a candidate until the loop has checked all 256
    // entries; an inverting table starts with 255 and fails at value 1.
    const int amount = table[0] > 0 ? table[0] : table[255] < 255 ? table[255] - 255 : 0;
    for (int value = 0; value < 256; ++value) {
        if (table[value] != Clamp(value + amount)) {
            return std::nullopt;
        }
    }
    return amount;
}

using Block = unsigned char __attribute__((vector_size(16)));

// Each block is loaded whole before it is stored, so in may be out.
void ShiftRow(const unsigned char* in, unsigned char* out, std::size_t bytes, int shift) {
    const auto amount = static_cast<unsigned char>(shift < 0 ? -shift : shift);
    const Block by = Block{} + amount;
    std::size_t i = 0;
    for (; i + sizeof(Block) <= bytes; i += sizeof(Block)) {
        Block x;
        std::memcpy(&x, in + i, sizeof x);
        if (shift >= 0) {
            // Bytes would wrap past 255, so at most the remaining room is added: 250 plus 10 has
            // room for 5 and stops at 255.
            const Block room = 255 - x;
            x += room < by ? room : by;
        } else {
            x -= x < by ? x : by;
        }
        std::memcpy(out + i, &x, sizeof x);
    }
    for (; i < bytes; ++i) {
        out[i] = static_cast<unsigned char>(Clamp(in[i] + shift));
    }
}

} // namespace

SpreadTables::SpreadTables(const unsigned char* blue, const unsigned char* green,
                           const unsigned char* red)
    : m_channels{blue, green, red} {
    if (std::memcmp(blue, green, 256) == 0 && std::memcmp(blue, red, 256) == 0) {
        m_shift = ShiftOf(blue);
        if (m_shift) {
            return;
        }
    }
    for (unsigned place = 0; place < m_places.size(); ++place) {
        // Place 7, for example, is a green byte (7 % 3 = 1) and the last byte of the second word
        // (7 % 4 = 3).
        const unsigned char* channel = m_channels[place % 3];
        const unsigned shift = Shift(place % 4);
        for (unsigned value = 0; value < 256; ++value) {
            m_places[place][value] = uint32_t{channel[value]} << shift;
        }
    }
}

void SpreadTables::MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const {
    if (m_shift) {
        ShiftRow(in, out, count * 3, *m_shift);
        return;
    }
    const auto map = [this](uint32_t word, unsigned first) {
        return m_places[first][(word >> Shift(0)) & 0xFF] |
               m_places[first + 1][(word >> Shift(1)) & 0xFF] |
               m_places[first + 2][(word >> Shift(2)) & 0xFF] |
               m_places[first + 3][(word >> Shift(3)) & 0xFF];
    };
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4, in += 12, out += 12) {
        const uint32_t first = LoadWord(in);
        const uint32_t second = LoadWord(in + 4);
        const uint32_t third = LoadWord(in + 8);
        StoreWord(out, map(first, 0));
        StoreWord(out + 4, map(second, 4));
        StoreWord(out + 8, map(third, 8));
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
