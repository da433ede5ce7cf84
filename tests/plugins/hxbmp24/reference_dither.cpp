/*
 * Turns RGB pixels into palette indices while spreading each pixel's colour error over its
 * neighbours. Convert adds the incoming errors to a pixel, gets an index from Nearest and hands
 * the remaining difference, per channel, to Split. The error row and the colour cache live in the
 * object, so a result depends on the frames converted before it, and frames must be passed in
 * order.
 */
#include "reference_dither.h"

#include <algorithm>

namespace hxbmp24_test {
namespace {

struct Shares {
    int belowRight;
    int belowLeft;
    int below;
    int right;
};

// Each share is rounded from what the earlier ones left and right takes the rest, so the four
// always add up to the error. 16 gives 1, 3, 5 and 7; -16 gives 0, -2, -5 and -9, as division
// truncates towards zero.
Shares Split(int error) {
    Shares s{};
    s.belowRight = (error + 8) / 16;
    s.belowLeft = ((error - s.belowRight) * 2 + 5) / 10;
    s.below = ((error - s.belowRight - s.belowLeft) * 5 + 6) / 12;
    s.right = error - s.belowRight - s.belowLeft - s.below;
    return s;
}

} // namespace

ReferenceDither::ReferenceDither(std::vector<Rgb> palette, int width)
    : palette_(std::move(palette)), width_(width), errorsForNextRow_(std::size_t(width)) {}

int ReferenceDither::Nearest(const std::array<int, 3>& rgb) {
    // Five bits per channel, which needs values from 0 to 255: {255, 0, 8} gives 31 * 1024 + 0 + 1
    // = 31745.
    const int key = (rgb[0] / 8) * 1024 + (rgb[1] / 8) * 32 + rgb[2] / 8;
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        long distance = 0;
        for (int c = 0; c < 3; ++c) {
            const long d = rgb[std::size_t(c)] - palette_[i][std::size_t(c)];
            distance += d * d;
        }
        if (bestDistance < 0 || distance <= bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    cache_[key] = best;
    return best;
}

std::vector<uint8_t> ReferenceDither::Convert(const std::vector<Rgb>& pixels, int height) {
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y) {
        // A copy is needed, because the loop fills errorsForNextRow_ for the row below while still
        // reading this row's errors.
        const std::vector<std::array<int, 3>> errors = errorsForNextRow_;
        std::fill(errorsForNextRow_.begin(), errorsForNextRow_.end(), std::array<int, 3>{});
        std::array<int, 3> fromLeft{};
        for (int x = 0; x < width_; ++x) {
            std::array<int, 3> value{};
            for (int c = 0; c < 3; ++c) {
                const int raw = pixels[std::size_t(y * width_ + x)][std::size_t(c)] +
                                fromLeft[std::size_t(c)] + errors[std::size_t(x)][std::size_t(c)];
                // The error is later taken from the clamped value, so whatever is cut off here is
                // not passed on.
                value[std::size_t(c)] = std::clamp(raw, 0, 255);
            }
            const int index = Nearest(value);
            indices.push_back(uint8_t(index));
            // With an empty palette Nearest returns 0, and the error is then measured against
            // black.
            const Rgb chosen =
                std::size_t(index) < palette_.size() ? palette_[std::size_t(index)] : Rgb{0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                const Shares s = Split(value[std::size_t(c)] - chosen[std::size_t(c)]);
                // Shares that would fall outside the row are dropped, not moved to another pixel.
                if (x > 0) {
                    errorsForNextRow_[std::size_t(x - 1)][std::size_t(c)] += s.belowLeft;
                }
                errorsForNextRow_[std::size_t(x)][std::size_t(c)] += s.below;
                if (x + 1 < width_) {
                    errorsForNextRow_[std::size_t(x + 1)][std::size_t(c)] += s.belowRight;
                }
                fromLeft[std::size_t(c)] = s.right;
            }
        }
    }
    return indices;
}

} // namespace hxbmp24_test
