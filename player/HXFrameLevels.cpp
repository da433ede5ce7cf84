/*
 * Keeps levels in a ring of 512 slots indexed by frame number, where each slot names its frame so
 * that Get can tell when frame 600 has overwritten frame 88.
 */
#include "HXFrameLevels.h"

namespace {

std::size_t SlotOf(int32_t frame, std::size_t slots) {
    return static_cast<std::size_t>(static_cast<uint32_t>(frame)) % slots;
}

} // namespace

void HXFrameLevels::Record(int32_t frame, const HXSoundLevel& level) {
    if (frame < 0) {
        return;
    }
    std::lock_guard guard(m_lock);
    m_slots[SlotOf(frame, kSlots)] = {frame, level};
}

bool HXFrameLevels::Get(int32_t frame, HXSoundLevel& level) const {
    if (frame < 0) {
        return false;
    }
    std::lock_guard guard(m_lock);
    const Slot& slot = m_slots[SlotOf(frame, kSlots)];
    if (slot.frame != frame) {
        return false;
    }
    level = slot.level;
    return true;
}

void HXFrameLevels::Clear() {
    std::lock_guard guard(m_lock);
    // Empty slots carry frame -1, which Get never looks up.
    m_slots.fill({});
}
