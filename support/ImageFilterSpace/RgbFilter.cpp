/*
 * Holds three levels and the channel tables derived from them. Constructors, assignments and an
 * accepted dialog all end in SetLevels, which keeps tables and levels in step, so a new way to
 * change a level has to go through it too. Options blocks supply levels to Copy and receive them
 * from GetState.
 */
#include "ImageFilterSpace/RgbFilter.h"

#include <algorithm>
#include <cmath>

#include "GeneralSpace/Dialogs.h"

namespace ImageFilterSpace {
namespace {

// Levels come from options blocks too: a value outside -1..1, or not a number, is clamped.
float ValidLevel(float level) {
    // Both comparisons in clamp are false for a NaN, which would come out unchanged, so it is
    // caught first.
    return std::isnan(level) ? 0.0F : std::clamp(level, -1.0F, 1.0F);
}

} // namespace

RgbFilter::RgbFilter() {
    SetLevels(0.0F, 0.0F, 0.0F);
}

RgbFilter::RgbFilter(const RgbFilter& other) : RgbFilter() {
    Copy(other);
}

RgbFilter::RgbFilter(MRPFILTEROPTIONS& options) : RgbFilter() {
    Copy(options);
}

RgbFilter& RgbFilter::operator=(const RgbFilter& other) {
    Copy(other);
    return *this;
}

RgbFilter& RgbFilter::operator=(MRPFILTEROPTIONS& options) {
    Copy(options);
    return *this;
}

bool RgbFilter::operator==(const RgbFilter& other) const {
    return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue;
}

void RgbFilter::GetState(MRPFILTEROPTIONS& options) {
    RgbOptions& block = OptionsAs<RgbOptions>(options);
    block.owner = this;
    block.red = m_red;
    block.green = m_green;
    block.blue = m_blue;
}

GeneralSpace::Bool RgbFilter::AlterState() {
    GeneralSpace::Dialogs* dialogs = GeneralSpace::CurrentDialogs();
    // The dialog edits copies, so a refusal leaves levels and tables as they were.
    float red = m_red;
    float green = m_green;
    float blue = m_blue;
    if (dialogs == nullptr || !dialogs->EditRgbLevels(red, green, blue)) {
        return GeneralSpace::False;
    }
    SetLevels(red, green, blue);
    return GeneralSpace::True;
}

void RgbFilter::GetSizeAndSome(MRPEDITFILTERINFO& info) {
    FillEditFilterInfo(info, "Red/&Green/Blue", "This filter alters the rgb values of the image.",
                       sizeof(RgbOptions), "Incompatible MRPEDITFILTERINFO structure");
}

void RgbFilter::BuildTable(float level, std::array<unsigned char, 256>& table) {
    if (level < 0.0F) {
        // Level -0.5 gives factor 0.5 and turns 200 into 100; level -1 turns every entry into 0.
        const float factor = level + 1.0F;
        for (int i = 0; i < 256; ++i) {
            table[i] = ForceColour(static_cast<float>(static_cast<float>(i) * factor));
        }
        return;
    }
    for (int i = 0; i < 256; ++i) {
        // Level 0.5 turns 100 into 156 * 0.5 + 100 = 178, and level 0 leaves i unchanged. At level
        // 1 each sum is 256, one more than a byte holds, so it must go through ForceColour.
        const auto scaled = static_cast<float>(static_cast<float>(256 - i) * level);
        table[i] = ForceColour(static_cast<float>(scaled + static_cast<float>(i)));
    }
}

void RgbFilter::Copy(const RgbFilter& other) {
    SetLevels(other.m_red, other.m_green, other.m_blue);
}

void RgbFilter::Copy(MRPFILTEROPTIONS& options) {
    RgbOptions& block = OptionsAs<RgbOptions>(options);
    block.owner = this;
    SetLevels(block.red, block.green, block.blue);
}

void RgbFilter::SetLevels(float red, float green, float blue) {
    m_red = ValidLevel(red);
    m_green = ValidLevel(green);
    m_blue = ValidLevel(blue);
    BuildTable(m_red, m_tables.red);
    BuildTable(m_green, m_tables.green);
    BuildTable(m_blue, m_tables.blue);
}

} // namespace ImageFilterSpace
