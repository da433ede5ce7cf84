// Same-size picture conversions between the host's BGR rows and a codec's pixel format, on
// the calling thread: swscale's slice threads were slower, waiting on the page faults of the
// host's fresh frames. The plain row pointers of both sides travel in frames that borrow them,
// for swscale's frame interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ffmpeg_owners.h"

namespace hxmovie {

// A converter for width x height pictures; null when swscale has none.
HXSwsPtr MakePictureScaler(int width, int height, AVPixelFormat from, AVPixelFormat to);

// One picture's planes: the first row of each and the step to the next (negative for rows
// stored bottom-up).
struct PicturePlanes {
    const uint8_t* data[4] = {};
    int linesize[4] = {};
};

// Converts a whole picture; false when swscale refuses.
bool ScalePicture(SwsContext& scaler, int width, int height, AVPixelFormat from,
                  const PicturePlanes& in, AVPixelFormat to, const PicturePlanes& out);

// The converters read up to a few dozen bytes past the end of a row of packed pixels (and so
// past the end of a picture's memory), never writing there.
constexpr std::size_t kConverterOverread = 64;

// True when the converters may read a picture whose memory ends at `end` where it lies:
// memory is mapped a page at a time, so their reads past it stay in the page it ends in.
bool ReadableAfter(const uint8_t* end);

} // namespace hxmovie
