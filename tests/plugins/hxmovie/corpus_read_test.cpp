// Every movie of the shared corpus read through the plug-in equals FFmpeg's own decode:
// each frame against the framemd5 reference, in order and shuffled, and the sound sample
// for sample.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <random>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

// The name is the common stem of the movie and its reference files; hasSound decides whether the
// sound test runs or is skipped for it.
struct CorpusMovieCase {
    const char* name;
    bool hasSound;
};

const CorpusMovieCase kMovies[] = {
    {"ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo", true},
    {"ff_rawvideo-pal8_160x120_10fps", false},
    {"ff_mjpeg_640x480_15fps_pcm-u8-mono", true},
    {"ff_mpeg4_320x240_25fps_gop12-bframes_pcm-s16", true},
    {"ff_huffyuv_160x120_10fps", false},
    {"gst_mjpeg_320x240_10fps_pcm-s16", true},
};

// Stable test names: the parameter by its name, not its bytes.
void PrintTo(const CorpusMovieCase& test, std::ostream* out) {
    *out << test.name;
}

class CorpusRead : public ::testing::TestWithParam<CorpusMovieCase> {};

TEST_P(CorpusRead, EveryFrameEqualsTheReferenceInOrderAndShuffled) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    const std::string base = CorpusMovie(GetParam().name);
    const auto reference = ReadFrameMd5(base + ".video.framemd5");
    ASSERT_FALSE(reference.empty());
    HostMovie movie(plugin, base + ".avi");
    ASSERT_TRUE(movie.IsOpen());
    // Must hold before the loops, which use the frame number as an index into the reference.
    ASSERT_EQ(movie.movie.frames, static_cast<int32_t>(reference.size()));
    ASSERT_GE(movie.VideoStream(), 0);
    EXPECT_EQ(movie.VideoInfo().independentFrames, 1u);
    for (int32_t frame = 0; frame < movie.movie.frames; ++frame) {
        ASSERT_TRUE(movie.Read(frame, true, false)) << "frame " << frame;
        const auto pixels = movie.TopDownBgr();
        ASSERT_EQ(pixels.size(), reference[frame].size);
        EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), reference[frame].md5) << "frame " << frame;
    }
    std::vector<int32_t> order(static_cast<size_t>(movie.movie.frames));
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    // A fixed seed keeps the order the same from run to run. The shuffled reads use the movie that
    // was just read to its end, so they also cover jumping back from there.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (int32_t frame : order) {
        ASSERT_TRUE(movie.Read(frame, true, false)) << "frame " << frame;
        const auto pixels = movie.TopDownBgr();
        EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), reference[frame].md5) << "frame " << frame;
    }
}

