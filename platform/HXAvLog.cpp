#include "HXAvLog.h"

#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

void HXQuietFfmpegLog() {
    // Damaged files make decoders report every bad packet; those lines mean nothing to a
    // user, and the calls that fail already say so through their results.
    if (std::getenv("MIRASTEL_DEBUG") == nullptr) {
        av_log_set_level(AV_LOG_QUIET);
    }
}
