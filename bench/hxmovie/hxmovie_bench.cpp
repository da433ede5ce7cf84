// Reading and writing through the plug-in, each beside the same work done straight with
// libavformat/libavcodec/libswscale on one thread (what `ffmpeg -threads 1` does).
// Inputs come from HXMOVIE_BENCH_DIR, made by bench/hxmovie_vs_ffmpeg.sh.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mrpplugin.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// An unset variable gives an empty path, which PluginMovie and DirectDecoder treat as no input, so
// the benchmarks skip with a message.
std::string InputPath(const char* name) {
    const char* dir = std::getenv("HXMOVIE_BENCH_DIR");
    return dir != nullptr ? std::string(dir) + "/" + name : std::string();
}

// Holds the entry points of the plug-in, looked up by name. When the library does not load, the
// constructor returns early and the pointers remain null, so library or a movie's valid has to be
// tested before calling through them. Nothing closes the library; it stays loaded until the
// process ends.
struct Plugin {
    Plugin() {
        const std::string path = std::string(MIRASTEL_BINARY_DIR) + "/bin/filters/hxmovie.so";
        library = dlopen(path.c_str(), RTLD_NOW);
        if (library == nullptr) {
            return;
        }
        open = reinterpret_cast<MRPOpenImportFn>(dlsym(library, "OpenImport"));
        info = reinterpret_cast<MRPGetMovieInformationFn>(dlsym(library, "GetMovieInformation"));
        streamInfo =
            reinterpret_cast<MRPGetStreamInformationFn>(dlsym(library, "GetStreamInformation"));
        read = reinterpret_cast<MRPReadDataFn>(dlsym(library, "ReadData"));
        close = reinterpret_cast<MRPCloseImportFn>(dlsym(library, "CloseImport"));
        openExport = reinterpret_cast<MRPOpenExportFn>(dlsym(library, "OpenExport"));
        write = reinterpret_cast<MRPWriteDataFn>(dlsym(library, "WriteData"));
        closeExport = reinterpret_cast<MRPCloseExportFn>(dlsym(library, "CloseExport"));
    }
    void* library = nullptr;
    MRPOpenImportFn open = nullptr;
    MRPGetMovieInformationFn info = nullptr;
    MRPGetStreamInformationFn streamInfo = nullptr;
    MRPReadDataFn read = nullptr;
    MRPCloseImportFn close = nullptr;
    MRPOpenExportFn openExport = nullptr;
    MRPWriteDataFn write = nullptr;
    MRPCloseExportFn closeExport = nullptr;
};

Plugin& ThePlugin() {
    static Plugin plugin;
    return plugin;
}

// An opened movie with a host frame buffer for its video stream (stream 0).
struct PluginMovie {
    // valid becomes true at the very end, when a block for the pictures exists; each earlier
    // return leaves it false. A handle obtained before a failed step is still closed by the
    // destructor. The object must not be copied: record points into its block and records into the
    // object itself, and a copy would close the same handle twice.
    explicit PluginMovie(const std::string& path) {
        Plugin& p = ThePlugin();
        if (p.library == nullptr || path.empty()) {
            return;
        }
        handle = p.open(path.c_str(), nullptr, 0);
        if (handle == MRP_INVALID_HANDLE) {
            return;
        }
        movie.size = sizeof(movie);
        description.assign(1080, 0);
        auto* stream = reinterpret_cast<MRPSTREAMINFO*>(description.data());
        stream->size = 1072;
        // The order counts: kind is meaningful once streamInfo has succeeded, and the cast to the
        // video description below needs the kind to be video.
        if (!MRP_BOOL16_OK(p.info(handle, &movie, 0)) ||
            !MRP_BOOL16_OK(p.streamInfo(handle, stream, 0, 0)) ||
            stream->kind != MRP_STREAM_VIDEO) {
            return;
        }
        const auto& video = *reinterpret_cast<MRPVIDEOSTREAMINFO*>(stream);
        const size_t table = video.header.biBitCount == 8 ? 1024 : 0;
        // One block holds the 40-byte header, the table and the pixels. An 8-bit picture has 256
        // entries of 4 bytes, 1024 in all; a 24-bit picture has none, so its pixels start at
        // offset 40.
        block.assign(40 + table + video.header.biSizeImage, 0);
        std::memcpy(block.data(), &video.header, 40);
        record =
            MRPSTREAMDATA{MRP_STREAM_VIDEO, 40 + table, video.header.biSizeImage, block.data(), 0};
        records[0] = &record;
        valid = true;
    }
    ~PluginMovie() {
        if (handle != MRP_INVALID_HANDLE) {
            ThePlugin().close(handle, 0);
        }
    }
    // The picture lands in block and replaces the one before, so a caller that keeps frames has to
    // copy block, as BM_PluginRenderAvi does.
    bool Read(int32_t frame) { return MRP_BOOL16_OK(ThePlugin().read(handle, records, frame, 0)); }
    const MRPSTREAMINFO* Description() const {
        return reinterpret_cast<const MRPSTREAMINFO*>(description.data());
    }

