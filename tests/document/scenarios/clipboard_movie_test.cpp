// Saving the clipboard's movie as uncompressed video and PCM sound: the pictures and the sound
// come through unchanged, the depth of palette movies is kept, damaged input fails cleanly.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "HXAvOwners.h"
#include "HXClipboardMovie.h"
#include "HXProgress.h"
#include "document_fixture.h"

namespace {

// The codec fields stay at NONE when the file has no such stream, and the test uses this to tell
// whether there is sound to compare.
struct Decoded {
    AVCodecID video = AV_CODEC_ID_NONE;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    AVCodecID sound = AV_CODEC_ID_NONE;
    std::vector<std::vector<uint8_t>> frames; // RGB24, top row first
    std::vector<int16_t> samples;             // interleaved 16-bit
};

// Every frame and sample of a movie file, decoded with FFmpeg.
bool DecodeAll(const std::string& path, Decoded& out) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    // From here on every return closes the input. FFmpeg frees the context itself when opening
    // fails, so the earlier return has nothing to release.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return false;
    }
    // The result is negative when the file has no stream of that type. The loop below then skips
    // it and its decoder stays null, which the later loops check.
    const int v = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    HXAvCodecContextPtr decoders[2];
    const int indices[2] = {v, a};
    for (int k = 0; k < 2; ++k) {
        if (indices[k] < 0) {
            continue;
        }
        const AVCodecParameters* par = input->streams[indices[k]]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        decoders[k].reset(avcodec_alloc_context3(codec));
        // The parameters have to be copied into the context before it is opened, as the decoder
        // reads the picture size and sample format from there.
        if (!decoders[k] || avcodec_parameters_to_context(decoders[k].get(), par) < 0 ||
            avcodec_open2(decoders[k].get(), codec, nullptr) < 0) {
            return false;
        }
        if (k == 0) {
            out.video = par->codec_id;
            out.format = static_cast<AVPixelFormat>(par->format);
        } else {
            out.sound = par->codec_id;
        }
    }
    HXAvPacketPtr packet(av_packet_alloc());
    HXAvFramePtr frame(av_frame_alloc());
    HXSwsPtr scaler;
    auto drain = [&](int k) {
        // Takes out all frames that are ready. The loop ends when the decoder wants more input or
        // is finished, and both are reported as negative values.
        while (avcodec_receive_frame(decoders[k].get(), frame.get()) >= 0) {
            if (k == 0) {
                // sws_getCachedContext either returns the old context or frees it and makes a new
                // one. The owner must therefore let go with release first, or the context would be
                // freed twice. Source and target sizes are equal, so only the pixel format
                // changes.
                scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                                  static_cast<AVPixelFormat>(frame->format),
                                                  frame->width, frame->height, AV_PIX_FMT_RGB24,
                                                  SWS_POINT, nullptr, nullptr, nullptr));
                std::vector<uint8_t> rgb(static_cast<std::size_t>(frame->width) * frame->height *
                                         3);
                uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
                // The stride is exactly three bytes per pixel, so rows lie without padding and two
                // pictures can be compared as plain vectors.
                int strides[4] = {frame->width * 3, 0, 0, 0};
                sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                          strides);
                out.frames.push_back(std::move(rgb));
            } else if (frame->format == AV_SAMPLE_FMT_S16) {
                // nb_samples counts per channel, so it is multiplied by the channel count to cover
                // the interleaved data.
                const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
                out.samples.insert(out.samples.end(), s,
                                   s + frame->nb_samples * frame->ch_layout.nb_channels);
            } else if (frame->format == AV_SAMPLE_FMT_U8) {
                for (int i = 0; i < frame->nb_samples * frame->ch_layout.nb_channels; ++i) {
                    // 8-bit sound is unsigned around 128 and is widened to the 16-bit range: 128
                    // becomes 0, 255 becomes 32512 and 0 becomes -32768. This makes it comparable
                    // with a 16-bit target.
                    out.samples.push_back(static_cast<int16_t>((frame->data[0][i] - 128) << 8));
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        for (int k = 0; k < 2; ++k) {
            // The packet goes only to the decoder of its own stream, and the frames are drained
            // right after sending so that the decoder can take the next packet.
            if (decoders[k] && packet->stream_index == indices[k] &&
                avcodec_send_packet(decoders[k].get(), packet.get()) >= 0) {
                drain(k);
            }
        }
        av_packet_unref(packet.get());
    }
    for (int k = 0; k < 2; ++k) {
        if (decoders[k]) {
            // A null packet tells the decoder that the input has ended. Frames it holds back, as
            // with B-frames, come out only after that; without this step the last pictures would
            // be missing.
            avcodec_send_packet(decoders[k].get(), nullptr);
            drain(k);
        }
    }
    return true;
}

