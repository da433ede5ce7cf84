// The sound of compressed tracks, read through the import in order, backwards, shuffled and
// after a jump, is what `ffmpeg -i IN -f s16le -` decodes, sample for sample. The files are made
// here with ffmpeg from a tone with noise in it, which makes FFmpeg's AAC encoder use noise
// substitution and keeps every other codec's carried state busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

struct SoundCase {
    const char* label;
    const char* file;
    int rate;
    bool video;
    const char* codecs; // ffmpeg's arguments for the output
};

void PrintTo(const SoundCase& test, std::ostream* out) {
    *out << test.label;
}

const SoundCase kCases[] = {
    // At low rates MP3's bit reservoir reaches further back than a few packets.
    {"mp3_in_wav", "mp3.wav", 44100, false, "-c:a libmp3lame -b:a 16k -ac 1"},
    {"mp3_in_avi", "mp3.avi", 44100, true, "-c:v mpeg4 -q:v 8 -c:a libmp3lame -b:a 16k -ac 1"},
    {"opus_in_webm", "opus.webm", 48000, true,
     "-c:v libvpx -deadline realtime -cpu-used 8 -b:v 100k -c:a libopus -b:a 96k"},
    // FFmpeg's AAC encoder as it comes: noise substitution on.
    {"aac_in_mp4", "aac.mp4", 44100, true, "-c:v libx264 -preset ultrafast -c:a aac"},
    {"vorbis_in_webm", "vorbis.webm", 44100, true,
     "-c:v libvpx -deadline realtime -cpu-used 8 -b:v 100k -c:a libvorbis"},
};

constexpr int kSeconds = 4;

bool Make(const SoundCase& test, const std::string& path, int seconds = kSeconds) {
    std::ostringstream command;
    command << "ffmpeg -v error -y ";
    if (test.video) {
        command << "-f lavfi -i testsrc=size=64x48:rate=10:duration=" << seconds << " ";
    }
    // A tone in each channel with noise over it.
    command << "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*440*t)+0.25*(random(0)-0.5)|"
               "0.3*sin(2*PI*660*t)+0.25*(random(1)-0.5):s="
            << test.rate << ":d=" << seconds << "\" " << test.codecs << " '" << path << "'";
    return std::system(command.str().c_str()) == 0;
}

bool SetImportOption(MoviePlugin& plugin, const char* key, const char* value) {
    char error[256] = {};
    return MRP_BOOL16_OK(plugin.SetImportOptionText(key, value, error, sizeof error, 0));
}

// Reads the frames in the given order and compares each one's sound with its share of the
// reference: frame n holds sample frames [n S, (n + 1) S).
void ExpectFramesMatch(MoviePlugin& plugin, const std::string& path,
                       const std::vector<uint8_t>& reference, const std::vector<int32_t>& order,
                       const char* orderName) {
    HostMovie movie(plugin, path);
    ASSERT_TRUE(movie.IsOpen()) << orderName;
    ASSERT_GE(movie.SoundStream(), 0) << orderName;
    const MRPSOUNDSTREAMINFO& info = movie.SoundInfo();
    ASSERT_EQ(info.format.wBitsPerSample, 16);
    const size_t blockAlign = info.format.nBlockAlign;
    const size_t perFrame = info.samplesPerFrame;
    const size_t referenceSamples = reference.size() / blockAlign;
    for (const int32_t frame : order) {
        ASSERT_TRUE(movie.Read(frame, false, true)) << orderName << " frame " << frame;
        const std::vector<uint8_t> got = movie.SoundAsS16();
        const size_t first = std::min(referenceSamples, static_cast<size_t>(frame) * perFrame);
        const size_t end = std::min(referenceSamples, first + perFrame);
        const std::vector<uint8_t> expected(reference.begin() + first * blockAlign,
                                            reference.begin() + end * blockAlign);
        if (got != expected) {
            size_t at = 0;
            while (at + 1 < std::min(got.size(), expected.size()) && got[at] == expected[at] &&
                   got[at + 1] == expected[at + 1]) {
                at += 2;
            }
            int worst = 0;
            for (size_t i = 0; i + 1 < std::min(got.size(), expected.size()); i += 2) {
                const auto a = static_cast<int16_t>(got[i] | got[i + 1] << 8);
                const auto b = static_cast<int16_t>(expected[i] | expected[i + 1] << 8);
                worst = std::max(worst, std::abs(a - b));
            }
            ADD_FAILURE() << orderName << ": frame " << frame << " differs from sample frame "
                          << first + at / blockAlign << " by up to " << worst << " (" << got.size()
                          << " bytes read, " << expected.size() << " expected)";
            return;
        }
    }
}

std::vector<int32_t> Orders(int32_t frames, const char* name) {
    std::vector<int32_t> order(static_cast<size_t>(frames));
    std::iota(order.begin(), order.end(), 0);
    const std::string kind = name;
    if (kind == "backwards") {
        std::reverse(order.begin(), order.end());
    } else if (kind == "shuffled") {
        std::mt19937 random(23);
        std::shuffle(order.begin(), order.end(), random);
    } else if (kind == "after a jump") {
        std::rotate(order.begin(), order.begin() + frames * 2 / 3, order.end());
    }
    return order;
}

class CompressedSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(CompressedSound, EqualsTheFfmpegDecodeInEveryReadOrder) {
    if (!HasCommand("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const SoundCase& test = GetParam();
    const std::string path = TempPath(test.file);
    ASSERT_TRUE(Make(test, path)) << "ffmpeg could not write " << test.label;
    const std::vector<uint8_t> reference = FfmpegS16(path);
    ASSERT_GT(reference.size(), size_t{kSeconds - 1} * test.rate * 2);
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    int32_t frames = 0;
    {
        HostMovie movie(plugin, path);
        ASSERT_TRUE(movie.IsOpen());
        frames = movie.movie.frames;
    }
    for (const char* order : {"in order", "backwards", "shuffled", "after a jump"}) {
        ExpectFramesMatch(plugin, path, reference, Orders(frames, order), order);
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedSound, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

// Past the room for decoded sound (none, or 1 MiB of an 8-second track) every read behind the
// decoder starts decoding again from the file's start: slower, and still the same samples.
TEST(CompressedSoundPastTheCache, ReadsBehindTheDecoderByDecodingFromTheStartAgain) {
    if (!HasCommand("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const SoundCase& test = kCases[3];
    const std::string path = TempPath(std::string("long_") + test.file);
    ASSERT_TRUE(Make(test, path, 2 * kSeconds));
    const std::vector<uint8_t> reference = FfmpegS16(path);
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    std::vector<int32_t> order = Orders(2 * kSeconds * 10, "shuffled");
    order.resize(10);
    for (const int32_t frame : {79, 78, 77, 50, 51, 10}) {
        order.push_back(frame);
    }
    for (const char* mb : {"0", "1"}) {
        ASSERT_TRUE(SetImportOption(plugin, "sound-cache-mb", mb));
        ExpectFramesMatch(plugin, path, reference, order, mb);
    }
    ASSERT_TRUE(SetImportOption(plugin, "sound-cache-mb", "4096"));
    std::remove(path.c_str());
}
