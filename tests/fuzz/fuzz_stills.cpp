// The still-image plug-in's reader on arbitrary bytes: PNG, JPEG, TIFF or WebP by signature.
#include <cstdint>
#include <span>

#include "still_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // FFmpeg's decoders would report every damaged input at length.
    av_log_set_level(AV_LOG_QUIET);
    const hxstills::StillDecoding decoding = hxstills::DecodeStill(std::span(data, size));
    if (decoding.picture) {
        // Touch every pixel byte so rows shorter than the picture claims are caught.
        volatile uint8_t sum = 0;
        for (const uint8_t byte : decoding.picture->pixels) {
            sum = static_cast<uint8_t>(sum + byte);
        }
    }
    return 0;
}
