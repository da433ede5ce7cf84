// Draws packed frames with QPainter: the target handed to HXPackedBitmap::Draw is a QPainter.
#pragma once

#include "HXPackedBitmap.h"

class HXQtFrameRenderer : public HXFrameRenderer {
public:
    bool DrawFrame(const HXPackedBitmap& frame, void* target, const HXRect& destination,
                   const HXRect* source, bool foreground) override;
};
