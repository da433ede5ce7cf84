// Bringing a still image to the colour depth of the movie it is built into.
#pragma once

#include <memory>

#include "HXPackedBitmap.h"

// A copy of `still`, of its own size, in the depth of `frame`: an 8-bit still is looked up in
// its own colour table, a true-colour still takes the nearest entries of the frame's table
// (which the copy then carries). Null when either is not an uncompressed 8- or 24-bit frame.
std::unique_ptr<HXPackedBitmap> HXConvertStillDepth(const HXPackedBitmap& still,
                                                    const HXPackedBitmap& frame);
