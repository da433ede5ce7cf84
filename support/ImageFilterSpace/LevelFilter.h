// The shape shared by the brightness and contrast filters: one level from -100 to 100 in a
// LevelOptions block, one table for all three channels, and the one-slider dialog.
#pragma once

#include <cstdint>

#include "GeneralSpace/Dialogs.h"
#include "ImageFilterSpace/TableFilter.h"

namespace ImageFilterSpace {

class LevelFilter : public TableFilter {
public:
    // Writes only the level: the owner field and the size stay as they are.
    void GetState(MRPFILTEROPTIONS& options) override;
    GeneralSpace::Bool AlterState() override;
    int32_t Level() const { return m_level; }

protected:
    explicit LevelFilter(GeneralSpace::LevelDialog dialog) : m_dialog(dialog) {}
    LevelFilter(const LevelFilter&) = default;
    LevelFilter& operator=(const LevelFilter&) = default;
    ~LevelFilter() = default;

    void Copy(const LevelFilter& other);
    // Records this object as the block's owner, then takes its level (clamped to -100..100).
    void Copy(MRPFILTEROPTIONS& options);
    void SetLevel(int32_t level);
    // Fills the red table from the level; green and blue are copies of it.
    virtual void BuildTable(int32_t level, std::array<unsigned char, 256>& table) const = 0;

private:
    GeneralSpace::LevelDialog m_dialog;
    int32_t m_level = 0;
};

} // namespace ImageFilterSpace
