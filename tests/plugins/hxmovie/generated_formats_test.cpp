// Formats the corpus does not hold, written here with FFmpeg's own encoders: program
// streams with open groups of pictures, MP3, H.264 with B-frames and several key frames,
// Vorbis. Each is read through the plug-in in order and shuffled and compared with a plain
// decode by the FFmpeg libraries (the pictures converted to BGR24 as ffmpeg does).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>

#include "movie_plugin_host.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

using namespace hxmovie_test;

namespace {

// Encodes a short synthetic movie for each table entry, decodes it once directly with the FFmpeg
// libraries, and checks that the plug-in returns the same bytes. The path runs from the case table
// through the encoder helper to a temporary file, which the plain decoder and the plug-in host
// then read separately. Pictures are compared by MD5 and sound byte by byte, so both sides must
// use the same conversions. The in-order pass has to come first, because it collects the sound
// blocks the shuffled pass is checked against.
constexpr int kWidth = 160;
// Both dimensions must stay even: the 4:2:0 chroma planes are filled as exactly half the width and
// half the height.
constexpr int kHeight = 120;
// With the 1/20 time base used below, 40 pictures last 2 seconds; the sound length is derived from
// the same number.
constexpr int kFrames = 40;

// One row of the table. A null encoder name switches that whole stream off, and the test uses the
// same null to decide which checks apply.
struct GeneratedCase {
    const char* label;
    const char* file;
    const char* muxer;
    const char* videoEncoder; // null: sound only
    // Greatest distance between key frames. A value of 10 over 40 pictures gives at least four key
    // frames, so shuffled reads have to start from different ones.
    int gop;
    int bFrames;
    const char* soundEncoder; // null: no sound
    int sampleRate;
};

// GoogleTest finds this overload by argument lookup and prints the label in messages instead of
// the raw bytes of the struct.
void PrintTo(const GeneratedCase& test, std::ostream* out) {
    *out << test.label;
}

// The muxer is picked by name, so the file extension does not choose the container on writing. An
// FFmpeg build without one of these encoders skips that case rather than failing it.
const GeneratedCase kCases[] = {
    {"mpeg_program_stream", "generated.mpg", "mpeg", "mpeg2video", 12, 2, "mp2", 48000},
    {"h264_aac_mp4", "generated.mp4", "mp4", "libx264", 10, 3, "aac", 44100},
    {"mpeg4_mp3_avi", "generated.avi", "avi", "mpeg4", 8, 2, "libmp3lame", 22050},
    {"vp8_vorbis_webm", "generated.webm", "webm", "libvpx", 10, 0, "libvorbis", 48000},
    {"mp3_only", "generated.mp3", "mp3", nullptr, 0, 0, "libmp3lame", 44100},
};

// Owns the codec context only; the stream belongs to the output format context and goes away with
// it. Freeing a null context is harmless, so an unused encoder needs no special case.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&context); }
};

// Sends one frame and writes every packet the encoder has ready, which may be none while it holds
// pictures back for B-frames. A null frame starts the flush that releases the held ones; after
// that the encoder takes no more input.
bool Drain(AVFormatContext* output, Encoder& encoder, const AVFrame* frame, AVPacket* packet) {
    if (avcodec_send_frame(encoder.context, frame) < 0) {
        return false;
    }
    while (avcodec_receive_packet(encoder.context, packet) == 0) {
        // The muxer may replace the stream's time base when the header is written, so timestamps
        // are converted here. Picture 3 at 1/20 becomes 13500 in a stream that counts in 1/90000.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the loop can
        // reuse it without an unref.
        if (av_interleaved_write_frame(output, packet) < 0) {
            return false;
        }
    }
    return true;
}

