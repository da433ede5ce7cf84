// The exact frame rate a movie is written at. The host hands over whole microseconds per
// frame, which cannot say 30000/1001; the rates of the movies opened in this process are
// remembered so that a movie saved at its source's duration keeps the source's own rate.
#pragma once

#include <cstdint>

#include "ffmpeg_owners.h"

namespace hxmovie {

// Microseconds per frame of a rate, rounded as the import states it (15 frames a second are
// the editor's 66666).
uint32_t FrameDurationOf(AVRational rate);

// Remembers the rate of an opened movie's picture.
void RememberSourceRate(AVRational rate);

// The rate to write for a duration: the last remembered source rate of that duration, else
// the usual rate it stands for, else exactly 1000000 / microseconds.
AVRational ExportFrameRate(uint32_t microseconds);

} // namespace hxmovie
