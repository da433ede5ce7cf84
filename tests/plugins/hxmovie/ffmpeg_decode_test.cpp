// Movies as people bring them, made here by the ffmpeg command: cut by stream copy (edit
// lists), shot on a phone held upright (a display matrix), at odd sizes. Read through the plug-in,
// in order and shuffled, each equals what `ffmpeg -i IN` decodes: the pictures as `-f framemd5
// -pix_fmt bgr24`, the sound as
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
    // In order, backwards (the backward-read cache converts what it holds) and shuffled.
    std::vector<int32_t> ascending = Shuffled(movie.movie.frames, 5);
    std::sort(ascending.begin(), ascending.end());
    std::vector<int32_t> order = ascending;
    order.insert(order.end(), ascending.rbegin(), ascending.rend());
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

// Widths and heights that are odd or no multiple of a decoder's alignment (16, 32, 64), of a
// source that keeps odd sizes as they are (testsrc2 rounds them to even ones).
const OddSizeCase kOddSizes[] = {
    {"vp9_853x480", "odd.webm", "853x480", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
    {"vp9_161x97", "odd161.webm", "161x97", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
    {"vp9_444_853x480", "odd444.webm", "853x480",
     "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -pix_fmt yuv444p"},
    {"h264_444_853x480", "odd444.mp4", "853x480",
     "-c:v libx264 -preset ultrafast -pix_fmt yuv444p"},
    {"h264_854x478", "odd854.mp4", "854x478", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    {"h264_422_854x481", "odd422.mkv", "854x481",
     "-c:v libx264 -preset ultrafast -pix_fmt yuv422p"},
    {"ffv1_853x479", "odd.mkv", "853x479", "-c:v ffv1 -pix_fmt yuv420p"},
    // Whole groups of 8 pixels but not of 16.
    {"h264_424x240", "odd424.mp4", "424x240", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    {"mjpeg_424x239", "odd424.avi", "424x239", "-c:v mjpeg -q:v 4"},
    {"mjpeg_855x479", "odd.avi", "855x479", "-c:v mjpeg -q:v 4"},
};

class OddSize : public ::testing::TestWithParam<OddSizeCase> {};

TEST_P(OddSize, EveryColumnEqualsFfmpegsDecode) {
    if (!HasFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const OddSizeCase& test = GetParam();
    const std::string path = TempPath(test.file);
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=" + std::string(test.size) +
                       ":rate=10:duration=0.3 " + test.encoder + " " + Quoted(path)))
        << test.label;
    const auto reference = ReferencePictures(path);
    MoviePlugin plugin;
    {
        HostMovie movie(plugin, path);
        ASSERT_TRUE(movie.IsOpen()) << test.label;
        const MRPBITMAPINFOHEADER& header = movie.VideoInfo().header;
        EXPECT_EQ(std::to_string(header.biWidth) + "x" + std::to_string(header.biHeight),
                  test.size);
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

const EditListCase kEditLists[] = {
    {"aac_cut_inside_a_group", "0.33", "-c:a aac -ac 2 -ar 44100"},
    {"aac_cut_just_after_a_key_frame", "0.45", "-c:a aac -ac 1 -ar 48000"},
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

namespace {

// A copy of a movie whose video stream carries a display matrix, as phones write them.
bool CopyWithDisplayMatrix(const std::string& from, const std::string& to, double degrees,
                           bool mirror, bool flip) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, from.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    AVFormatContext* output = nullptr;
    bool ok = avformat_find_stream_info(input, nullptr) >= 0 &&
              avformat_alloc_output_context2(&output, nullptr, nullptr, to.c_str()) >= 0;
    for (unsigned i = 0; ok && i < input->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        ok = stream != nullptr &&
             avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar) >= 0;
        if (ok) {
            stream->codecpar->codec_tag = 0;
            stream->time_base = input->streams[i]->time_base;
        }
        if (ok && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            ok = matrix != nullptr;
            if (ok) {
                av_display_rotation_set(matrix, degrees);
                av_display_matrix_flip(matrix, mirror ? 1 : 0, flip ? 1 : 0);
            }
        }
    }
    ok = ok && avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(input, packet) >= 0) {
        av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                             output->streams[packet->stream_index]->time_base);
        ok = av_interleaved_write_frame(output, packet) >= 0;
        av_packet_unref(packet);
    }
    ok = ok && av_write_trailer(output) >= 0;
    av_packet_free(&packet);
    if (output != nullptr) {
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
    avformat_close_input(&input);
    return ok;
}

struct RotationCase {
    const char* label;
    double degrees; // as av_display_rotation_set takes them: anticlockwise
    bool mirror;    // av_display_matrix_flip's horizontal flip
    bool flip;      // and its vertical flip
    // The filter that shows the stored pictures so, with ffmpeg's own rotation off; null
    // where ffmpeg's rotation shows them so by itself.
    const char* filter;
    bool sidesSwapped;
};

void PrintTo(const RotationCase& test, std::ostream* out) {
    *out << test.label;
}

// A phone held upright stores its pictures a quarter turn anticlockwise and the matrix turns
// them back clockwise. ffmpeg 5.1 takes a mirrored matrix for a half turn, so the mirrored
// cases are checked against its filters.
const RotationCase kRotations[] = {
    {"quarter_clockwise", -90, false, false, nullptr, true},
    {"half_turn", 180, false, false, nullptr, false},
    {"quarter_anticlockwise", 90, false, false, nullptr, true},
    {"mirrored", 0, true, false, "hflip", false},
    {"upside_down", 0, false, true, "vflip", false},
    {"quarter_clockwise_mirrored", -90, true, false, "transpose=clock_flip", true},
    {"quarter_anticlockwise_mirrored", 90, true, false, "transpose=cclock_flip", true},
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

bool SetAutorotate(MoviePlugin& plugin, const char* value) {
    char error[256] = {};
    return MRP_BOOL16_OK(plugin.SetImportOptionText("autorotate", value, error, sizeof error, 0));
}

TEST_P(Rotation, FramesComeAsTheDisplayMatrixShowsThemOrAsStored) {
    if (!HasFfmpeg()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const RotationCase& test = GetParam();
    MoviePlugin plugin;
    ASSERT_NE(plugin.SetImportOptionText, nullptr);
    // 4:2:0 at an even size (the phones' H.264) and at odd sizes, where the chroma planes
    // round up; 4:2:2, whose chroma cannot be turned by a quarter as it is.
    const struct {
        const char* name;
        const char* size;
        const char* encoder;
    } kStored[] = {
        {"h264.mp4", "96x54", "-c:v libx264 -preset ultrafast -bf 2 -pix_fmt yuv420p"},
        {"vp9.mp4", "95x53", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
        {"h264_422.mp4", "96x54", "-c:v libx264 -preset ultrafast -pix_fmt yuv422p"},
    };
    for (const auto& stored : kStored) {
        const std::string label = std::string(test.label) + ", " + stored.name;
        const std::string plain = TempPath(std::string("plain_") + stored.name);
        const std::string turned = TempPath(std::string(test.label) + "_" + stored.name);
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=" + std::string(stored.size) +
                           ":rate=10:duration=0.4 " + stored.encoder + " " + Quoted(plain)))
            << label;
        ASSERT_TRUE(CopyWithDisplayMatrix(plain, turned, test.degrees, test.mirror, test.flip))
            << label;
        const auto upright = test.filter == nullptr
                                 ? ReferencePictures(turned)
                                 : ReferencePictures(turned, "-autorotate 0", test.filter);
        const auto asStored = ReferencePictures(turned, "-autorotate 0");
        ASSERT_TRUE(SetAutorotate(plugin, "1"));
        {
            HostMovie movie(plugin, turned);
            ASSERT_TRUE(movie.IsOpen()) << label;
            const MRPBITMAPINFOHEADER& header = movie.VideoInfo().header;
            const int storedWidth = std::stoi(stored.size);
            EXPECT_EQ(header.biWidth == storedWidth, !test.sidesSwapped) << label;
            ExpectPictures(movie, upright, label);
        }
        ASSERT_TRUE(SetAutorotate(plugin, "0"));
        {
            HostMovie movie(plugin, turned);
            ASSERT_TRUE(movie.IsOpen()) << label;
            EXPECT_EQ(movie.VideoInfo().header.biWidth, std::stoi(stored.size)) << label;
            ExpectPictures(movie, asStored, label + ", as stored");
        }
        ASSERT_TRUE(SetAutorotate(plugin, "1"));
        std::remove(plain.c_str());
        std::remove(turned.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, Rotation, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Rotation, TheOptionTakesOnlyOneOrZero) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.SetImportOptionText, nullptr);
    for (const char* value : {"", "2", "on", "yes", "01", "-1"}) {
        char error[256] = {};
        EXPECT_FALSE(
            MRP_BOOL16_OK(plugin.SetImportOptionText("autorotate", value, error, sizeof error, 0)))
            << value;
        EXPECT_NE(std::string(error).find("autorotate"), std::string::npos) << value;
    }
    EXPECT_TRUE(SetAutorotate(plugin, "1"));
}

} // namespace
