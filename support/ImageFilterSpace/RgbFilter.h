// Moves each channel toward 0 (level below 0) or toward 255 (above 0) by its own level
// from -1 to 1, through one table per channel.
#pragma once

#include "ImageFilterSpace/TableFilter.h"

namespace ImageFilterSpace {

class RgbFilter : public TableFilter {
public:
    RgbFilter();
    RgbFilter(const RgbFilter& other);
    explicit RgbFilter(MRPFILTEROPTIONS& options);
    RgbFilter& operator=(const RgbFilter& other);
    RgbFilter& operator=(MRPFILTEROPTIONS& options);
    ~RgbFilter() = default;

    bool operator==(const RgbFilter& other) const;
    bool operator!=(const RgbFilter& other) const { return !(*this == other); }
    using ImageFilter::operator==;

    // Writes the owner field, then the three levels.
    void GetState(MRPFILTEROPTIONS& options) override;
    GeneralSpace::Bool AlterState() override;
    float RedLevel() const { return m_red; }
    float GreenLevel() const { return m_green; }
    float BlueLevel() const { return m_blue; }

    // Throws Parameter "Incompatible MRPEDITFILTERINFO structure" for a record of another size.
    static void GetSizeAndSome(MRPEDITFILTERINFO& info);
    // The table of one channel for level L.
    static void BuildTable(float level, std::array<unsigned char, 256>& table);

protected:
    void Copy(const RgbFilter& other);
    // Records this object as the block's owner, then takes its levels (clamped to -1..1).
    void Copy(MRPFILTEROPTIONS& options);

private:
    void SetLevels(float red, float green, float blue);

    float m_red = 0.0F;
    float m_green = 0.0F;
    float m_blue = 0.0F;
};

} // namespace ImageFilterSpace
