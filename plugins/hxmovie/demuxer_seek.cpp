#include "demuxer_seek.h"

namespace hxmovie {

bool SeeksAreUnreliable(const AVFormatContext& input) {
    return (input.iformat->flags & AVFMT_TS_DISCONT) != 0;
}

bool SeekDemuxer(AVFormatContext& input, int stream, int64_t dts, int64_t pts) {
    // Containers index key frames by presentation time (MP4) or by decoding time (AVI); the
    // presentation time is tried first, and a landing after the packet is caught by the
    // reader, which then starts one key frame further back.
    for (const int64_t stamp : {pts, dts}) {
        if (stamp != AV_NOPTS_VALUE &&
            av_seek_frame(&input, stream, stamp, AVSEEK_FLAG_BACKWARD) >= 0) {
            return true;
        }
    }
    const int64_t stamp = dts != AV_NOPTS_VALUE ? dts : pts;
    if (stamp != AV_NOPTS_VALUE) {
        // Some containers index only one stream (AVI: the video key frames); a seek on the
        // file's time line lands at or before the same moment.
        const int64_t global =
            av_rescale_q(stamp, input.streams[stream]->time_base, AV_TIME_BASE_Q);
        if (avformat_seek_file(&input, -1, INT64_MIN, global, global, 0) >= 0) {
            return true;
        }
    }
    return avformat_seek_file(&input, -1, INT64_MIN, INT64_MIN, INT64_MIN, 0) >= 0 ||
           av_seek_frame(&input, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
}

} // namespace hxmovie
