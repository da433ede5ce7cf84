// A packed frame as a Qt image, the form in which windows draw frames.
#pragma once

#include <QImage>

#include "HXPackedBitmap.h"

// A copy of the frame as a top-down image: 8-bit with its colour table, 16-bit as 5-5-5,
// 24-bit BGR and 32-bit BGRX. Null for other depths and compressed frames.
QImage FrameToImage(const HXPackedBitmap& frame);
