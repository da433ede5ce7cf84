// Where a size x size square lies around its pixel, shared by soften and reduce noise.
#pragma once

#include "HXEffectImage.h"

struct HXEffectSquare {
    int left;  // columns before the pixel
    int right; // columns after it
    int below; // storage rows before it
    int above; // storage rows after it

    // Even squares reach further right and further up the picture, whichever way the rows
    // are stored.
    static HXEffectSquare Of(int size, const HXEffectImage& image) {
        const int shorter = (size - 1) / 2;
        const int longer = size / 2;
        return image.bottomUp ? HXEffectSquare{shorter, longer, shorter, longer}
                              : HXEffectSquare{shorter, longer, longer, shorter};
    }
};
