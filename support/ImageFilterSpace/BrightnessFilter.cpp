/*
 * Turns a brightness level into a 256-entry table by adding the level to each channel value, while
 * LevelFilter handles the options, the dialog and the clamping of the level.
 */
#include "ImageFilterSpace/BrightnessFilter.h"

namespace ImageFilterSpace {

BrightnessFilter::BrightnessFilter() : LevelFilter(GeneralSpace::LevelDialog::Brightness) {
    // SetLevel calls the virtual BuildTable, so it has to run here and not in LevelFilter's
    // constructor, where this override is not yet in effect.
    SetLevel(0);
}

BrightnessFilter::BrightnessFilter(const BrightnessFilter& other) : BrightnessFilter() {
    Copy(other);
}

BrightnessFilter::BrightnessFilter(MRPFILTEROPTIONS& options) : BrightnessFilter() {
    Copy(options);
}

BrightnessFilter& BrightnessFilter::operator=(const BrightnessFilter& other) {
    Copy(other);
    return *this;
}

BrightnessFilter& BrightnessFilter::operator=(MRPFILTEROPTIONS& options) {
    Copy(options);
    return *this;
}

void BrightnessFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "Br&ightness", "This filter alters the brightness of the image.",
                       sizeof(LevelOptions));
}

void BrightnessFilter::BuildTable(int32_t level, std::array<unsigned char, 256>& table) const {
    for (int c = 0; c < 256; ++c) {
        // At level 100 a channel of 200 gives 300, held at 255.
        table[c] = ForceColour(c + level);
    }
}

} // namespace ImageFilterSpace
