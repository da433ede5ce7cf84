// The image effects of the "Effects" menu, computed in place on one packed frame.
//
// Every effect accepts uncompressed 8-bit and 24-bit frames, bottom-up or top-down, of any
// size from 1 x 1. It returns false, leaving the frame untouched, for a parameter outside its
// range or for any other kind of frame. Neighbourhood effects treat the pixels beyond the
// frame's borders as copies of the nearest border pixel.
//
// On an 8-bit frame the effect is computed on the colours the indices stand for, and every
// resulting colour is replaced by the index of the nearest colour-table entry (smallest
// squared distance in RGB; the lowest index among equal ones). The colour table itself is
// never changed. Indices beyond the table's entries count as black.
#pragma once

#include <cstdint>

class HXPackedBitmap;

// Sharpen / blur: one scale from the strongest blur to the strongest sharpening.
//   amount < 0: Gaussian blur of standard deviation 3 * |amount| / 1000 pixels, so -1000 is
//               a blur of sigma 3 and amounts close to 0 barely change the frame;
//   amount = 0: no change;
//   amount > 0: unsharp mask p + k * (p - G(p)) with G a Gaussian blur of sigma 1 and
//               k = 2 * amount / 1000, so 1000 adds twice the detail a sigma-1 blur removes.
// Each channel is clamped to 0..255 afterwards. The filter's amount of -100..100 arrives here
// multiplied by 10.
inline constexpr int32_t kHXSharpenAmountMin = -1000;
inline constexpr int32_t kHXSharpenAmountMax = 1000;
bool HXSharpen(HXPackedBitmap& frame, int32_t amount);

// Soften: every channel becomes the mean (rounded to nearest) over a size x size square.
// The square is centred on the pixel for odd sizes; for even sizes it reaches one pixel
// further right and up (in picture terms) than left and down. The filter's strength 3..11 is
// the size.
inline constexpr int32_t kHXSoftenSizeMin = 3;
inline constexpr int32_t kHXSoftenSizeMax = 11;
bool HXSoften(HXPackedBitmap& frame, int32_t size);

// Reduce noise: every channel becomes the median over a size x size square placed as for
// soften. For even sizes, whose squares hold an even count, the lower of the two middle
// values is taken. Channels are ranked separately. The filter's strength 3..11 is the size.
inline constexpr int32_t kHXReduceNoiseSizeMin = 3;
inline constexpr int32_t kHXReduceNoiseSizeMax = 11;
bool HXReduceNoise(HXPackedBitmap& frame, int32_t size);

// Add noise: each affected channel of each pixel gets its own offset drawn uniformly from
// -m..m (from 16-bit draws, so each offset's chance is exact to within 1 %),
// m = round(range * 255 / 1000), and is clamped to 0..255. The range is thus in
// tenths of a percent of full scale: 0 changes nothing, 1000 may move a value by +-255.
// The same seed on the same frame gives the same result; callers derive it from the frame
// number so that a render repeats exactly. The filter's strength of 0..100 arrives here
// multiplied by 10; its channel code is the HXNoiseChannel value (0 all, 1 red, 2 green,
// 3 blue).
enum class HXNoiseChannel : int32_t { All = 0, Red = 1, Green = 2, Blue = 3 };
inline constexpr int32_t kHXNoiseRangeMin = 0;
inline constexpr int32_t kHXNoiseRangeMax = 1000;
bool HXAddNoise(HXPackedBitmap& frame, int32_t range, HXNoiseChannel channel, uint32_t seed);

// Negative: every channel c becomes 255 - c.
bool HXNegative(HXPackedBitmap& frame);

// Emboss: the frame as a relief lit from one of eight directions. Each channel becomes
//   128 + (depth / 250) * (c(behind) - c(towards the light)),
// rounded and clamped to 0..255, where "towards the light" is the neighbouring pixel in the
// light's direction and "behind" the one opposite. A flat area therefore comes out mid grey
// (128) at any depth, depth 0 gives a flat grey frame and 1000 multiplies differences by 4.
// Directions are picture directions (north is the top of the picture), with the codes the
// emboss dialog stores (its default 1 is North-West). The filter's depth of 0..100 arrives
// here multiplied by 10.
enum class HXEmbossDirection : int32_t {
    North = 0,
    NorthWest = 1,
    West = 2,
    SouthWest = 3,
    South = 4,
    SouthEast = 5,
    East = 6,
    NorthEast = 7,
};
inline constexpr int32_t kHXEmbossDepthMin = 0;
inline constexpr int32_t kHXEmbossDepthMax = 1000;
bool HXEmboss(HXPackedBitmap& frame, HXEmbossDirection direction, int32_t depth);
