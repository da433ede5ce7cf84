// Encodes one packed frame as a still-image file's bytes with FFmpeg's encoder for the format:
// 8-bit frames as palette pictures where the format has them (PNG, TIFF), 24-bit frames as RGB,
// JPEG and WebP from 24 bits at the given quality.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mrpmedia.h"
#include "still_formats.h"

namespace hxstills {

struct FrameView {
    const MRPBITMAPINFOHEADER* header = nullptr;
    const MRPRGBQUAD* colours = nullptr; // 256 entries for 8-bit frames
    const uint8_t* pixels = nullptr;     // bottom-up rows padded to four bytes
};

// quality: 1 to 100, 100 the best; only the lossy formats look at it.
bool EncodeStill(const StillFormatEntry& entry, const FrameView& frame, uint32_t quality,
                 std::vector<uint8_t>& bytes, std::string& error);

} // namespace hxstills