    MRPHANDLE handle = MRP_INVALID_HANDLE;
    MRPMOVIEINFO movie{};
    std::vector<uint8_t> description;
    std::vector<uint8_t> block;
    MRPSTREAMDATA record{};
    MRPSTREAMDATA* records[2] = {nullptr, nullptr};
    bool valid = false;
};

// The same decode straight on the libraries: demux, decode on one thread, convert to BGR24.
struct DirectDecoder {
    // An early return leaves valid false and the pointers not yet set null. The destructor can run
    // in that state, since the free functions of the libraries accept a null object.
    explicit DirectDecoder(const std::string& path) {
        if (path.empty() || avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(input, nullptr) < 0) {
            return;
        }
        stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0) {
            return;
        }
        const AVCodecParameters* parameters = input->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, parameters);
        // Takes effect when the codec is opened, so it has to be set before avcodec_open2.
        decoder->thread_count = 1;
        valid = avcodec_open2(decoder, codec, nullptr) >= 0;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        bgr.resize(static_cast<size_t>(parameters->width) * parameters->height * 3);
    }
    ~DirectDecoder() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
    void Convert() {
        // The context is reused while size and format stay the same, so the set-up cost falls on
        // the first picture. When they change, the old context is freed, and the returned pointer
        // has to replace it.
        scaler = sws_getCachedContext(
            scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        uint8_t* target[4] = {bgr.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {frame->width * 3, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
    }
    // Decodes the next frame; when `convert` is false the picture is only decoded.
    bool Next(bool convert = true) {
        // Asks for a finished picture first and feeds a packet only when there is none, since one
        // packet can yield no picture yet or release several. By then the decoder has room for the
        // packet.
        for (;;) {
            if (avcodec_receive_frame(decoder, frame) == 0) {
                if (convert) {
                    Convert();
                }
                return true;
            }
            if (ended) {
                return false;
            }
            if (av_read_frame(input, packet) < 0) {
                ended = true;
                // The null packet starts draining: pictures held back for reordering still come
                // out, and when there are no more, ended makes the loop return false. A read error
                // is treated like the end of the file.
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                lastPacketPts = packet->pts != AV_NOPTS_VALUE ? packet->pts : lastPacketPts;
                packetDuration = packet->duration > 0 ? packet->duration : packetDuration;
                avcodec_send_packet(decoder, packet);
            }
            // Runs for packets of other streams as well; the packet is reused, and its buffer has
            // to be released before the next read.
            av_packet_unref(packet);
        }
    }
    // ffmpeg's accurate seek: to the key frame at or before the time, then decode forward,
    // dropping pictures before it. With `skipNonReference` the pictures nothing refers to are
    // not decoded on the way, as the plug-in does.
    bool SeekTo(int64_t pts, bool skipNonReference = false) {
        // Drops pictures left from the old position and ends a drain; after the end of the file
        // the decoder would otherwise take no more packets. ended is reset for the same reason.
        avcodec_flush_buffers(decoder);
        ended = false;
        if (av_seek_frame(input, stream, pts, AVSEEK_FLAG_BACKWARD) < 0) {
            return false;
        }
        // The decoder sees a packet before it shows its picture: stop skipping a little early,
        // so that the target itself is never dropped.
        const int64_t frameStep = std::max<int64_t>(1, packetDuration);
        // With a frame step of 512 and a target at 51200, skipping stops at 47104, eight frames
        // ahead of the target.
        const int64_t stopSkipping = pts - 8 * frameStep;
        while (true) {
            // Set again before each picture, as Next moves lastPacketPts on. Pictures nothing
            // refers to can be left out without harming the ones decoded after them.
            decoder->skip_frame = skipNonReference && lastPacketPts < stopSkipping
                                      ? AVDISCARD_NONREF
                                      : AVDISCARD_DEFAULT;
            if (!Next(false)) {
                break;
            }
            // The first picture at or after the target is taken, so a time between two frames
            // gives the later one. Earlier pictures are decoded but not converted, which keeps
            // colour conversion to one picture per seek.
            if (frame->best_effort_timestamp >= pts) {
                decoder->skip_frame = AVDISCARD_DEFAULT;
                Convert();
                return true;
            }
        }
        decoder->skip_frame = AVDISCARD_DEFAULT;
        return false;
    }

    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> bgr;
    int stream = -1;
    int64_t lastPacketPts = INT64_MIN;
    int64_t packetDuration = 1;
    bool ended = false;
    bool valid = false;
};

const char* const kSequentialInputs[] = {"mjpeg_1080p.avi", "h264_1080p.mp4", "huffyuv_1080p.avi"};

// Opening and closing the movie happen inside the timed loop, so the rate includes them. Frames
// are requested by number from 0 upwards, and fps divides their total over the iterations by the
// time.
void BM_PluginSequential(benchmark::State& state) {
    const std::string path = InputPath(kSequentialInputs[state.range(0)]);
    int64_t frames = 0;
    for (auto _ : state) {
        PluginMovie movie(path);
        if (!movie.valid) {
            state.SkipWithError("no input: run bench/hxmovie_vs_ffmpeg.sh");
            return;
        }
        for (int32_t f = 0; f < movie.movie.frames; ++f) {
            if (!movie.Read(f)) {
                state.SkipWithError("read failed");
                return;
            }
        }
        frames += movie.movie.frames;
    }
    state.SetLabel(kSequentialInputs[state.range(0)]);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PluginSequential)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_DirectSequential(benchmark::State& state) {
    const std::string path = InputPath(kSequentialInputs[state.range(0)]);
    int64_t frames = 0;
    for (auto _ : state) {
        DirectDecoder decoder(path);
        if (!decoder.valid) {
            state.SkipWithError("no input: run bench/hxmovie_vs_ffmpeg.sh");
            return;
        }
        while (decoder.Next()) {
            ++frames;
        }
    }
    state.SetLabel(kSequentialInputs[state.range(0)]);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectSequential)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The seed is fixed, so the same count gives the same 100 frames in each pair; a frame may occur
// twice. count has to be positive, as it is the divisor.
std::vector<int32_t> RandomFrames(int32_t count) {
    std::mt19937 random(2024);
    std::vector<int32_t> frames(100);
    for (int32_t& f : frames) {
        f = static_cast<int32_t>(random() % static_cast<uint32_t>(count));
    }
    return frames;
}

// Takes a copy because it sorts. An even number of values gives the mean of the middle two: 3, 1,
// 2, 10 gives 2.5. No values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The plug-in's frame-exact read of random frames against ffmpeg's accurate seek to the same
// frames, each side timed from opening the file (the plug-in builds its index there) and each
// skipping the pictures nothing refers to on the way to a target. One iteration is one pair,
// the plug-in first, on 20 of the 100 targets, so that five pairs visit each target once; the
// counters are the medians.
void BM_Random100AgainstAccurateSeek(benchmark::State& state) {
    const std::string path = InputPath("h264_gop250_1080p.mp4");
    std::vector<double> plugin;
    std::vector<double> direct;
    std::vector<double> ratios;
    constexpr std::size_t kPerPair = 20;
    std::size_t pair = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PluginMovie movie(path);
        bool read = movie.valid;
        std::vector<int32_t> targets;
        if (read) {
            const std::vector<int32_t> all = RandomFrames(movie.movie.frames);
            // The slices run 0 to 19, 20 to 39 and so on, and start again after the fifth.
            // kPerPair has to divide 100: with 30, the fourth slice would start at 90 and reach
            // past the end.
            const std::size_t from = (pair++ * kPerPair) % all.size();
            targets.assign(all.begin() + static_cast<std::ptrdiff_t>(from),
                           all.begin() + static_cast<std::ptrdiff_t>(from + kPerPair));
            for (int32_t f : targets) {
                read = read && movie.Read(f);
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        // The plug-in's movie is still open here and closes at the end of the iteration, after t2,
        // so closing counts for neither side.
        DirectDecoder decoder(path);
        bool sought = decoder.valid;
        if (sought) {
            const AVStream& stream = *decoder.input->streams[decoder.stream];
            const int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
            // Length of one frame in the stream's time base: at 25 frames a second and a base of
            // 1/12800 it is 512, so frame 100 lies at start + 51200. Frame numbers and times agree
            // this way only at a constant frame rate.
            const int64_t step = av_rescale_q(1, av_inv_q(stream.avg_frame_rate), stream.time_base);
            for (int32_t f : targets) {
                sought = sought && decoder.SeekTo(start + step * f, true);
            }
        }
        const auto t2 = std::chrono::steady_clock::now();
        if (!read || !sought) {
            state.SkipWithError(
                "no input, or a read or seek failed: run bench/hxmovie_vs_ffmpeg.sh");
            return;
        }
        plugin.push_back(std::chrono::duration<double>(t1 - t0).count());
        direct.push_back(std::chrono::duration<double>(t2 - t1).count());
        ratios.push_back(direct.back() / plugin.back());
    }
    state.counters["plugin_s"] = Median(plugin);
    state.counters["accurate_seek_s"] = Median(direct);
    state.counters["ratio"] = Median(ratios); // > 1: the plug-in is faster
}
BENCHMARK(BM_Random100AgainstAccurateSeek)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Render: frames read from the lossless input written through the AVI filter with the given
// codec (0 uncompressed, 1 lossless), then the rendered file read back as playback does.
void BM_PluginRenderAvi(benchmark::State& state) {
    const std::string source = InputPath("huffyuv_1080p.avi");
    const std::string target =
        InputPath(state.range(0) == 0 ? "render_raw.avi" : "render_lossless.avi");
    PluginMovie movie(source);
    if (!movie.valid) {
        state.SkipWithError("no input: run bench/hxmovie_vs_ffmpeg.sh");
        return;
    }
    // Pictures are read and kept before the loop, so decoding the source is not timed. The limit
    // of 50 bounds the memory: at 1080p and 24 bits that is about 311 MB.
    const int32_t frames = std::min(movie.movie.frames, 50);
    std::vector<std::vector<uint8_t>> pictures;
    for (int32_t f = 0; f < frames; ++f) {
        movie.Read(f);
        pictures.push_back(movie.block);
    }
    struct Options {
        uint32_t size, codec, quality;
    } options{sizeof(Options), static_cast<uint32_t>(state.range(0)), 75};
    Plugin& p = ThePlugin();
    for (auto _ : state) {
        MRPMOVIEINFO info = movie.movie;
        info.frames = frames;
        info.streams = 1;
        MRPSTREAMINFO* descriptions[2] = {const_cast<MRPSTREAMINFO*>(movie.Description()), nullptr};
        const MRPHANDLE handle = p.openExport(target.c_str(), &info, descriptions,
                                              reinterpret_cast<MRPFILTEROPTIONS*>(&options), 0);
        for (int32_t f = 0; f < frames; ++f) {
            // Copies the sizes from the movie's own record and redirects just the header pointer
            // to the kept picture, which has the same layout as block.
            MRPSTREAMDATA record = movie.record;
            record.header = pictures[static_cast<size_t>(f)].data();
            MRPSTREAMDATA* records[2] = {&record, nullptr};
            if (!MRP_BOOL16_OK(p.write(handle, records, f, 0))) {
                state.SkipWithError("write failed");
                return;
            }
        }
        p.closeExport(handle, 0);
    }
    state.SetLabel(state.range(0) == 0 ? "uncompressed" : "lossless");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PluginRenderAvi)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Reads the files BM_PluginRenderAvi leaves behind. Benchmarks run in the order of registration,
// so that one has to stay registered before this.
void BM_PluginPlayRendered(benchmark::State& state) {
    const std::string path =
        InputPath(state.range(0) == 0 ? "render_raw.avi" : "render_lossless.avi");
    int64_t frames = 0;
    for (auto _ : state) {
        PluginMovie movie(path);
        if (!movie.valid) {
            state.SkipWithError("run BM_PluginRenderAvi first");
            return;
        }
        for (int32_t f = 0; f < movie.movie.frames; ++f) {
            movie.Read(f);
        }
        frames += movie.movie.frames;
    }
    state.SetLabel(state.range(0) == 0 ? "uncompressed" : "lossless");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PluginPlayRendered)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The peak of the process so far, which never falls; Linux reports it in KiB. A difference between
// two calls is growth of the peak, not the memory in use at that moment.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// `bench_hxmovie --rss FILE`: peak resident memory after opening and after reading every
// frame, for the memory figures; otherwise the benchmarks.
int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
        const long before = PeakRssKiB();
        // The first movie also loads the plug-in, so the step from before to opened includes the
        // library as well as opening the file.
        PluginMovie movie(argv[2]);
        if (!movie.valid) {
            std::fprintf(stderr, "cannot open %s\n", argv[2]);
            return 1;
        }
        const long opened = PeakRssKiB();
        for (int32_t f = 0; f < movie.movie.frames; ++f) {
            movie.Read(f);
        }
        std::printf("frames %d rss_before_kib %ld rss_opened_kib %ld rss_read_kib %ld\n",
                    movie.movie.frames, before, opened, PeakRssKiB());
        return 0;
    }
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
