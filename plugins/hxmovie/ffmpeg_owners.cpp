#include "ffmpeg_owners.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "mrpinputfile.h"

namespace hxmovie {

namespace {
// Corrupt files can claim any size; these bounds keep one probe or frame from taking
// the machine's memory.
constexpr int kMaxDimension = 16384;
constexpr int64_t kMaxPixels = 8192LL * 8192LL;

std::atomic<int> g_decoderThreadLimit{0};

// What FFmpeg would take by itself for frame threads: one per core and one more, at most 16.
int AutomaticThreadCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores + 1, 1, 16);
}
} // namespace

HXAvInputPtr OpenInput(const char* path) {
    // FFmpeg opens the name itself and would wait for ever on a pipe or a device: only a
    // regular file is handed to it.
    if (path == nullptr || !MRPIsInputFile(path)) {
        return nullptr;
    }
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path, nullptr, nullptr) < 0) {
        return nullptr;
    }
    HXAvInputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return nullptr;
    }
    return input;
}

int ReadPacket(AVFormatContext& input, AVPacket& packet) {
    constexpr int kMaxRetries = 1000;
    // Starting from EAGAIN lets the first pass run. After 1000 refusals the caller gets EAGAIN
    // itself, negative like the end of the file.
    int result = AVERROR(EAGAIN);
    for (int attempt = 0; attempt < kMaxRetries && result == AVERROR(EAGAIN); ++attempt) {
        result = av_read_frame(&input, &packet);
    }
    return result;
}

int DecoderThreadCount() {
    const char* text = std::getenv("HXMOVIE_THREADS");
    if (text == nullptr) {
        return 0;
    }
    const int count = std::atoi(text);
    // Text that is no number reads as 0, and a count such as 32 also gives 0, FFmpeg's own choice,
    // rather than the nearest limit.
    return count >= 1 && count <= 16 ? count : 0;
}

void SetDecoderThreadLimit(int limit) {
    g_decoderThreadLimit = std::max(limit, 0);
}

HXAvCodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodecParameters* parameters = stream.codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
        (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxDimension ||
         parameters->height > kMaxDimension ||
         int64_t{parameters->width} * parameters->height > kMaxPixels)) {
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    HXAvCodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0) {
        return nullptr;
    }
    context->pkt_timebase = stream.time_base;
    int threads = DecoderThreadCount();
    const int limit = g_decoderThreadLimit;
    if (threads == 0 && limit > 0 && parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        threads = std::min(limit, AutomaticThreadCount());
    }
    // Sound decodes on one thread: frame threads (FLAC has them) would hand each packet's
    // samples out several packets later, and the index counts what every packet decodes to.
    context->thread_count = parameters->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : threads;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return context;
}

} // namespace hxmovie
