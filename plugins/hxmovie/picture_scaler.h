// Same-size picture conversions (between the host's BGR rows and a codec's pixel format) on
// swscale's own slice threads, as many as the codecs get. swscale threads only its frame
// interface, so the plain row pointers of both sides travel in frames that borrow them.
#pragma once

#include <cstdint>

#include "ffmpeg_owners.h"

namespace hxmovie {

// A converter for width x height pictures; null when swscale has none. Converters into
// subsampled formats round differently when cut into slices, so `sliced` is only for those
// whose result does not depend on the cut.
HXSwsPtr MakePictureScaler(int width, int height, AVPixelFormat from, AVPixelFormat to,
                           bool sliced);

// One picture's planes: the first row of each and the step to the next (negative for rows
// stored bottom-up).
struct PicturePlanes {
    const uint8_t* data[4] = {};
    int linesize[4] = {};
};

// Converts a whole picture; false when swscale refuses.
bool ScalePicture(SwsContext& scaler, int width, int height, AVPixelFormat from,
                  const PicturePlanes& in, AVPixelFormat to, const PicturePlanes& out);

} // namespace hxmovie
