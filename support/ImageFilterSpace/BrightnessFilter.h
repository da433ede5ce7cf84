// Adds the level (-100..100) to every channel, clamped to 0..255.
#pragma once

#include "ImageFilterSpace/LevelFilter.h"

namespace ImageFilterSpace {

// Supplies the brightness table to LevelFilter, which calls BuildTable whenever the level is set,
// so the table and the level stay in step.
class BrightnessFilter : public LevelFilter {
public:
    BrightnessFilter();
    BrightnessFilter(const BrightnessFilter& other);
    explicit BrightnessFilter(MRPFILTEROPTIONS& options);
    BrightnessFilter& operator=(const BrightnessFilter& other);
    BrightnessFilter& operator=(MRPFILTEROPTIONS& options);
    ~BrightnessFilter() = default;

    // Two filters are equal when their levels are. The using declaration below keeps the base's
    // comparison with an options block visible, which these overloads would otherwise hide.
    bool operator==(const BrightnessFilter& other) const { return Level() == other.Level(); }
    bool operator!=(const BrightnessFilter& other) const { return !(*this == other); }
    using ImageFilter::operator==;

    static void GetSizeAndSome(MRPEDITFILTERINFO& info);

protected:
    void BuildTable(int32_t level, std::array<unsigned char, 256>& table) const override;
};

} // namespace ImageFilterSpace
