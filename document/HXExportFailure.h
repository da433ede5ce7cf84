// Why the last export or save stopped, so that the message can say what went wrong instead of
// guessing at a full disk.
#pragma once

#include <cstdint>

struct HXExportFailure {
    enum class Kind {
        None,       // nothing recorded (the export succeeded or was cancelled)
        NoFrames,   // the movie or the range has no frames
        Unreadable, // frame `frame` could not be read through the chain
        Refused,    // the filter or the chain would not take the movie's format
        Unwritten,  // the filter failed to write frame `frame` or to finish the file
    };

    Kind kind = Kind::None;
    int32_t frame = -1;
    // What the frames left to write take uncompressed: a disk with less room than this may
    // well be the reason a write failed.
    uint64_t bytesLeft = 0;
    // The system's error code where a file could not be made or written (errno), else 0.
    int error = 0;
};
