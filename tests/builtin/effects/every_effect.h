// One valid use of every effect, for the checks that hold for all of them.
#pragma once

#include <functional>
#include <vector>

#include "HXEffects.h"
#include "HXPackedBitmap.h"

namespace effects_test {

// The name is a plain pointer that is not owned, so it must outlive the entry, as string literals
// do. The function edits the frame in place and returns whether the effect accepted it.
struct NamedEffect {
    const char* name;
    std::function<bool(HXPackedBitmap&)> apply;
};

// Builds a new list on each call. It includes both signs of the sharpening amount, and odd and
// even square sizes. The noise seeds are fixed, because tests that compare two runs of the same
// entry need identical results.
inline std::vector<NamedEffect> EveryEffect() {
    return {
        {"blur", [](HXPackedBitmap& f) { return HXSharpen(f, -700); }},
        {"sharpen", [](HXPackedBitmap& f) { return HXSharpen(f, 800); }},
        {"soften 3", [](HXPackedBitmap& f) { return HXSoften(f, 3); }},
        {"soften 6", [](HXPackedBitmap& f) { return HXSoften(f, 6); }},
        {"soften 11", [](HXPackedBitmap& f) { return HXSoften(f, 11); }},
        {"median 3", [](HXPackedBitmap& f) { return HXReduceNoise(f, 3); }},
        {"median 4", [](HXPackedBitmap& f) { return HXReduceNoise(f, 4); }},
        {"median 11", [](HXPackedBitmap& f) { return HXReduceNoise(f, 11); }},
        {"noise all", [](HXPackedBitmap& f) { return HXAddNoise(f, 300, HXNoiseChannel::All, 7); }},
        {"noise green",
         [](HXPackedBitmap& f) { return HXAddNoise(f, 1000, HXNoiseChannel::Green, 7); }},
        {"negative", [](HXPackedBitmap& f) { return HXNegative(f); }},
        {"emboss",
         [](HXPackedBitmap& f) { return HXEmboss(f, HXEmbossDirection::NorthWest, 500); }},
    };
}

} // namespace effects_test
