// Time code of a frame, HH:MM:SS:FF: hours, minutes and seconds of the frame's start and the
// frame's number within its second.
#pragma once

#include <cstdint>
#include <string>

// frameDuration in microseconds; 0 gives the code of a movie without time (all zero).
std::string FormatTimeCode(int32_t frame, uint32_t frameDuration);
