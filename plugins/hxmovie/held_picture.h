// A decoded picture kept in the decoder's own format (for the common movies YUV 4:2:0, half
// the bytes of the host's 24-bit frame), converted only when it is handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ffmpeg_owners.h"

namespace hxmovie {

struct HXHeldPicture {
    HXAvFramePtr frame;            // a reference to the decoder's buffers
    std::vector<uint32_t> colours; // 8-bit pictures: the colour table they are shown with

    // The memory the picture keeps alive.
    size_t Bytes() const {
        size_t bytes = colours.capacity() * sizeof(uint32_t);
        if (frame) {
            for (const AVBufferRef* buffer : frame->buf) {
                bytes += buffer != nullptr ? buffer->size : 0;
            }
        }
        return bytes;
    }
};

} // namespace hxmovie
