// Reads a still-image file whole and decodes it with FFmpeg's decoder for its format. A file
// that is cut short, damaged or larger than the host's frames allow is refused with a reason;
// nothing partly decoded is ever handed out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "still_picture.h"

namespace hxstills {

// The largest picture read: each side at most 32 767 pixels and at most 2^28 pixels in all,
// as for the host's own still formats.
constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 28;

struct StillDecoding {
    std::unique_ptr<StillPicture> picture; // null on failure
    std::string error;                     // why, as the end of a sentence naming the file
};

StillDecoding DecodeStill(std::span<const uint8_t> bytes);
StillDecoding DecodeStillFile(const char* path);

} // namespace hxstills
