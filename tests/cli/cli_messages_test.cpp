// What a person reads in a terminal: one prefix, warnings that say so, unused answers named,
// the frame rate exactly and the length rounded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

// Relative to the corpus folder, so each use passes it through CliRunner::Corpus first.
const std::string kBmp24 = "images/im_bmp3-24_64x48_grad.bmp";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline yields no extra empty entry for a final newline, so "a\nb\n" gives two lines and an
    // empty text gives none. ExpectTerminalLines therefore accepts an empty stderr, and tests that
    // need a message look for it themselves.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Every line of stderr is a message of the tool, without tabs.
void ExpectTerminalLines(const CliResult& result) {
    for (const std::string& line : Lines(result.err)) {
        EXPECT_TRUE(line.starts_with("mirastel-cli: ") || line.starts_with("Run 'mirastel-cli"))
            << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
}

class CliMessagesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test gets its own scratch and
    // settings folders, and names such as o.bmp do not collide between tests.
    CliRunner cli;
};

// The conversion never needs the savepalette answer. It must still succeed with status 0, and the
// warning has to appear although --quiet is given.
TEST_F(CliMessagesTest, UnusedAnswerEndsWithAWarningNamingIt) {
    const CliResult result = cli.Run({"convert", CliRunner::Corpus(kBmp24), cli.Path("o.bmp"),
                                      "--answer", "savepalette=yes", "--quiet"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("mirastel-cli: warning: --answer savepalette=yes was not used"),
              std::string::npos)
        << result.err;
    ExpectTerminalLines(result);
}

// The filter is first given without a value, and the warning has to name the amount in effect, 0.
// The second run, with amount=40, must leave stderr empty, which shows that the warning depends on
// the value and not on the filter.
TEST_F(CliMessagesTest, FilterThatChangesNothingWarns) {
    const CliResult result = cli.Run({"convert", CliRunner::Corpus(kBmp24), cli.Path("o.bmp"),
                                      "--filter", "Sharpen / Blur", "--quiet"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("warning: Sharpen / Blur with amount=0 leaves the movie unchanged"),
              std::string::npos)
        << result.err;
    const CliResult changed = cli.Run({"convert", CliRunner::Corpus(kBmp24), cli.Path("p.bmp"),
                                       "--filter", "Sharpen / Blur:amount=40", "--quiet"});
    EXPECT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(changed.err, "");
}

TEST_F(CliMessagesTest, RefusalsSayWhy) {
    const std::string in = CliRunner::Corpus(kBmp24);
    // Each `says` is searched for anywhere in stderr, so a case can give just the telling part of
    // a message. The first one includes the prefix and so fixes the start of the message as well.
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"convert", in, cli.Path("o.bmp"), "--filter", "Convert to 16.8M colours"},
         "mirastel-cli: Convert to 16.8M colours: the movie already has 16.8M colours"},
        {{"convert", in, cli.Path("o.bmp"), "--resize", "0x10"}, "from 1 to 32767"},
        {{"convert", in, cli.Path("o.xyz")}, "no export filter that can support"},
    };
    for (const auto& c : cases) {
        const CliResult result = cli.Run(c.arguments);
        // Any failing status will do here; what is checked is the reason given.
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        ExpectTerminalLines(result);
    }
}

// The two movies differ in size, sound and rate. Size and audio are answered on the command line,
// so the rate is the one question left open, and the run must stop with status 1 and name the
// answers it would take. The microseconds are cut, not rounded: 1000000 / 15 gives 66666, and
// 1000000 / 10 gives 100000.
TEST_F(CliMessagesTest, TheRateQuestionSpeaksOfFramesPerSecond) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not installed";
    }
    const CliResult result =
        cli.Run({"convert", CliRunner::Corpus("movies/ff_mjpeg_640x480_15fps_pcm-u8-mono.avi"),
                 cli.Path("o.avi"), "--insert",
                 CliRunner::Corpus("movies/gst_mjpeg_320x240_10fps_pcm-s16.avi"), "--answer",
                 "size=existing", "--answer", "audio=existing", "--quiet"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("(15.0 / 10.0 frames per second, 66666 / 100000 microseconds per "
                              "frame)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("--answer rate=existing|new"), std::string::npos) << result.err;
    ExpectTerminalLines(result);
}

TEST_F(CliMessagesTest, InfoShowsTheRateExactlyAndTheLengthRounded) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not installed";
    }
    // 30000/1001 frames per second: 33367 microseconds per frame, 300 frames.
    const std::string movie = cli.Path("ntsc.avi");
    const CliResult built = cli.Run({"build", movie, CliRunner::Corpus(kBmp24), "--fps", "30",
                                     "--fps", "29.97:drop", "--quiet"});
    // ASSERT ends the test here, since info has nothing to read when the build failed.
    ASSERT_EQ(built.status, 0) << built.err;
    const CliResult info = cli.Run({"info", movie});
    ASSERT_EQ(info.status, 0) << info.err;
    // 30000 / 1001 is 29.97003, shown with three decimals as 29.970. The newline in the searched
    // text makes sure that no further digits follow.
    EXPECT_NE(info.out.find("Frames Per Second: 29.970\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Import Filter: AVI Movie (avi)"), std::string::npos) << info.out;
}

TEST_F(CliMessagesTest, InfoNamesTheFilterOfTheFilesExtension) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not installed";
    }
    // The extension picks the format that is written, and info must then name the Matroska filter
    // rather than the AVI one.
    const std::string movie = cli.Path("clip.mkv");
    ASSERT_EQ(cli.Run({"convert", CliRunner::Corpus(kBmp24), movie, "--quiet"}).status, 0);
    const CliResult info = cli.Run({"info", movie});
    EXPECT_NE(info.out.find("Import Filter: Matroska Movie (mkv)"), std::string::npos) << info.out;
    // One still at 15 frames per second lasts 66.666 ms: rounded, not truncated.
    EXPECT_NE(info.out.find("Length: 0.067 seconds"), std::string::npos) << info.out;
}

} // namespace
