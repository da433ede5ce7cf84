// Where the sound of a movie starts on the pictures' time line: a sound track may begin later
// than the first picture (a delay set when the file was muxed, as mkvmerge's --sync writes it).
#pragma once

#include <cstdint>

#include "movie_index.h"

namespace hxmovie {

// Sample frames the decoder drops from the front of a packet (priming), 0 when none.
int64_t StartSkipOf(const AVPacket& packet);

// Sample frames of silence before the first decoded sample, counted from the first picture:
// the time of the first sound packet that decodes to samples plus the priming dropped from
// it, less the time of source frame 0 (where ffmpeg places the first sound frame). Sound
// that starts with or before the pictures is kept from its first sample (0), as are files
// without stamps.
int64_t SoundDelayAfterPictures(const AVFormatContext& input, const MovieIndex& index);

} // namespace hxmovie
