/*
 * Turns a frame number into time code by way of the frame's start in microseconds.
 */
#include "HXTimeCode.h"

#include <algorithm>
#include <cstdio>

std::string FormatTimeCode(int32_t frame, uint32_t frameDuration) {
    const int64_t start = int64_t{std::max(frame, 0)} * frameDuration;
    const int64_t seconds = start / 1000000;
    // The frame that starts a second is 00 however the frame length divides it.
    const int64_t intoSecond = start % 1000000;
    // At 40000 a frame, frame 90 starts at 3600000, so 600000 / 40000 gives 15 and the text is
    // 00:00:03:15.
    const int64_t frames = frameDuration == 0 ? 0 : intoSecond / frameDuration;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(frames));
    return text;
}
