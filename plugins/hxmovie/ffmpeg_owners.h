// Owners for the FFmpeg objects the plug-in holds, so every early return frees them.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace hxmovie {

struct InputContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScaleContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleContextDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextDeleter>;
using ResampleContextPtr = std::unique_ptr<SwrContext, ResampleContextDeleter>;

// Opens a file for demuxing and reads its stream parameters; null when it is no movie.
InputContextPtr OpenInput(const char* path);

// A decoder for one stream of an opened input, with the thread count the plug-in uses.
CodecContextPtr OpenDecoder(const AVStream& stream);

// av_read_frame, retried while the demuxer asks to be called again (a bounded number of
// times, so a hostile file cannot spin the reader forever).
int ReadPacket(AVFormatContext& input, AVPacket& packet);

// Threads for one decoder: HXMOVIE_THREADS when set (1 to 16), otherwise chosen by FFmpeg.
int DecoderThreadCount();

} // namespace hxmovie
