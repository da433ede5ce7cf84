/*
 * Keeps one level and the channel tables made from it in step, whether the level comes from
 * another filter, an options block or the dialog. All of these go through SetLevel, which clamps
 * the level and rebuilds the tables.
 */
#include "ImageFilterSpace/LevelFilter.h"

#include <algorithm>

#include "ExceptionSpace/Exceptions.h"

namespace ImageFilterSpace {

void LevelFilter::GetState(MRPFILTEROPTIONS& options) {
    OptionsAs<LevelOptions>(options).level = m_level;
}

GeneralSpace::Bool LevelFilter::AlterState() {
    GeneralSpace::Dialogs* dialogs = GeneralSpace::CurrentDialogs();
    int32_t level = m_level;
    // The dialog edits a local copy, so cancelling changes nothing.
    if (dialogs == nullptr || !dialogs->EditLevel(m_dialog, level)) {
        return GeneralSpace::False;
    }
    SetLevel(level);
    return GeneralSpace::True;
}

void LevelFilter::Copy(const LevelFilter& other) {
    SetLevel(other.m_level);
}

void LevelFilter::Copy(MRPFILTEROPTIONS& options) {
    LevelOptions& block = OptionsAs<LevelOptions>(options);
    block.owner = this;
    SetLevel(block.level);
}

void LevelFilter::SetLevel(int32_t level) {
    m_level = std::clamp(level, -100, 100);
    // BuildTable gets the clamped level, so 150 arrives as 100. It is pure virtual here, so
    // constructors of this class must not call SetLevel.
    BuildTable(m_level, m_tables.red);
    m_tables.green = m_tables.red;
    m_tables.blue = m_tables.red;
}

} // namespace ImageFilterSpace
