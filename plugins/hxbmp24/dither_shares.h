// The four Floyd-Steinberg shares of one error value. They are rounded so that together
// they always give back the whole error: nothing is lost or gained as it spreads.
#ifndef HXBMP24_DITHER_SHARES_H
#define HXBMP24_DITHER_SHARES_H

namespace hxbmp24 {

struct DitherShares {
    int t1; // to the pixel below right
    int t3; // to the pixel below left
    int t5; // to the pixel below
    int t7; // to the pixel to the right
};

// C++ division truncates toward zero, which is the rounding these shares are defined with.
constexpr DitherShares SplitError(int e) {
    const int t1 = (e + 8) / 16;
    const int t3 = ((e - t1) * 2 + 5) / 10;
    const int t5 = ((e - t1 - t3) * 5 + 6) / 12;
    return {t1, t3, t5, e - t1 - t3 - t5};
}

inline constexpr int kMaxError = 255;
inline constexpr int kShareTableSize = 2 * kMaxError + 1;

} // namespace hxbmp24

#endif