// Two seconds of a moving pattern and a tone.
bool WriteGenerated(const GeneratedCase& test, const std::string& path) {
    // Every later step is guarded by ok, so a failure falls through to the common cleanup at the
    // end instead of returning early.
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, test.muxer, path.c_str()) < 0) {
        return false;
    }
    Encoder video;
    Encoder sound;
    bool ok = true;
    if (test.videoEncoder != nullptr) {
        const AVCodec* codec = avcodec_find_encoder_by_name(test.videoEncoder);
        ok = codec != nullptr;
        if (ok) {
            video.context = avcodec_alloc_context3(codec);
            video.context->width = kWidth;
            video.context->height = kHeight;
            video.context->pix_fmt = AV_PIX_FMT_YUV420P;
            video.context->time_base = AVRational{1, 20};
            video.context->framerate = AVRational{20, 1};
            video.context->gop_size = test.gop;
            video.context->max_b_frames = test.bFrames;
            video.context->bit_rate = 400000;
            video.context->thread_count = 1;
            // Containers such as MP4 keep codec headers in the file header rather than in the
            // packets. The flag only takes effect if it is set before the encoder is opened.
            if (output->oformat->flags & AVFMT_GLOBALHEADER) {
                video.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            }
            ok = avcodec_open2(video.context, codec, nullptr) >= 0;
            video.stream = avformat_new_stream(output, nullptr);
            avcodec_parameters_from_context(video.stream->codecpar, video.context);
            video.stream->time_base = video.context->time_base;
            video.stream->avg_frame_rate = video.context->framerate;
        }
    }
    SwrContext* resampler = nullptr;
    if (ok && test.soundEncoder != nullptr) {
        const AVCodec* codec = avcodec_find_encoder_by_name(test.soundEncoder);
        ok = codec != nullptr;
        if (ok) {
            sound.context = avcodec_alloc_context3(codec);
            // Takes the first sample format the encoder lists; the resampler set up below turns
            // the interleaved 16-bit tone into it, planar or not.
            sound.context->sample_fmt = codec->sample_fmts[0];
            av_channel_layout_default(&sound.context->ch_layout, 2);
            sound.context->sample_rate = test.sampleRate;
            sound.context->time_base = AVRational{1, test.sampleRate};
            sound.context->bit_rate = 128000;
            if (output->oformat->flags & AVFMT_GLOBALHEADER) {
                sound.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            }
            // AAC noise substitution draws on a random state that a seek cannot restore;
            // the plug-in's own AAC writer leaves it off too.
            AVDictionary* settings = nullptr;
            // An encoder without this option leaves the entry in the dictionary instead of
            // failing, so the same call serves every sound codec. The leftover entry is why the
            // dictionary is freed afterwards.
            av_dict_set(&settings, "aac_pns", "0", 0);
            ok = avcodec_open2(sound.context, codec, &settings) >= 0;
            av_dict_free(&settings);
            sound.stream = avformat_new_stream(output, nullptr);
            avcodec_parameters_from_context(sound.stream->codecpar, sound.context);
            sound.stream->time_base = sound.context->time_base;
            // Input and output share rate and layout, so only the sample format changes and the
            // number of samples stays the same.
            swr_alloc_set_opts2(&resampler, &sound.context->ch_layout, sound.context->sample_fmt,
                                test.sampleRate, &sound.context->ch_layout, AV_SAMPLE_FMT_S16,
                                test.sampleRate, 0, nullptr);
            ok = resampler != nullptr && swr_init(resampler) >= 0;
        }
    }
    ok = ok && avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (int f = 0; ok && video.context != nullptr && f < kFrames; ++f) {
        // The encoder may still hold a reference to the previous picture, so each one gets a fresh
        // buffer instead of being drawn over the old one.
        av_frame_unref(frame);
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kWidth;
        frame->height = kHeight;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int y = 0; ok && y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Each picture adds 7 to the luma, modulo 256: the top left pixel is 0 in picture
                // 0, 7 in picture 1 and 17 in picture 39 (273 & 255). No two of the 40 source
                // pictures are alike, which lets a wrongly chosen picture show up in the
                // comparison.
                frame->data[0][y * frame->linesize[0] + x] =
                    static_cast<uint8_t>((x * 2 + y + f * 7) & 0xFF);
            }
        }
        for (int y = 0; ok && y < kHeight / 2; ++y) {
            for (int x = 0; x < kWidth / 2; ++x) {
                // Chroma stays within a byte without wrapping: the first plane peaks at 64 + 79 +
                // 39 = 182 and the second bottoms out at 192 - 59 - 39 = 94.
                frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + x + f);
                frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(192 - y - f);
            }
        }
        frame->pts = f;
        ok = ok && Drain(output, video, frame, packet);
    }
    // All video is encoded and flushed before any sound. The interleaving writer queues these
    // packets and orders them against the sound by timestamp.
    if (ok && video.context != nullptr) {
        ok = Drain(output, video, nullptr, packet);
    }
    // As many samples as the pictures last: 44100 * 40 / 20 = 88200.
    const int total = test.sampleRate * kFrames / 20;
    // Encoders with a fixed frame size accept a shorter frame only at the end. With 1024 samples
    // per frame, 88200 samples make 86 full chunks and a last one of 136. A frame size of 0 means
    // any length is accepted, and 1024 is used.
    const int chunk = sound.context != nullptr && sound.context->frame_size > 0
                          ? sound.context->frame_size
                          : 1024;
    for (int start = 0; ok && sound.context != nullptr && start < total; start += chunk) {
        const int count = std::min(chunk, total - start);
        std::vector<int16_t> pcm(static_cast<size_t>(count) * 2);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(start + i) / test.sampleRate;
            // Left and right carry different pitches and peaks, so swapped or merged channels
            // would not compare equal.
            pcm[2 * static_cast<size_t>(i)] =
                static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * t));
            pcm[2 * static_cast<size_t>(i) + 1] =
                static_cast<int16_t>(7000 * std::sin(2 * M_PI * 660 * t));
        }
        av_frame_unref(frame);
        frame->format = sound.context->sample_fmt;
        frame->nb_samples = count;
        frame->sample_rate = test.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &sound.context->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(pcm.data())};
        ok = ok && swr_convert(resampler, frame->data, count, input, count) == count;
        // Sound time is counted in samples, matching the 1/sampleRate time base.
        frame->pts = start;
        ok = ok && Drain(output, sound, frame, packet);
    }
    if (ok && sound.context != nullptr) {
        ok = Drain(output, sound, nullptr, packet);
    }
    // Skipped after any failure, since a trailer may only follow a header that was written.
    ok = ok && av_write_trailer(output) >= 0;
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

