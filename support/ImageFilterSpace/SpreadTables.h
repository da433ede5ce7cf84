// Three channel tables laid out for mapping a 24-bit row four bytes at a time: four pixels are
// twelve bytes, three 32-bit words, and each of the twelve byte places has its own table whose
// entries already sit at that place in the word. A word then costs four lookups and three ORs
// instead of four byte loads, four lookups and four byte stores.
//
// Tables that add one amount to every channel and clamp, as brightness does, are recognised
// and applied sixteen bytes at a time with no lookups at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ImageFilterSpace {

class SpreadTables {
public:
    // Channel tables of 256 entries each.
    SpreadTables(const unsigned char* blue, const unsigned char* green, const unsigned char* red);

    // True when the tables add one amount and clamp.
    bool Shifts() const { return m_shift.has_value(); }

    // Maps count pixels (blue, green, red bytes) of in into out; in and out may be the same row.
    void MapRow(const unsigned char* in, unsigned char* out, std::size_t count) const;

private:
    std::array<const unsigned char*, 3> m_channels;
    // The amount, -255..255, when every table is value + amount clamped to 0..255.
    std::optional<int> m_shift;
    // Filled only without a shift.
    std::array<std::array<uint32_t, 256>, 12> m_places;
};

} // namespace ImageFilterSpace
