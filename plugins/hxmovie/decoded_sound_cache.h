// Compressed sound decoded once, from the first packet on, and kept: decoders carry state
// from packet to packet without end (AAC's noise generator, Opus's predictions), so a sample
// equals what a plain decode of the file gives only when every packet before it went through
// the same decoder. The samples are kept in a temporary file, removed from its folder as soon
// as it is made, and the newest stretch in memory until it is written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hxmovie {

// The decoded sound every movie opened from now on may keep, in bytes; past it, reads behind
// the decoder decode again from the start.
inline constexpr uint64_t kDefaultSoundCacheBytes = uint64_t{4096} << 20;
uint64_t SoundCacheLimit();
void SetSoundCacheLimit(uint64_t bytes);

class HXDecodedSoundCache {
public:
    HXDecodedSoundCache(uint32_t blockAlign, uint64_t limitBytes);
    ~HXDecodedSoundCache();
    HXDecodedSoundCache(const HXDecodedSoundCache&) = delete;
    HXDecodedSoundCache& operator=(const HXDecodedSoundCache&) = delete;

    // Sample frames held: [0, End()).
    int64_t End() const { return m_end; }
    bool IsFull() const { return m_full; }
    // Adds the sample frames that follow End(); false, with nothing added, when they pass the
    // limit or cannot be written: the cache then takes nothing more.
    bool Append(std::span<const uint8_t> samples);
    // Copies held sample frames from `first` on into `target` (whole sample frames).
    bool Read(int64_t first, std::span<uint8_t> target) const;

private:
    bool WriteOut();

    uint32_t m_blockAlign;
    uint64_t m_limit;
    int m_file = -1;
    uint64_t m_fileBytes = 0;    // bytes written to the file, from sample frame 0
    std::vector<uint8_t> m_tail; // what follows, not yet written
    int64_t m_end = 0;
    bool m_full = false;
};

} // namespace hxmovie