struct PlainDecode {
    std::vector<std::string> frames; // md5 of top-down BGR24 pictures
    std::vector<uint8_t> sound;      // the whole first sound stream as s16
};

// What ffmpeg makes of the file: every picture converted to BGR24, the sound to s16.
PlainDecode DecodePlainly(const std::string& path) {
    // Returned empty if the file cannot be opened or probed; for a case with video the picture
    // count check in the test then fails.
    PlainDecode result;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        return result;
    }
    const int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int soundIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Indexed by stream number. Streams that were not selected keep a null entry, and their
    // packets are dropped in the read loop.
    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    for (int index : {videoIndex, soundIndex}) {
        if (index >= 0) {
            const AVCodec* codec = avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
            decoders[static_cast<size_t>(index)] = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoders[static_cast<size_t>(index)],
                                          input->streams[index]->codecpar);
            avcodec_open2(decoders[static_cast<size_t>(index)], codec, nullptr);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // Collects every frame the decoder has ready. Called after each packet and again after the
    // flush, it gathers pictures in display order even when B-frames are stored in another order.
    auto take = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                // Built from the first picture and reused, so all pictures must share size and
                // pixel format. The MD5 comparison is exact, so changing the scaling flag here can
                // change every hash.
                if (scaler == nullptr) {
                    scaler = sws_getContext(frame->width, frame->height,
                                            static_cast<AVPixelFormat>(frame->format), frame->width,
                                            frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                            nullptr, nullptr);
                }
                std::vector<uint8_t> bgr(static_cast<size_t>(frame->width) * frame->height * 3);
                uint8_t* target[4] = {bgr.data(), nullptr, nullptr, nullptr};
                const int stride[4] = {frame->width * 3, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
                result.frames.push_back(Md5Hex(bgr.data(), bgr.size()));
            } else {
                if (resampler == nullptr) {
                    swr_alloc_set_opts2(&resampler, &frame->ch_layout, AV_SAMPLE_FMT_S16,
                                        frame->sample_rate, &frame->ch_layout,
                                        static_cast<AVSampleFormat>(frame->format),
                                        frame->sample_rate, 0, nullptr);
                    swr_init(resampler);
                }
                std::vector<uint8_t> s16(static_cast<size_t>(frame->nb_samples) *
                                         frame->ch_layout.nb_channels * 2);
                uint8_t* out[1] = {s16.data()};
                const int done = swr_convert(resampler, out, frame->nb_samples,
                                             const_cast<const uint8_t**>(frame->extended_data),
                                             frame->nb_samples);
                // Trims the buffer to the samples really converted; a negative error code counts
                // as none.
                s16.resize(static_cast<size_t>(std::max(done, 0)) * frame->ch_layout.nb_channels *
                           2);
                result.sound.insert(result.sound.end(), s16.begin(), s16.end());
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        AVCodecContext* decoder = decoders[static_cast<size_t>(packet->stream_index)];
        if (decoder != nullptr) {
            avcodec_send_packet(decoder, packet);
            take(decoder);
        }
        av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders) {
        if (decoder != nullptr) {
            // The null packet makes the decoder give up the pictures it still holds for
            // reordering; without it the last ones would be missing from the reference.
            avcodec_send_packet(decoder, nullptr);
            take(decoder);
            avcodec_free_context(&decoder);
        }
    }
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return result;
}

