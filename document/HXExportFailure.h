// Why the last export or save stopped, so that the message can say what went wrong instead of
// guessing at a full disk.
#pragma once

#include <cstdint>

struct HXExportFailure {
    enum class Kind {
        None,        // nothing recorded (the export succeeded or was cancelled)
        NoFrames,    // the movie or the range has no frames
        Unreadable,  // frame `frame` could not be read through the chain
        Refused,     // the filter or the chain would not take the movie's format
        Unconverted, // the movie could not be converted to the depth or size the filter takes
        Unwritten,   // the filter failed to write frame `frame` or to finish the file
    };

    Kind kind = Kind::None;
    int32_t frame = -1;
    // Unconverted: the picture the filter takes.
    int32_t width = 0;
    int32_t height = 0;
    int bitCount = 0;
    // What the frames left to write take uncompressed: a disk with less room than this may
    // well be the reason a write failed.
    uint64_t bytesLeft = 0;
    // The system's error code where a file could not be made or written (errno), else 0.
    int error = 0;
};
