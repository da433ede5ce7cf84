// Reverses frames left to right.
#pragma once

#include "HXBuiltInEditFilter.h"

// Overrides the pixel move with a reversal inside each row, and Clone with a copy made by the copy
// constructor.
class HXMirrorEditFilter : public HXPixelOrderEditFilter {
public:
    HXMirrorEditFilter();
    HXMirrorEditFilter(const HXMirrorEditFilter& other);

    std::unique_ptr<HXEditFilter> Clone() override;

protected:
    void MovePixels(const HXPackedBitmap& source, HXPackedBitmap& destination) override;
};