class ClipboardMovieTest : public DocumentFixture,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ClipboardMovieTest, PicturesAndSoundComeThroughUncompressed) {
    const std::string source = Corpus(std::string("movies/") + GetParam());
    const std::filesystem::path target = folder / "MRPclip.avi";
    HXSilentProgress progress;
    ASSERT_TRUE(SaveClipboardMovie(source, target, progress));
    EXPECT_EQ(progress.GetPos(), 100);
    Decoded before;
    Decoded after;
    ASSERT_TRUE(DecodeAll(source, before));
    ASSERT_TRUE(DecodeAll(target.string(), after));
    EXPECT_EQ(after.video, AV_CODEC_ID_RAWVIDEO);
    // Palette movies keep 8 bits per pixel and all others must arrive as BGR24. The pictures are
    // compared after decoding both files to RGB24, so the different storage does not matter.
    EXPECT_EQ(after.format, before.format == AV_PIX_FMT_PAL8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24);
    ASSERT_EQ(after.frames.size(), before.frames.size());
    for (std::size_t i = 0; i < after.frames.size(); ++i) {
        ASSERT_TRUE(after.frames[i] == before.frames[i]) << "frame " << i;
    }
    // Sound is expected as 16-bit PCM whatever the source used. An 8-bit source still compares
    // equal because DecodeAll widens its samples the same way.
    if (before.sound != AV_CODEC_ID_NONE) {
        EXPECT_EQ(after.sound, AV_CODEC_ID_PCM_S16LE);
        EXPECT_TRUE(after.samples == before.samples);
    }
}

// Each name is appended to "movies/" and runs as a test of its own, so a failure names the movie
// concerned.
INSTANTIATE_TEST_SUITE_P(Corpus, ClipboardMovieTest,
                         ::testing::Values("ff_rawvideo-pal8_160x120_10fps.avi",
                                           "ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi",
                                           "ff_huffyuv_160x120_10fps.avi",
                                           "ff_mjpeg_640x480_15fps_pcm-u8-mono.avi",
                                           "ff_mpeg4_320x240_25fps_gop12-bframes_pcm-s16.avi"));

// A fixture without a parameter: TEST_F supplies no value for GetParam, so these cases stay out of
// the parameterised suite.
class ClipboardMovieFailureTest : public DocumentFixture {};

TEST_F(ClipboardMovieFailureTest, CancelAndBadInputFailWithoutCrashing) {
    const std::filesystem::path target = folder / "MRPclip.avi";
    HXSilentProgress cancelling(1);
    // The same movie is saved in full by the suite above, so a false result here comes from the
    // cancel and not from the input.
    EXPECT_FALSE(SaveClipboardMovie(Corpus("movies/ff_mjpeg_640x480_15fps_pcm-u8-mono.avi"), target,
                                    cancelling));
    HXSilentProgress progress;
    EXPECT_FALSE(
        SaveClipboardMovie(Corpus("images/im_bmp3-24_64x48_grad.bmp.missing"), target, progress));
    EXPECT_FALSE(SaveClipboardMovie(Corpus("palettes"), target, progress));
    // A truncated movie gives what can be read, or nothing; never a crash.
    HXSilentProgress truncated;
    (void)SaveClipboardMovie(Corpus("movies/broken_mjpeg_160x120_truncated.avi"), target,
                             truncated);
}

} // namespace
