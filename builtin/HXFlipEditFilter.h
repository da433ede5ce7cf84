// Turns frames upside down.
#pragma once

#include "HXBuiltInEditFilter.h"

// Overrides just the pixel move and the cloning, and leaves the rest of the filter's behaviour to
// HXPixelOrderEditFilter.
class HXFlipEditFilter : public HXPixelOrderEditFilter {
public:
    HXFlipEditFilter();
    HXFlipEditFilter(const HXFlipEditFilter& other);

    std::unique_ptr<HXEditFilter> Clone() override;

protected:
    void MovePixels(const HXPackedBitmap& source, HXPackedBitmap& destination) override;
};
