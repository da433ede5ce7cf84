// Where the format and the samples of a wave file are, found by walking its RIFF chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mrpmedia.h"

struct HXWaveLayout {
    // The "fmt " chunk, at least 18 bytes long so that the extra-size field can be read.
    std::vector<uint8_t> format;
    uint64_t dataStart = 0;
    // Cut to the bytes the file really holds.
    uint32_t dataLength = 0;

    const MRPWAVEFORMATEX& Format() const {
        return *reinterpret_cast<const MRPWAVEFORMATEX*>(format.data());
    }
};

// Reads exactly bytes.size() bytes at an offset, or fails.
using HXWaveReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> bytes)>;

// Finds "RIFF"/"WAVE", then "fmt ", then "data". Every step moves forward inside the file, so
// the walk ends; a chunk that claims to reach past the end fails it. Formats whose sample
// frames are not whole bytes of every channel (ADPCM and the like) are refused, since the
// sound of a movie frame could not be cut out of them.
bool ReadWaveLayout(const HXWaveReadAt& read, uint64_t fileSize, HXWaveLayout& layout);