TEST_P(CorpusRead, SoundEqualsTheReferenceSampleForSample) {
    if (!GetParam().hasSound) {
        GTEST_SKIP() << "no sound stream";
    }
    MoviePlugin plugin;
    const std::string base = CorpusMovie(GetParam().name);
    std::string md5;
    size_t bytes = 0;
    ASSERT_TRUE(ReadSoundMd5(base + ".audio.s16.md5", md5, bytes));
    const auto packets = ReadFrameMd5(base + ".audio.framemd5");
    HostMovie movie(plugin, base + ".avi");
    ASSERT_TRUE(movie.IsOpen());
    ASSERT_GE(movie.SoundStream(), 0);
    const MRPSOUNDSTREAMINFO& sound = movie.SoundInfo();
    // The corpus movies run at whole frames per second: each frame holds up to R / F samples.
    const uint32_t fps = (2000000 / movie.movie.frameDuration + 1) / 2;
    // The frame rate above is rounded to the nearest whole number: a duration of 66667 gives
    // 2000000 / 66667 = 29, then 30 / 2 = 15. The samples per frame are rounded up, so 11025
    // samples at 10 frames would give 11034 / 10 = 1103.
    ASSERT_EQ(sound.samplesPerFrame, (sound.format.nSamplesPerSec + fps - 1) / fps);
    std::vector<uint8_t> all;
    for (int32_t frame = 0; frame < movie.movie.frames; ++frame) {
        ASSERT_TRUE(movie.Read(frame, false, true));
        const auto part = movie.SoundAsS16();
        all.insert(all.end(), part.begin(), part.end());
    }
    // The movie holds the sound of its frames: the whole track, or its first frames x S.
    const size_t held =
        size_t{sound.format.nSamplesPerSec} * movie.movie.frames / fps * sound.format.nChannels * 2;
    // A track longer than the frames is cut at their end, and a shorter one is not padded with
    // silence.
    ASSERT_EQ(all.size(), std::min(bytes, held));
    // This checksum covers the whole track, so it can only be compared when all of it was read.
    // Otherwise the packet checksums below still check the part that was.
    if (all.size() == bytes) {
        EXPECT_EQ(Md5Hex(all.data(), all.size()), md5);
    }
    size_t offset = 0;
    for (const ReferenceFrame& packet : packets) {
        // A packet that reaches past the sound read cannot be hashed in full, so the comparison
        // ends there.
        if (offset + packet.size > all.size()) {
            break;
        }
        EXPECT_EQ(Md5Hex(all.data() + offset, packet.size), packet.md5) << "at byte " << offset;
        offset += packet.size;
    }
    // Read again in a shuffled order: each frame's sound is the same.
    std::vector<int32_t> order(static_cast<size_t>(movie.movie.frames));
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    // Two bytes per sample, as SoundAsS16 is used for every movie, whatever format its track is
    // stored in.
    const size_t perFrame = size_t{sound.samplesPerFrame} * sound.format.nChannels * 2;
    for (int32_t frame : order) {
        ASSERT_TRUE(movie.Read(frame, false, true));
        const auto part = movie.SoundAsS16();
        const size_t start = perFrame * static_cast<size_t>(frame);
        // The sound can end inside a frame's share, in which case that frame returns only the
        // remainder.
        ASSERT_EQ(part.size(), std::min(perFrame, all.size() - start));
        EXPECT_TRUE(
            std::equal(part.begin(), part.end(), all.begin() + static_cast<ptrdiff_t>(start)))
            << "frame " << frame;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so the hyphens are
// replaced: ff_mjpeg-a would become ff_mjpeg_a. Names that differ only in such characters would
// collide, and test names must be unique.
INSTANTIATE_TEST_SUITE_P(Movies, CorpusRead, ::testing::ValuesIn(kMovies), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(CorpusReadDamaged, TruncatedMovieReadsWhatIsThereOrFailsCleanly) {
    MoviePlugin plugin;
    const std::string base = CorpusMovie("broken_mjpeg_160x120_truncated");
    const auto reference = ReadFrameMd5(base + ".video.framemd5");
    HostMovie movie(plugin, base + ".avi");
    // Refusing the damaged movie is an accepted outcome; the checks below apply only if it opens.
    if (!movie.IsOpen()) {
        SUCCEED() << "refused";
        return;
    }
    int matched = 0;
    // Goes from the last frame to the first, so frames lost at the cut-off end are tried early and
    // the intact ones must still read correctly after those failures.
    for (int32_t frame = movie.movie.frames - 1; frame >= 0; --frame) {
        if (!movie.Read(frame)) {
            continue;
        }
        // The movie may announce more frames than the reference lists; those have nothing to be
        // compared with.
        if (static_cast<size_t>(frame) < reference.size()) {
            const auto pixels = movie.TopDownBgr();
            EXPECT_EQ(Md5Hex(pixels.data(), pixels.size()), reference[frame].md5) << frame;
            ++matched;
        }
    }
    // Counts the frames that were compared, so a movie that opens but delivers none of them fails.
    // A wrong checksum is counted too, but has already failed the test above.
    EXPECT_GT(matched, 0);
}

} // namespace
