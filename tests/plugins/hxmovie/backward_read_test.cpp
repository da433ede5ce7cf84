// Frames read backwards through long stretches between key frames come out of the import's
// backward-read cache, and frames reached by a jump are decoded on their own: the same bytes
// as reading forward, whatever the cache's size and whatever follows the jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

struct Source {
    const char* name;
    const char* encoder; // ffmpeg's arguments after the input
};

// Long key-frame intervals with reordered pictures (H.264 in MP4, timed) and without time
// stamps (MPEG-4 part 2 in AVI, counted); the pictures are held in the decoder's format, 4:2:0
// for those and 4:4:4 in one with an interval longer than a stretch holds.
const Source kSources[] = {
    {"gop.mp4", "-c:v libx264 -preset ultrafast -g 50 -keyint_min 50 -bf 2 -pix_fmt yuv420p"},
    {"gop.avi", "-c:v mpeg4 -g 50 -bf 2 -q:v 5 -pix_fmt yuv420p"},
    {"gop444.mkv", "-c:v libx264 -preset ultrafast -g 90 -keyint_min 90 -bf 2 -pix_fmt yuv444p"},
};

bool Make(const Source& source, const std::string& path) {
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=4 " +
        std::string(source.encoder) + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

bool SetCacheMb(MoviePlugin& plugin, const char* mb) {
    char error[256] = {};
    return MRP_BOOL16_OK(plugin.SetImportOptionText("cache-mb", mb, error, sizeof error, 0));
}

std::vector<uint8_t> Frame(HostMovie& movie, int32_t frame) {
    EXPECT_TRUE(movie.Read(frame, true, false)) << "frame " << frame;
    return movie.TopDownBgr();
}

TEST(BackwardRead, ReversedReadsGiveTheForwardFramesAtAnyCacheSize) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    ASSERT_NE(plugin.SetImportOptionText, nullptr);
    for (const Source& source : kSources) {
        const std::string path = TempPath(source.name);
        ASSERT_TRUE(Make(source, path)) << source.name;
        ASSERT_TRUE(SetCacheMb(plugin, "512"));
        std::vector<std::vector<uint8_t>> forward;
        {
            HostMovie movie(plugin, path);
            ASSERT_TRUE(movie.IsOpen()) << source.name;
            ASSERT_EQ(movie.movie.frames, 100) << source.name;
            for (int32_t f = 0; f < movie.movie.frames; ++f) {
                forward.push_back(Frame(movie, f));
            }
        }
        // 1 MiB holds some 34 pictures of 160 x 120 in 4:2:0 and 18 in 4:4:4, less than the
        // interval: it is read in pieces.
        for (const char* mb : {"512", "1"}) {
            ASSERT_TRUE(SetCacheMb(plugin, mb));
            HostMovie movie(plugin, path);
            ASSERT_TRUE(movie.IsOpen());
            for (int32_t f = movie.movie.frames - 1; f >= 0; --f) {
                ASSERT_EQ(Frame(movie, f), forward[static_cast<size_t>(f)])
                    << source.name << ", " << mb << " MiB, frame " << f;
            }
            // Backward play skips frames; after it, reading forward again goes on as before.
            for (int32_t f = 95; f >= 3; f -= 3) {
                ASSERT_EQ(Frame(movie, f), forward[static_cast<size_t>(f)])
                    << source.name << ", " << mb << " MiB, every third frame, " << f;
            }
            for (int32_t f = 60; f < 80; ++f) {
                ASSERT_EQ(Frame(movie, f), forward[static_cast<size_t>(f)])
                    << source.name << ", " << mb << " MiB, forward again, " << f;
            }
        }
        std::remove(path.c_str());
    }
    ASSERT_TRUE(SetCacheMb(plugin, "512"));
}

TEST(BackwardRead, NamedOptionsRefuseWhatTheyCannotTake) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.SetImportOptionText, nullptr);
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"cache-mb", "-1"},
                                                          {"cache-mb", "12x"},
                                                          {"cache-mb", ""},
                                                          {"cache-mb", "99999999"},
                                                          {"cache", "5"},
                                                          {"decoder-threads", "17"},
                                                          {"decoder-threads", "-2"},
                                                          {"decoder-threads", "six"}}) {
        char error[256] = {};
        EXPECT_FALSE(MRP_BOOL16_OK(plugin.SetImportOptionText(key, value, error, sizeof error, 0)))
            << key << "=" << value;
        EXPECT_NE(std::string(error), "") << key << "=" << value;
    }
    char error[256] = {};
    EXPECT_TRUE(
        MRP_BOOL16_OK(plugin.SetImportOptionText("decoder-threads", "6", error, sizeof error, 0)));
    EXPECT_TRUE(
        MRP_BOOL16_OK(plugin.SetImportOptionText("decoder-threads", "0", error, sizeof error, 0)));
}

TEST(JumpRead, AJumpAndTheRunAfterItGiveTheForwardFrames) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    // Jumps into the middle of an interval, onto a key frame, to the last frame, back into an
    // interval read before, each followed by a few frames in sequence.
    const int32_t kJumps[] = {37, 50, 99, 12, 0, 73, 49};
    for (const Source& source : kSources) {
        const std::string path = TempPath(source.name);
        ASSERT_TRUE(Make(source, path)) << source.name;
        std::vector<std::vector<uint8_t>> forward;
        {
            HostMovie movie(plugin, path);
            ASSERT_TRUE(movie.IsOpen()) << source.name;
            for (int32_t f = 0; f < movie.movie.frames; ++f) {
                forward.push_back(Frame(movie, f));
            }
        }
        HostMovie movie(plugin, path);
        ASSERT_TRUE(movie.IsOpen());
        for (const int32_t jump : kJumps) {
            for (int32_t f = jump; f < std::min(jump + 4, movie.movie.frames); ++f) {
                ASSERT_EQ(Frame(movie, f), forward[static_cast<size_t>(f)])
                    << source.name << ", jump to " << jump << ", frame " << f;
            }
        }
        std::remove(path.c_str());
    }
}

} // namespace
