// Movies as people bring them, made here by the ffmpeg command: cut by stream copy (edit
// lists), at odd sizes. Read through the plug-in, in order and shuffled, each equals what
// `ffmpeg -i IN` decodes: the pictures as `-f framemd5 -pix_fmt bgr24`, the sound as
// `-f s16le`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "movie_plugin_host.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

using namespace hxmovie_test;

namespace {

bool HasFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

bool Ffmpeg(const std::string& arguments) {
    return std::system(("ffmpeg -v error -nostdin -y " + arguments).c_str()) == 0;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// ffmpeg's pictures of the first video stream; `options` go before the input.
std::vector<ReferenceFrame> ReferencePictures(const std::string& path,
                                              const std::string& options = "",
                                              const std::string& filter = "") {
    const std::string list = path + ".framemd5";
    const std::string chain = filter.empty() ? "" : " -vf " + filter;
    if (!Ffmpeg(options + " -i " + Quoted(path) + " -map 0:v:0" + chain +
                " -f framemd5 -pix_fmt bgr24 " + Quoted(list))) {
        return {};
    }
    auto frames = ReadFrameMd5(list);
    std::remove(list.c_str());
    return frames;
}

// ffmpeg's sound of the first sound stream as 16-bit samples.
std::vector<uint8_t> ReferenceSound(const std::string& path) {
    const std::string raw = path + ".s16";
    if (!Ffmpeg("-i " + Quoted(path) + " -map 0:a:0 -f s16le " + Quoted(raw))) {
        return {};
    }
    std::ifstream file(raw, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    return bytes;
}

std::vector<int32_t> Shuffled(int32_t count, unsigned seed) {
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

// Every frame in order and shuffled against the reference pictures.
void ExpectPictures(HostMovie& movie, const std::vector<ReferenceFrame>& reference,
                    const std::string& label) {
    ASSERT_FALSE(reference.empty()) << label;
    ASSERT_EQ(movie.movie.frames, static_cast<int32_t>(reference.size())) << label;
    std::vector<int32_t> order = Shuffled(movie.movie.frames, 5);
    std::sort(order.begin(), order.end());
    const std::vector<int32_t> shuffled = Shuffled(movie.movie.frames, 5);
    order.insert(order.end(), shuffled.begin(), shuffled.end());
    for (const int32_t frame : order) {
        ASSERT_TRUE(movie.Read(frame, true, false)) << label << ", frame " << frame;
        const auto pixels = movie.TopDownBgr();
        ASSERT_EQ(pixels.size(), reference[static_cast<size_t>(frame)].size)
            << label << ", frame " << frame;
        EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), reference[static_cast<size_t>(frame)].md5)
            << label << ", frame " << frame;
    }
}

// The sound of every frame, in order and shuffled, against the reference from its start.
void ExpectSound(HostMovie& movie, const std::vector<uint8_t>& reference,
                 const std::string& label) {
    ASSERT_FALSE(reference.empty()) << label;
    ASSERT_GE(movie.SoundStream(), 0) << label;
    const MRPSOUNDSTREAMINFO& sound = movie.SoundInfo();
    const size_t perFrame = size_t{sound.samplesPerFrame} * sound.format.nBlockAlign;
    for (const bool shuffled : {false, true}) {
        std::vector<int32_t> order = Shuffled(movie.movie.frames, 9);
        if (!shuffled) {
            std::sort(order.begin(), order.end());
        }
        for (const int32_t frame : order) {
            ASSERT_TRUE(movie.Read(frame, false, true)) << label << ", frame " << frame;
            const auto part = movie.SoundAsS16();
            const size_t start = perFrame * static_cast<size_t>(frame);
            ASSERT_EQ(part.size(),
                      std::min(perFrame, reference.size() - std::min(start, reference.size())))
                << label << ", frame " << frame;
            EXPECT_TRUE(std::equal(part.begin(), part.end(),
                                   reference.begin() + static_cast<ptrdiff_t>(start)))
                << label << (shuffled ? ", shuffled" : ", in order") << ", frame " << frame;
        }
    }
}

} // namespace

namespace {

struct OddSizeCase {
    const char* label;
    const char* file;
    const char* size;
    const char* encoder; // ffmpeg's arguments after the input
};

void PrintTo(const OddSizeCase& test, std::ostream* out) {
    *out << test.label;
}

// Widths and heights that are odd or no multiple of a decoder's alignment (16, 32, 64).
const OddSizeCase kOddSizes[] = {
    {"vp9_853x480", "odd.webm", "853x480", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
    {"vp9_161x97", "odd161.webm", "161x97", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
    {"vp9_444_853x480", "odd444.webm", "853x480",
     "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -pix_fmt yuv444p"},
    {"h264_444_853x480", "odd444.mp4", "853x480",
     "-c:v libx264 -preset ultrafast -pix_fmt yuv444p"},
    {"h264_854x478", "odd854.mp4", "854x478", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    {"h264_422_853x481", "odd422.mkv", "853x481",
     "-c:v libx264 -preset ultrafast -pix_fmt yuv422p"},
    {"ffv1_853x479", "odd.mkv", "853x479", "-c:v ffv1 -pix_fmt yuv420p"},
    {"mjpeg_855x479", "odd.avi", "855x479", "-c:v mjpeg -q:v 4"},
};

class OddSize : public ::testing::TestWithParam<OddSizeCase> {};

TEST_P(OddSize, EveryColumnEqualsFfmpegsDecode) {
    if (!HasFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const OddSizeCase& test = GetParam();
    const std::string path = TempPath(test.file);
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=" + std::string(test.size) +
                       ":rate=10:duration=0.3 " + test.encoder + " " + Quoted(path)))
        << test.label;
    const auto reference = ReferencePictures(path);
    MoviePlugin plugin;
    {
        HostMovie movie(plugin, path);
        ASSERT_TRUE(movie.IsOpen()) << test.label;
        ExpectPictures(movie, reference, test.label);
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sizes, OddSize, ::testing::ValuesIn(kOddSizes),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// A stream copy cut at a picture that is no key frame keeps the pictures from the key frame
// before it and an edit list that hides them; the sound keeps its packets from before the
// cut too, with the samples to drop. Each case cuts at a time and reads the cut.
struct EditListCase {
    const char* label;
    const char* cutAt; // seconds
    const char* sound; // ffmpeg's sound encoder arguments
};

void PrintTo(const EditListCase& test, std::ostream* out) {
    *out << test.label;
}

// AAC without noise substitution, whose random state a decoder started in the middle of the
// sound cannot restore.
const EditListCase kEditLists[] = {
    {"aac_cut_inside_a_group", "0.33", "-c:a aac -aac_pns 0 -ac 2 -ar 44100"},
    {"aac_cut_just_after_a_key_frame", "0.45", "-c:a aac -aac_pns 0 -ac 1 -ar 48000"},
    {"pcm_cut_inside_a_group", "0.63", "-c:a pcm_s16le -ac 2 -ar 22050"},
};

class EditList : public ::testing::TestWithParam<EditListCase> {};

TEST_P(EditList, PicturesAndSoundAreWhatFfmpegDecodes) {
    if (!HasFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const EditListCase& test = GetParam();
    const std::string whole = TempPath(std::string(test.label) + "_whole.mov");
    const std::string cut = TempPath(std::string(test.label) + "_cut.mov");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=25:duration=2 -f lavfi -i "
                       "sine=frequency=440:sample_rate=48000:duration=2 -c:v libx264 -preset "
                       "ultrafast -g 10 -keyint_min 10 -bf 2 -pix_fmt yuv420p " +
                       std::string(test.sound) + " -shortest " + Quoted(whole)));
    ASSERT_TRUE(Ffmpeg("-ss " + std::string(test.cutAt) + " -i " + Quoted(whole) + " -c copy " +
                       Quoted(cut)));
    const auto pictures = ReferencePictures(cut);
    const auto sound = ReferenceSound(cut);
    MoviePlugin plugin;
    {
        HostMovie movie(plugin, cut);
        ASSERT_TRUE(movie.IsOpen()) << test.label;
        ExpectPictures(movie, pictures, test.label);
        ExpectSound(movie, sound, test.label);
    }
    std::remove(whole.c_str());
    std::remove(cut.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cuts, EditList, ::testing::ValuesIn(kEditLists),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
