// Frame counts and frame tables of a frame-rate conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames after converting `frames` frames of `inputDuration` to `newDuration` microseconds:
// whole frames of the new length, plus one for a remainder. -1 for impossible input or a
// count beyond what a conversion may produce.
int64_t ConvertedFrameCount(int32_t frames, uint32_t inputDuration, uint32_t newDuration);
// The same count without the bound, so that a caller can tell a movie that would pass the
// frame numbers' range; -1 for impossible input only.
int64_t UnboundedConvertedFrameCount(int32_t frames, uint32_t inputDuration, uint32_t newDuration);

// For each new frame the input frame shown in it, repeating or dropping frames; empty when the
// conversion is impossible.
std::vector<int32_t> MakeFrameRateTable(int32_t frames, uint32_t inputDuration,
                                        uint32_t newDuration);

// "Convert Frame Rate: 15.0 FPS 66.666 ms per frame" for a duration in microseconds.
std::string DescribeFrameRateConversion(uint32_t newDuration);
