// Where the strip's pictures and sound come from: reads of the movie's chain made on the
// strip's own thread. The player implements it with reads between its own.
#pragma once

#include <cstdint>
#include <span>

#include "HXSoundLevel.h"
#include "HXStripPicture.h"

// How a read ended: Busy when it should be tried again later (the movie is playing).
enum class HXStripRead { Done, Failed, Busy };

class HXStripReader {
public:
    virtual ~HXStripReader() = default;
    // Opens the movie's streams for a batch of reads; false when there is no movie.
    virtual bool BeginReads() = 0;
    virtual void EndReads() = 0;
    // The frame's picture scaled to width x height.
    virtual HXStripRead ReadPicture(int32_t frame, int width, int height,
                                    HXStripPicture& picture) = 0;
    // The frame's sound measured in bins.size() equal parts.
    virtual HXStripRead ReadSound(int32_t frame, std::span<HXSoundLevel> bins) = 0;
    // The nearest frame at or before `frame` that decodes on its own.
    virtual int32_t KeyFrame(int32_t frame) = 0;
};
