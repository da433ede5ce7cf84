// A plain, unoptimised reading of the colour reduction, written apart from the plug-in to
// check its results: Floyd-Steinberg on screen rows, with a first-come nearest-colour cache
// per 15-bit colour and ties going to the later palette entry.
#ifndef TESTS_HXBMP24_REFERENCE_DITHER_H
#define TESTS_HXBMP24_REFERENCE_DITHER_H

#include "packed_frame.h"

#include <map>
#include <vector>

namespace hxbmp24_test {

class ReferenceDither {
public:
    ReferenceDither(std::vector<Rgb> palette, int width);

    // One frame, screen order in and out; the error row and cache carry to the next call.
    std::vector<uint8_t> Convert(const std::vector<Rgb>& pixels, int height);

private:
    int Nearest(const std::array<int, 3>& rgb);

    std::vector<Rgb> palette_;
    int width_;
    std::vector<std::array<int, 3>> errorsForNextRow_;
    std::map<int, int> cache_;
};

} // namespace hxbmp24_test

#endif
