// Messages for the person running the program, on standard error: why a file was refused, and
// once per file what a still lost on reading (its alpha channel, its depth beyond 8 bits).
#pragma once

#include <string_view>

#include "still_picture.h"

namespace hxstills {

void TellRefused(std::string_view path, std::string_view reason);
// Says what the picture lost the first time this file is read; quiet afterwards.
void TellLossOnce(std::string_view path, const StillPicture& picture);

} // namespace hxstills
