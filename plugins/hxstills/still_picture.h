// A decoded still in the layout of the host's packed frames: bottom-up rows padded to four
// bytes, 8 bits with a colour table or 24 bits blue-green-red.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mrpmedia.h"

namespace hxstills {

constexpr uint32_t kPaletteEntries = 256;

struct StillPicture {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 24;
    std::array<MRPRGBQUAD, kPaletteEntries> colours{};
    std::vector<uint8_t> pixels;
    // What the frame could not keep: the file's alpha, or more than 8 bits a sample.
    bool droppedAlpha = false;
    bool reducedDepth = false;
};

} // namespace hxstills
