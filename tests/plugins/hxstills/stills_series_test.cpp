// Numbered series through the plug-in: a movie saved as PNG files named as the built-in still
// series are, built back into a movie, and a series made by ImageMagick built into a movie whose
// frames are the stills.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "stills_tools.h"

namespace {

namespace fs = std::filesystem;

// Every expected pixel in the first two tests comes from decoding this movie, so no reference
// pictures are stored.
const std::string kMovie = "movies/ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi";
// Must equal the frame count of kMovie, because the expected file names and file counts are both
// derived from it.
constexpr int kMovieFrames = 20;

// GoogleTest builds a new fixture object for each test, so each one starts with its own runner.
class StillsSeries : public ::testing::Test {
protected:
    // A skip here keeps the test body from running. It matters because DecodedRgb gives an empty
    // string when ffmpeg fails, so without the tool two failed decodes would compare as equal.
    void SetUp() override {
        if (!HasTool("ffmpeg") || !HasTool("ffprobe")) {
            GTEST_SKIP() << "ffmpeg and ffprobe check what the plug-in wrote";
        }
    }
    // Numbers start at 0 and are padded to two digits: "walk" with a count of 20 and "png" gives
    // walk00.png to walk19.png, as full paths in the runner's folder.
    std::vector<std::string> SeriesFiles(const std::string& base, int count,
                                         const char* extension) const {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "%s%02d.%s", base.c_str(), i, extension);
            files.push_back(runner.Path(name));
        }
        return files;
    }
    // Raw RGB has no header or gap between frames, so joining the decoded stills in order gives
    // the same bytes as decoding one movie with those frames. Twenty frames of 160x120 come to 20
    // * 57600 = 1152000 bytes either way.
    static std::string DecodedSeries(const std::vector<std::string>& files) {
        std::string all;
        for (const std::string& file : files) {
            all += DecodedRgb(file);
        }
        return all;
    }
    CliRunner runner;
};

TEST_F(StillsSeries, AMovieSavedAsPngIsANumberedSeriesThatBuildsBack) {
    const std::string movie = CliRunner::Corpus(kMovie);
    const CliResult saved = runner.Run({"convert", movie, runner.Path("walk.png")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::vector<std::string> files = SeriesFiles("walk", kMovieFrames, "png");
    for (const std::string& file : files) {
        ASSERT_TRUE(fs::exists(file)) << file;
        // ffprobe prints the codec name first, then width, height and pixel format, whatever order
        // the request lists them in.
        EXPECT_EQ(ProbedPicture(file), "png,160,120,rgb24") << file;
    }
    // Nothing else: no file under the plain name and no temporary left beside the series.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(runner.Folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("MRP")) << name;
        // The prefix would also match a plain walk.png, which would raise the count to 21 and fail
        // the check below.
        entries += name.starts_with("walk") ? 1 : 0;
    }
    EXPECT_EQ(entries, kMovieFrames);
    // An exact comparison is possible because PNG is lossless and the source is already 24-bit
    // RGB.
    EXPECT_EQ(DecodedSeries(files), DecodedRgb(movie));

    std::vector<std::string> build{"build", runner.Path("built.avi")};
    build.insert(build.end(), files.begin(), files.end());
    // PNG stills carry no frame rate, so it has to be given for the build.
    build.insert(build.end(), {"--fps", "10"});
    const CliResult built = runner.Run(build);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(ProbedFrameCount(runner.Path("built.avi")), kMovieFrames);
    EXPECT_EQ(DecodedRgb(runner.Path("built.avi")), DecodedRgb(movie));
}

TEST_F(StillsSeries, ASeriesSavedAgainReplacesTheOldOneWhole) {
    const std::string movie = CliRunner::Corpus(kMovie);
    ASSERT_EQ(runner.Run({"convert", movie, runner.Path("walk.tif")}).status, 0);
    // The second save goes to the same names with the frames in the opposite order, so a file left
    // from the first save would show the wrong picture: walk00.tif must now hold what was frame
    // 19.
    ASSERT_EQ(runner.Run({"convert", movie, runner.Path("walk.tif"), "--reverse"}).status, 0);
    const std::vector<std::string> files = SeriesFiles("walk", kMovieFrames, "tif");
    const std::string reversed = runner.Path("reversed.avi");
    // The reference is reversed by the same option, so the comparison tests the replacement of the
    // files and not the reversal itself.
    ASSERT_EQ(runner.Run({"convert", movie, reversed, "--reverse"}).status, 0);
    EXPECT_EQ(DecodedSeries(files), DecodedRgb(reversed));
}

TEST_F(StillsSeries, AnImageMagickSeriesBuildsIntoAMovieOfTheStills) {
    // Only this test needs ImageMagick, so the check is here and not in SetUp, where it would skip
    // the others too.
    if (!HasTool("convert")) {
        GTEST_SKIP() << "ImageMagick makes the series";
    }
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        // For i = 2 the gradient runs from rgb(80,20,200) to rgb(250,60,10) and the block covers x
        // 20 to 40. At i = 5 the block ends at x 70, still inside the 96 pixels. The PNG24 prefix
        // forces 24-bit RGB output, with no palette.
        const std::string file = runner.Path("im_" + std::to_string(i) + ".png");
        // True colour, a gradient and a block that moves: every frame differs.
        const std::string command = "convert -size 96x64 gradient:'rgb(" + std::to_string(40 * i) +
                                    ",20,200)-rgb(250," + std::to_string(30 * i) +
                                    ",10)' -fill 'rgb(10,240,90)' -draw 'rectangle " +
                                    std::to_string(10 * i) + ",8 " + std::to_string(10 * i + 20) +
                                    ",40' PNG24:" + Quoted(file);
        ASSERT_EQ(RunCommand(command).status, 0) << command;
        files.push_back(file);
    }
    std::vector<std::string> build{"build", runner.Path("built.avi")};
    build.insert(build.end(), files.begin(), files.end());
    build.insert(build.end(), {"--fps", "12"});
    const CliResult built = runner.Run(build);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(ProbedFrameCount(runner.Path("built.avi")), 6);
    // Both sides follow the order of the files list, so a still that is swapped, dropped or
    // repeated shows up as a difference.
    EXPECT_EQ(DecodedRgb(runner.Path("built.avi")), DecodedSeries(files));
}

} // namespace
