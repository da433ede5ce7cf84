// Owners for the FFmpeg objects the platform layer keeps.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// FFmpeg's free functions that take a pointer's address set it to null. Here that is the
// parameter, a local copy, which is enough because unique_ptr gives up its own pointer.
struct HXAvCodecContextFree {
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
// Also releases the frame's references to its picture buffers.
struct HXAvFrameFree {
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
// Also releases the packet's data and side data.
struct HXAvPacketFree {
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
// The parser, like the scaler below, is freed through the plain pointer, not its address.
struct HXAvParserFree {
    void operator()(AVCodecParserContext* parser) const noexcept { av_parser_close(parser); }
};
struct HXSwsFree {
    void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};
struct HXSwrFree {
    void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};

using HXAvCodecContextPtr = std::unique_ptr<AVCodecContext, HXAvCodecContextFree>;
using HXAvFramePtr = std::unique_ptr<AVFrame, HXAvFrameFree>;
using HXAvPacketPtr = std::unique_ptr<AVPacket, HXAvPacketFree>;
using HXAvParserPtr = std::unique_ptr<AVCodecParserContext, HXAvParserFree>;
using HXSwsPtr = std::unique_ptr<SwsContext, HXSwsFree>;
using HXSwrPtr = std::unique_ptr<SwrContext, HXSwrFree>;
