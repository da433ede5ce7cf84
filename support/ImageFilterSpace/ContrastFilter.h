// Stretches (level above 0) or squeezes (below 0) every channel around the middle through a
// 256-entry table; level 0 is the identity, 100 a threshold at the middle, -100 flat grey.
#pragma once

#include "ImageFilterSpace/LevelFilter.h"

namespace ImageFilterSpace {

class ContrastFilter : public LevelFilter {
public:
    ContrastFilter();
    ContrastFilter(const ContrastFilter& other);
    explicit ContrastFilter(MRPFILTEROPTIONS& options);
    ContrastFilter& operator=(const ContrastFilter& other);
    ContrastFilter& operator=(MRPFILTEROPTIONS& options);
    ~ContrastFilter() = default;

    bool operator==(const ContrastFilter& other) const { return Level() == other.Level(); }
    bool operator!=(const ContrastFilter& other) const { return !(*this == other); }
    using ImageFilter::operator==;

    using Lut = std::array<unsigned char, 256>;
    const Lut& Table() const { return m_tables.red; }

    static void GetSizeAndSome(MRPEDITFILTERINFO& info);

protected:
    void BuildTable(int32_t level, std::array<unsigned char, 256>& table) const override;
};

} // namespace ImageFilterSpace