class GeneratedFormat : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedFormat, ReadsLikeAPlainDecodeInOrderAndShuffled) {
    const GeneratedCase& test = GetParam();
    const std::string path = TempPath(test.file);
    // Skipping ends the test at once, so a partly written file is removed first.
    if (!WriteGenerated(test, path)) {
        std::remove(path.c_str());
        GTEST_SKIP() << "this FFmpeg cannot write " << test.label;
    }
    const PlainDecode plain = DecodePlainly(path);
    MoviePlugin plugin;
    HostMovie movie(plugin, path);
    ASSERT_TRUE(movie.IsOpen());
    if (test.videoEncoder != nullptr) {
        // Must be fatal: the loops below index the reference pictures with the plug-in's frame
        // numbers.
        ASSERT_EQ(movie.movie.frames, static_cast<int32_t>(plain.frames.size()));
        // 20 pictures per second, in microseconds. Without video the expected step is 66666, a
        // fifteenth of a second rounded down.
        EXPECT_EQ(movie.movie.frameDuration, 50000u);
    } else {
        EXPECT_EQ(movie.movie.frameDuration, 66666u);
    }
    std::vector<std::vector<uint8_t>> sounds;
    std::vector<uint8_t> all;
    for (int32_t f = 0; f < movie.movie.frames; ++f) {
        ASSERT_TRUE(movie.Read(f)) << f;
        if (movie.VideoStream() >= 0) {
            const auto pixels = movie.TopDownBgr();
            EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), plain.frames[static_cast<size_t>(f)])
                << "frame " << f;
        }
        if (movie.SoundStream() >= 0) {
            sounds.push_back(movie.SoundAsS16());
            all.insert(all.end(), sounds.back().begin(), sounds.back().end());
        }
    }
    if (test.soundEncoder != nullptr) {
        ASSERT_GE(movie.SoundStream(), 0);
        // With video the plug-in may stop short of the end of the sound, so only a prefix has to
        // match. The length check has to come before the comparison, which reads as many reference
        // bytes as were collected.
        ASSERT_LE(all.size(), plain.sound.size());
        EXPECT_TRUE(std::equal(all.begin(), all.end(), plain.sound.begin()));
        if (test.videoEncoder == nullptr) {
            EXPECT_EQ(all.size(), plain.sound.size()); // sound only: every sample
        }
    }
    std::vector<int32_t> order(static_cast<size_t>(movie.movie.frames));
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    // The fixed seed repeats the same order on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(17);
    std::shuffle(order.begin(), order.end(), random);
    for (int32_t f : order) {
        ASSERT_TRUE(movie.Read(f)) << f;
        if (movie.VideoStream() >= 0) {
            const auto pixels = movie.TopDownBgr();
            EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), plain.frames[static_cast<size_t>(f)])
                << "shuffled frame " << f;
        }
        if (movie.SoundStream() >= 0) {
            // Sound must not depend on the read order: each block has to equal the one the
            // in-order pass stored for that frame.
            EXPECT_EQ(movie.SoundAsS16(), sounds[static_cast<size_t>(f)]) << "shuffled frame " << f;
        }
    }
    std::remove(path.c_str());
}

// The label becomes part of the test name, so labels must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, GeneratedFormat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
