// --export-option reaches the export filter: the AVI export writes the codec it is told to,
// a value the filter refuses ends the command with the filter's reason, and a malformed pair
// is a usage error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

// Runs the command-line tool on corpus movies through a CliRunner and judges each run by its exit
// status, its error text and the file it leaves. Written files are checked by codec: VideoCodecOf
// asks ffprobe when it is installed and otherwise reads the AVI header itself, so some expected
// names have two spellings. Status 1 stands for an option the filter refuses and status 2 for a
// pair the command line cannot parse. Both fixtures skip their tests when the AVI plug-in is not
// built, and the derived one also needs ffprobe.
const std::string kMovie = "movies/ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi";
const std::string kPaletteMovie = "movies/ff_rawvideo-pal8_160x120_10fps.avi";

bool HasFfprobe() {
    // Only the exit status counts: a shell that cannot find the program returns a non-zero one.
    // Both output streams are discarded to keep the test log short.
    return std::system("ffprobe -version >/dev/null 2>&1") == 0;
}

// The video codec as ffprobe names it.
std::string ProbedVideoCodec(const std::string& path) {
    // The writer options strip section marks and the key, leaving the bare value. The path stands
    // in single quotes for the shell, so it must not contain one itself.
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries "
                                "stream=codec_name -of default=noprint_wrappers=1:nokey=1 '" +
                                path + "'";
    std::string text = CommandOutput(command);
    // The line end ffprobe prints would spoil the exact comparisons. The empty test has to come
    // first, because back() on an empty string is undefined.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Without ffprobe: the compression word of the video stream's format chunk, 0 for raw
// pictures, a four-character code otherwise.
std::string VideoCompressionOf(const std::string& path) {
    const std::string data = ReadFileText(path);
    const std::size_t video = data.find("vids");
    // The search for the format chunk starts at the video stream's type, so the chunk of a sound
    // stream stored earlier is not taken. A missing "vids" is passed on as npos, and the next test
    // then covers both failures.
    const std::size_t format = video == std::string::npos ? video : data.find("strf", video);
    // Eight bytes of chunk name and size come before the bitmap header, whose compression field
    // lies at offset 16 and is four bytes long. The data must therefore reach format + 28; a
    // shorter file gives an empty string, which equals no expected codec.
    if (format == std::string::npos || format + 8 + 20 > data.size()) {
        return {};
    }
    const std::string word = data.substr(format + 8 + 16, 4);
    // The length is given to the constructor because a literal of zero characters would compare as
    // an empty string.
    return word == std::string(4, '\0') ? "rawvideo" : word;
}

// Raw pictures are "rawvideo" by either route, but other codecs are not: lossless is "huffyuv"
// from ffprobe and "HFYU" from the header. Callers choose the expected word with HasFfprobe.
std::string VideoCodecOf(const std::string& path) {
    return HasFfprobe() ? ProbedVideoCodec(path) : VideoCompressionOf(path);
}

class CliExportOptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CliRunner::HasAviPlugin()) {
            GTEST_SKIP() << "the AVI plug-in is not built";
        }
    }
    CliRunner cli;
};

