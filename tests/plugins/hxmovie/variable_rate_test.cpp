// A stream whose pictures do not fall on every slot of its rate is read on the constant
// grid: each movie frame shows the last picture presented at or before the slot's time.
#include <gtest/gtest.h>

#include <cstdio>

#include "movie_plugin_host.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace hxmovie_test;

namespace {

// Copies a movie's video packets into a new Matroska file, leaving out the given ones, so
// the pictures after the gap keep their original times.
bool RemuxWithout(const std::string& from, const std::string& to, std::vector<int> dropped) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, from.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        return false;
    }
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "matroska", to.c_str());
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = avformat_new_stream(output, nullptr);
    avcodec_parameters_copy(stream->codecpar, input->streams[video]->codecpar);
    stream->time_base = input->streams[video]->time_base;
    stream->avg_frame_rate = input->streams[video]->avg_frame_rate;
    bool ok = avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    int index = 0;
    while (ok && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video) {
            const bool drop = std::find(dropped.begin(), dropped.end(), index++) != dropped.end();
            if (!drop) {
                packet->stream_index = 0;
                av_packet_rescale_ts(packet, input->streams[video]->time_base, stream->time_base);
                ok = av_interleaved_write_frame(output, packet) >= 0;
            }
        }
        av_packet_unref(packet);
    }
    ok = ok && av_write_trailer(output) >= 0;
    av_packet_free(&packet);
    avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
    return ok;
}

TEST(VariableRate, GapsShowThePictureBeforeThem) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    HostMovie source(plugin, CorpusMovie("ff_huffyuv_160x120_10fps.avi"));
    ASSERT_TRUE(source.IsOpen());
    // A lossless Matroska copy through the plug-in's own export, then two pictures removed.
    const std::string full = TempPath("vfr_full.mkv");
    const std::string gaps = TempPath("vfr_gaps.mkv");
    {
        MRPSTREAMINFO* descriptions[2] = {source.streams[0].Get(), nullptr};
        MRPMOVIEINFO movie = source.movie;
        const MRPHANDLE handle = plugin.OpenExport(full.c_str(), &movie, descriptions, nullptr, 2);
        ASSERT_NE(handle, MRP_INVALID_HANDLE);
        for (int32_t f = 0; f < source.movie.frames; ++f) {
            ASSERT_TRUE(source.Read(f));
            MRPSTREAMDATA* records[2] = {&source.buffers[0].record, nullptr};
            ASSERT_TRUE(MRP_BOOL16_OK(plugin.WriteData(handle, records, f, 2)));
        }
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.CloseExport(handle, 2)));
    }
    ASSERT_TRUE(RemuxWithout(full, gaps, {5, 6, 12}));

    HostMovie movie(plugin, gaps);
    ASSERT_TRUE(movie.IsOpen());
    EXPECT_EQ(movie.movie.frameDuration, 100000u);
    ASSERT_EQ(movie.movie.frames, source.movie.frames);
    for (int32_t f = movie.movie.frames - 1; f >= 0; --f) {
        const int32_t shown = (f == 5 || f == 6) ? 4 : (f == 12 ? 11 : f);
        ASSERT_TRUE(movie.Read(f));
        ASSERT_TRUE(source.Read(shown));
        EXPECT_EQ(movie.TopDownBgr(), source.TopDownBgr()) << "frame " << f;
    }
    std::remove(full.c_str());
    std::remove(gaps.c_str());
}

} // namespace
