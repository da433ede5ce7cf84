// The sound levels of the frames queued lately, for the meters: the sound thread queues a
// frame's sound ahead of hearing it and notes its level here; the interface thread asks for
// the frame being heard. Its own small lock, so asking never waits on a read.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "HXSoundLevel.h"

class HXFrameLevels {
public:
    void Record(int32_t frame, const HXSoundLevel& level);
    // False when the frame's sound was not queued lately.
    bool Get(int32_t frame, HXSoundLevel& level) const;
    void Clear();

private:
    static constexpr std::size_t kSlots = 512;
    struct Slot {
        int32_t frame = -1;
        HXSoundLevel level;
    };
    mutable std::mutex m_lock;
    std::array<Slot, kSlots> m_slots{};
};
