// Whether a file's own structure says it is complete, before any decoder sees it: decoders
// give back what they could of a cut-off picture, which must not pass for the picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "still_formats.h"

namespace hxstills {

// False with the reason when the file ends before its structure does.
bool CheckStillComplete(StillFormat format, std::span<const uint8_t> bytes, std::string& error);

} // namespace hxstills
