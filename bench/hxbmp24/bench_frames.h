// Deterministic 24-bit test frames with the statistics of a photograph more than of a test
// card: smooth shading, moving structure and a little sensor noise, so neither the colour cache
// nor the error diffusion sees an unusually easy picture.
#pragma once

#include <cstdint>
#include <vector>

struct BenchFrameSize {
    int width;
    int height;
};

// Pixel rows top to bottom, red, green, blue per pixel, no padding.
std::vector<uint8_t> MakeBenchFrame(BenchFrameSize size, int frame);
