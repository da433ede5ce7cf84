// Positions a demuxer at or before a packet the index knows, by whichever seek the
// container supports.
#pragma once

#include <cstdint>

#include "ffmpeg_owners.h"

namespace hxmovie {

// dts and pts of the packet to land at or before; either may be AV_NOPTS_VALUE.
bool SeekDemuxer(AVFormatContext& input, int stream, int64_t dts, int64_t pts);

// Program and transport streams resynchronise on whatever byte a seek reaches, so packets
// after a seek differ from those the index saw; such files are read forward from the start.
bool SeeksAreUnreliable(const AVFormatContext& input);

} // namespace hxmovie
