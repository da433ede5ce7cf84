/*
 * Builds a straight-line table for the contrast level, starting at x and rising by a fixed step
 * per channel value. LevelFilter calls it each time the level is set and copies the result to all
 * three channels.
 */
#include "ImageFilterSpace/ContrastFilter.h"

namespace ImageFilterSpace {

ContrastFilter::ContrastFilter() : LevelFilter(GeneralSpace::LevelDialog::Contrast) {
    // Builds the identity table, so the filter is usable before any options arrive; it must run
    // here, where the virtual BuildTable already resolves to this class.
    SetLevel(0);
}

ContrastFilter::ContrastFilter(const ContrastFilter& other) : ContrastFilter() {
    Copy(other);
}

ContrastFilter::ContrastFilter(MRPFILTEROPTIONS& options) : ContrastFilter() {
    Copy(options);
}

ContrastFilter& ContrastFilter::operator=(const ContrastFilter& other) {
    Copy(other);
    return *this;
}

ContrastFilter& ContrastFilter::operator=(MRPFILTEROPTIONS& options) {
    Copy(options);
    return *this;
}

void ContrastFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "&Contrast", "This filter alters the contrast of the image.",
                       sizeof(LevelOptions));
}

// The arithmetic keeps the precision steps of the formula: single-precision constants,
// an extended-precision sum for less contrast and a single-precision sum for more.
void ContrastFilter::BuildTable(int32_t level, std::array<unsigned char, 256>& table) const {
    constexpr float kHundredth = 0.01F;
    constexpr float kHalf = 127.5F;
    constexpr float kFull = 255.0F;
    constexpr double kInverseFull = 1.0 / 255.0;
    if (level < 0) {
        // At level -50, x is about 63.75 and the step 0.5, so the table runs from 63 to 191.
        const long double x = static_cast<long double>(-level) * kHundredth * kHalf;
        const auto step = static_cast<float>((kFull - 2 * x) * kInverseFull);
        long double value = x;
        for (int i = 0; i < 256; ++i) {
            // No clamp is needed in this branch, as the line stays between x and 255 - x.
            table[i] = static_cast<unsigned char>(value);
            value += step;
        }
        return;
    }
    // Here x is zero or negative. At level 50 it is about -127.5 with a step of 2, so entry 0 is
    // held at 0, entry 128 is 128 and entry 192 is held at 255.
    const auto x = static_cast<float>(static_cast<long double>(-level) * kHundredth * kFull);
    const auto step = static_cast<float>((kFull - 2 * x) * kInverseFull);
    float value = x;
    for (int i = 0; i < 256; ++i) {
        table[i] = ForceColour(value);
        value = static_cast<float>(value + step);
    }
}

} // namespace ImageFilterSpace
