// A sound track that starts after the first picture is heard at its time, with silence
// before it: mkvmerge's --sync and ffmpeg's -itsoffset write such files. The movie's sound is
// the silence up to where ffprobe places the first sound frame, then `ffmpeg -f s16le`'s
// decode, sample for sample, read in order and backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

struct DelayCase {
    const char* label;
    const char* file;
    const char* soundCodec;
    bool mkvmerge; // delayed by mkvmerge --sync; otherwise by ffmpeg -itsoffset
};

void PrintTo(const DelayCase& test, std::ostream* out) {
    *out << test.label;
}

const DelayCase kCases[] = {
    {"mkvmerge_pcm", "pcm.mkv", "pcm_s16le", true},
    {"mkvmerge_vorbis", "vorbis.mkv", "libvorbis", true},
    {"itsoffset_aac_mkv", "aac.mkv", "aac", false},
    {"itsoffset_aac_mp4", "aac.mp4", "aac", false},
};

constexpr int kRate = 44100;
const std::string kVideo = "-f lavfi -i testsrc=size=64x48:rate=10:duration=3 ";
const std::string kSound = "-f lavfi -i sine=f=440:r=44100:d=3 ";

bool Make(const DelayCase& test, const std::string& path) {
    const std::string codecs = std::string("-c:v mpeg4 -q:v 8 -c:a ") + test.soundCodec + " -ac 2 ";
    if (!test.mkvmerge) {
        return std::system(("ffmpeg -v error -y " + kVideo + "-itsoffset 0.5 " + kSound + codecs +
                            "'" + path + "'")
                               .c_str()) == 0;
    }
    const std::string base = path + ".base.mkv";
    const bool made =
        std::system(
            ("ffmpeg -v error -y " + kVideo + kSound + codecs + "'" + base + "'").c_str()) == 0 &&
        std::system(("mkvmerge -q -o '" + path + "' --sync 1:500 '" + base + "'").c_str()) == 0;
    std::remove(base.c_str());
    return made;
}

// The presentation time ffprobe gives the first frame of a stream (a few packets are read:
// a Vorbis decoder yields nothing for its first).
double FirstFrameTime(const std::string& path, const char* stream) {
    const std::string out = CommandOutput(
        std::string("ffprobe -v error -select_streams ") + stream +
        " -read_intervals %+#8 -show_entries frame=pts_time -of csv=p=0 '" + path + "'");
    return std::atof(out.c_str());
}

class DelayedSound : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayedSound, StartsAtItsTimeWithSilenceBefore) {
    const DelayCase& test = GetParam();
    if (!HasCommand("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    if (test.mkvmerge && !HasCommand("mkvmerge")) {
        GTEST_SKIP() << "mkvmerge is not installed (Debian package mkvtoolnix, which "
                        "scripts/install-deps installs)";
    }
    const std::string path = TempPath(test.file);
    ASSERT_TRUE(Make(test, path)) << test.label;
    const double delay = FirstFrameTime(path, "a:0") - FirstFrameTime(path, "v:0");
    ASSERT_GT(delay, 0.4) << "the file's sound does not start late";
    const auto silence = static_cast<size_t>(std::llround(delay * kRate));
    const std::vector<uint8_t> decoded = FfmpegS16(path);
    ASSERT_FALSE(decoded.empty());
    std::vector<uint8_t> expected(silence * 4, 0);
    expected.insert(expected.end(), decoded.begin(), decoded.end());

    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    for (const bool backwards : {false, true}) {
        HostMovie movie(plugin, path);
        ASSERT_TRUE(movie.IsOpen());
        ASSERT_GE(movie.SoundStream(), 0);
        ASSERT_EQ(movie.SoundInfo().format.nBlockAlign, 4);
        const int32_t frames = movie.movie.frames;
        std::vector<std::vector<uint8_t>> sound(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t frame = backwards ? frames - 1 - i : i;
            ASSERT_TRUE(movie.Read(frame, false, true)) << frame;
            sound[static_cast<size_t>(frame)] = movie.SoundAsS16();
        }
        std::vector<uint8_t> got;
        for (const auto& part : sound) {
            got.insert(got.end(), part.begin(), part.end());
        }
        ASSERT_LE(got.size(), expected.size());
        size_t at = 0;
        while (at < got.size() && got[at] == expected[at]) {
            ++at;
        }
        EXPECT_EQ(at, got.size()) << (backwards ? "backwards" : "in order")
                                  << ": differs from sample frame " << at / 4 << ", the sound "
                                  << "should start at " << silence;
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, DelayedSound, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
