// Owners for FFmpeg's objects, so that every early return frees them, and the colour set-up of
// a YUV-to-RGB scaler. Header only: the platform layer and the movie plug-in both use it.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

struct HXAvInputFree {
    void operator()(AVFormatContext* context) const noexcept { avformat_close_input(&context); }
};
struct HXAvCodecContextFree {
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct HXAvFrameFree {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct HXAvPacketFree {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct HXAvParserFree {
    void operator()(AVCodecParserContext* parser) const noexcept { av_parser_close(parser); }
};
struct HXSwsFree {
    void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};
struct HXSwrFree {
    void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};

// A demuxer opened with avformat_open_input.
using HXAvInputPtr = std::unique_ptr<AVFormatContext, HXAvInputFree>;
using HXAvCodecContextPtr = std::unique_ptr<AVCodecContext, HXAvCodecContextFree>;
using HXAvFramePtr = std::unique_ptr<AVFrame, HXAvFrameFree>;
using HXAvPacketPtr = std::unique_ptr<AVPacket, HXAvPacketFree>;
using HXAvParserPtr = std::unique_ptr<AVCodecParserContext, HXAvParserFree>;
using HXSwsPtr = std::unique_ptr<SwsContext, HXSwsFree>;
using HXSwrPtr = std::unique_ptr<SwrContext, HXSwrFree>;

// Tells a scaler how its YUV source is coded: the coefficients (null keeps the scaler's own)
// and whether the source uses the full 0-255 range. The destination's table and range and the
// brightness, contrast and saturation stay as the scaler has them. A scaler that does not
// convert from YUV has no details to change and is left alone.
inline void HXSetScalerSourceColours(SwsContext* scaler, const int* coefficients, bool fullRange) {
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0;
    int destinationRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &destinationRange,
                                 &brightness, &contrast, &saturation) < 0) {
        return;
    }
    sws_setColorspaceDetails(scaler, coefficients != nullptr ? coefficients : inverse,
                             fullRange ? 1 : 0, table, destinationRange, brightness, contrast,
                             saturation);
}
