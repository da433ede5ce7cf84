/*
 * Computes an RGB frame pixel by pixel from smooth gradients, waves that move with the frame
 * number, and grain. MakeBenchFrame carries the generator's state from pixel to pixel, so the
 * order in which pixels are visited matters. Size and frame number are the sole inputs.
 */
#include "bench_frames.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t Clamp(double value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

// A small fixed-seed generator: the same frames on every run and every machine.
uint32_t NextNoise(uint32_t& state) {
    // A state of zero would stay zero for good, since shifts and exclusive ors of zero give zero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

std::vector<uint8_t> MakeBenchFrame(BenchFrameSize size, int frame) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    uint32_t noise = 0x9E3779B9u + static_cast<uint32_t>(frame) * 7919u;
    const double t = frame * 0.15;
    std::size_t at = 0;
    for (int y = 0; y < size.height; ++y) {
        const double v = static_cast<double>(y) / size.height;
        for (int x = 0; x < size.width; ++x) {
            const double u = static_cast<double>(x) / size.width;
            const double wave = std::sin(9.0 * u + 4.0 * v + t) * std::cos(6.0 * v - 3.0 * u);
            const double ring = std::sin(25.0 * std::hypot(u - 0.6, v - 0.4) - 2.0 * t);
            const int grain = static_cast<int>(NextNoise(noise) % 13u) - 6;
            rgb[at++] = Clamp(40.0 + 150.0 * u + 40.0 * wave + 15.0 * ring + grain);
            rgb[at++] = Clamp(60.0 + 120.0 * v + 50.0 * ring * wave + grain);
            rgb[at++] = Clamp(200.0 - 140.0 * u * v + 45.0 * wave + grain);
        }
    }
    return rgb;
}
