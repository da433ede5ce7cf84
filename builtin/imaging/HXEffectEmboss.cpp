#include <array>

#include "HXEffectImage.h"
#include "HXEffects.h"

namespace {

struct Step {
    int right; // columns towards the light
    int up;    // picture rows towards the light
};

// Indexed by direction code.
constexpr std::array<Step, 8> kTowardsLight = {{
    {0, 1},   // North
    {-1, 1},  // North-West
    {-1, 0},  // West
    {-1, -1}, // South-West
    {0, -1},  // South
    {1, -1},  // South-East
    {1, 0},   // East
    {1, 1},   // North-East
}};

void Relief(const HXEffectBand& band, Step towards, int depth) {
    const HXEffectImage& image = band.source;
    // Every difference maps through one table: 128 + difference * depth / 250, rounded half
    // away from zero so that opposite light directions stay mirror images.
    std::array<uint8_t, 511> shade{};
    for (int d = -255; d <= 255; ++d) {
        const int scaled = d * depth;
        const int rounded = scaled >= 0 ? (scaled + 125) / 250 : -((-scaled + 125) / 250);
        shade[static_cast<std::size_t>(d + 255)] = HXEffectClampByte(128 + rounded);
    }
    const int rowStep = image.bottomUp ? towards.up : -towards.up;
    const std::ptrdiff_t columnStep = towards.right * 3;
    HXEffectRowRing rows(image, 1, 1, 3);
    const std::size_t bytes = image.RowBytes();
    for (int y = band.first; y < band.last; ++y) {
        // Ask for all three rows first: the ring keeps them from before this row is written.
        const uint8_t* previous = rows.Row(y - 1) + 3;
        const uint8_t* current = rows.Row(y) + 3;
        const uint8_t* next = rows.Row(y + 1) + 3;
        const uint8_t* lit = rowStep > 0 ? next : (rowStep < 0 ? previous : current);
        const uint8_t* shaded = rowStep > 0 ? previous : (rowStep < 0 ? next : current);
        lit += columnStep;
        shaded -= columnStep;
        uint8_t* out = band.target.Row(y);
        for (std::size_t i = 0; i < bytes; ++i) {
            out[i] = shade[static_cast<std::size_t>(shaded[i] - lit[i] + 255)];
        }
    }
}

} // namespace

bool HXEmboss(HXPackedBitmap& frame, HXEmbossDirection direction, int32_t depth) {
    const auto code = static_cast<int32_t>(direction);
    if (code < 0 || code > 7 || depth < kHXEmbossDepthMin || depth > kHXEmbossDepthMax ||
        !HXEffectSupports(frame)) {
        return false;
    }
    const Step towards = kTowardsLight[static_cast<std::size_t>(code)];
    HXEffectRunInColour(
        frame, HXEffectReach::Neighbours,
        [towards, depth](const HXEffectBand& band) { Relief(band, towards, depth); });
    return true;
}