TEST_F(CliExportOptionTest, TheChosenCodecIsWritten) {
    const std::string in = CliRunner::Corpus(kMovie);
    const std::string raw = cli.Path("raw.avi");
    CliResult result = cli.Run({"convert", in, raw, "--export-option", "codec=uncompressed"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(VideoCodecOf(raw), "rawvideo");

    const std::string lossless = cli.Path("lossless.avi");
    result = cli.Run({"convert", in, lossless});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(VideoCodecOf(lossless), HasFfprobe() ? "huffyuv" : "HFYU") << "the default";

    // Several options, the last of a key winning.
    const std::string mjpeg = cli.Path("mjpeg.avi");
    // If the first codec won, the file would hold h264 and the check below would fail.
    result = cli.Run({"convert", in, mjpeg, "--export-option", "codec=h264", "--export-option",
                      "quality=30", "--export-option", "codec=mjpeg"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(VideoCodecOf(mjpeg), HasFfprobe() ? "mjpeg" : "MJPG");

    // The tool must also be able to open its own raw export and find all 20 frames in it.
    const CliResult info = cli.Run({"info", raw});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Frames: 20\n"), std::string::npos) << info.out;
}

TEST_F(CliExportOptionTest, RefusedOptionsEndTheCommandWithTheFiltersReason) {
    const std::string in = CliRunner::Corpus(kMovie);
    const std::string out = cli.Path("out.avi");
    struct Case {
        std::string option;
        std::string mentions;
    };
    // One value outside the list, one number below the range of 1 to 100, and one key the filter
    // does not know. The message must mention the part that was wrong.
    const std::vector<Case> cases = {
        {"codec=divx", "codec must be uncompressed, lossless, mjpeg, mpeg4 or h264"},
        {"quality=0", "quality"},
        {"speed=fast", "'speed'"},
    };
    for (const Case& c : cases) {
        const CliResult result = cli.Run({"convert", in, out, "--export-option", c.option});
        EXPECT_EQ(result.status, 1) << c.option << "\n" << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << c.option << "\n" << result.err;
        // The cases share one output path, so a file left by one of them would fail the later ones
        // too.
        EXPECT_FALSE(fs::exists(out)) << c.option;
    }
    // A filter without named options says so.
    const CliResult bitmap =
        cli.Run({"convert", CliRunner::Corpus("images/im_bmp3-24_64x48_grad.bmp"),
                 cli.Path("out.bmp"), "--export-option", "codec=mjpeg"});
    EXPECT_EQ(bitmap.status, 1) << bitmap.err;
    EXPECT_NE(bitmap.err.find("no options"), std::string::npos) << bitmap.err;
    EXPECT_FALSE(fs::exists(cli.Path("out.bmp")));
}

TEST_F(CliExportOptionTest, MalformedPairsAreUsageErrors) {
    const std::string in = CliRunner::Corpus(kMovie);
    const std::string out = cli.Path("out.avi");
    // The three forms are a key without an equals sign, a value without a key, and nothing at all.
    for (const std::string option : {"codec", "=mjpeg", ""}) {
        const CliResult result = cli.Run({"convert", in, out, "--export-option", option});
        EXPECT_EQ(result.status, 2) << "'" << option << "'\n" << result.err;
        EXPECT_NE(result.err.find("KEY=VALUE"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(CliExportOptionTest, AnEightBitMovieStaysEightBit) {
    const std::string out = cli.Path("palette.avi");
    const CliResult result = cli.Run({"convert", CliRunner::Corpus(kPaletteMovie), out});
    ASSERT_EQ(result.status, 0) << result.err;
    const CliResult info = cli.Run({"info", out});
    ASSERT_EQ(info.status, 0) << info.err;
    // No codec is asked for here. The default that gives a 24-bit movie a lossless codec must
    // leave this one with its 256 colours, stored as raw pictures.
    EXPECT_NE(info.out.find("Colours: 256\n"), std::string::npos) << info.out;
    if (HasFfprobe()) {
        EXPECT_EQ(ProbedVideoCodec(out), "rawvideo");
    }
}

// The MPEG-4 and Matroska exports take named options too, and `filters` lists them.
class CliMovieExportOptionTest : public CliExportOptionTest {};

// The inherited SetUp has already checked for the AVI plug-in, which is needed because the source
// movie is an AVI.
TEST_F(CliMovieExportOptionTest, OptionsChangeWhatIsWrittenAndAreListed) {
    if (!HasFfprobe()) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    const std::string in = CliRunner::Corpus(kMovie);
    struct Case {
        std::string out;
        std::vector<std::string> options;
        std::string codec;
    };
    const std::vector<Case> cases = {
        {"default.mkv", {}, "ffv1"},
        {"small.mkv", {"codec=h264", "quality=20"}, "h264"},
        {"slow.mp4", {"preset=veryslow", "quality=90"}, "h264"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"convert", in, cli.Path(c.out), "--quiet"};
        for (const std::string& option : c.options) {
            // Each pair needs a flag of its own; a case without pairs shows the format's default
            // codec.
            arguments.insert(arguments.end(), {"--export-option", option});
        }
        const CliResult result = cli.Run(arguments);
        ASSERT_EQ(result.status, 0) << c.out << "\n" << result.err;
        EXPECT_EQ(ProbedVideoCodec(cli.Path(c.out)), c.codec) << c.out;
    }
    // A lower quality is a smaller file.
    const std::string low = cli.Path("low.mp4");
    ASSERT_EQ(cli.Run({"convert", in, low, "--export-option", "quality=5", "--quiet"}).status, 0);
    // This compares quality 5 with the quality 90 file that the last case of the loop wrote, so
    // the loop has to run first.
    EXPECT_LT(fs::file_size(low), fs::file_size(cli.Path("slow.mp4")));

    const CliResult refused =
        cli.Run({"convert", in, cli.Path("x.mp4"), "--export-option", "preset=warp"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("preset must be ultrafast"), std::string::npos) << refused.err;

    const CliResult listed = cli.Run({"filters"});
    EXPECT_NE(
        listed.out.find("options: codec (h264 or h265), quality (1 to 100), preset (ultrafast"),
        std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("options: codec (lossless or h264), quality (1 to 100)"),
              std::string::npos)
        << listed.out;
}

} // namespace
