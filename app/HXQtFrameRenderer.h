// Draws packed frames with QPainter: the target handed to HXPackedBitmap::Draw is a QPainter.
#pragma once

#include <QImage>

#include "HXPackedBitmap.h"

class HXQtFrameRenderer : public HXFrameRenderer {
public:
    bool DrawFrame(const HXPackedBitmap& frame, void* target, const HXRect& destination,
                   const HXRect* source, bool foreground) override;
};

// A copy of the frame as a top-down image: 8-bit with its colour table, 16-bit as 5-5-5,
// 24-bit BGR and 32-bit BGRX. Null for other depths and compressed frames.
QImage FrameToImage(const HXPackedBitmap& frame);
