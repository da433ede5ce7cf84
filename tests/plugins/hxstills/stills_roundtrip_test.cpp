// Single stills through the tool and the plug-in: each format written from a 24-bit and an
// 8-bit movie, checked by ffmpeg's decode, then read back by the tool. The filters are listed.
// (A name ending in .webp reaches the WebM movie export first, which shares its three letters;
// the WebP export is chosen by its type in Save As, tested with the editor's dialogs.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "stills_tools.h"

namespace {

namespace fs = std::filesystem;

const std::string kPaletteMovie = "movies/ff_rawvideo-pal8_160x120_10fps.avi";

struct Written {
    const char* extension;
    const char* probed; // codec and layout as ffprobe names them, after "codec,width,height,"
    int tolerance;      // mean difference of a byte allowed against the source (0: exact)
};

class StillsRoundTrip : public ::testing::TestWithParam<Written> {
protected:
    void SetUp() override {
        if (!HasTool("ffmpeg") || !HasTool("ffprobe")) {
            GTEST_SKIP() << "ffmpeg and ffprobe check what the plug-in wrote";
        }
    }
    CliRunner runner;
};

// An odd width, so that rows are padded in the frame and not in the file.
constexpr int kWidth = 61;
constexpr int kHeight = 37;

double MeanDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

TEST_P(StillsRoundTrip, AColourStillIsWrittenAndReadBack) {
    const Written& format = GetParam();
    const std::string source = runner.Path("source.bmp");
    ASSERT_TRUE(WriteTestBitmap(source, kWidth, kHeight, 3));
    const std::string still = runner.Path(std::string("still.") + format.extension);
    const CliResult saved = runner.Run({"convert", source, still});
    if (saved.status != 0 && saved.err.find("no export filter") != std::string::npos) {
        GTEST_SKIP() << "FFmpeg has no encoder for " << format.extension;
    }
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ProbedPicture(still), std::string(format.probed));
    const std::string expected = DecodedRgb(source);
    const std::string written = DecodedRgb(still);
    if (format.tolerance == 0) {
        EXPECT_EQ(written, expected);
    } else {
        EXPECT_LE(MeanDifference(written, expected), format.tolerance);
    }
    // Read back by the tool: the same pixels as ffmpeg decodes from the still.
    const std::string back = runner.Path("back.bmp");
    const CliResult read = runner.Run({"convert", still, back});
    ASSERT_EQ(read.status, 0) << read.err;
    if (format.tolerance == 0) {
        EXPECT_EQ(DecodedRgb(back), written);
    } else {
        EXPECT_LE(MeanDifference(DecodedRgb(back), written), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, StillsRoundTrip,
                         ::testing::Values(Written{"png", "png,61,37,rgb24", 0},
                                           Written{"tif", "tiff,61,37,rgb24", 0},
                                           Written{"jpg", "mjpeg,61,37,yuvj420p", 12}),
                         [](const auto& info) { return std::string(info.param.extension); });

class Stills : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasTool("ffmpeg") || !HasTool("ffprobe")) {
            GTEST_SKIP() << "ffmpeg and ffprobe check what the plug-in wrote";
        }
    }
    CliRunner runner;
};

TEST_F(Stills, AnEightBitFrameIsAPalettePngWithItsColours) {
    const std::string movie = CliRunner::Corpus(kPaletteMovie);
    const std::string png = runner.Path("frame.png");
    const std::string bmp = runner.Path("frame.bmp");
    ASSERT_EQ(runner.Run({"frame", movie, "3", png}).status, 0);
    ASSERT_EQ(runner.Run({"frame", movie, "3", bmp}).status, 0);
    EXPECT_EQ(ProbedPicture(png), "png,160,120,pal8");
    EXPECT_EQ(DecodedRgb(png), DecodedRgb(bmp));
    // Read back as an 8-bit movie with the same colours.
    const CliResult info = runner.Run({"info", png});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("256"), std::string::npos) << info.out;
}

TEST_F(Stills, AWebPFileIsReadAsAStill) {
    const std::string source = runner.Path("source.bmp");
    ASSERT_TRUE(WriteTestBitmap(source, kWidth, kHeight, 4));
    const std::string webp = runner.Path("still.webp");
    if (RunCommand("ffmpeg -v error -i " + Quoted(source) + " -c:v libwebp -lossless 1 -y " +
                   Quoted(webp))
            .status != 0) {
        GTEST_SKIP() << "ffmpeg cannot write WebP";
    }
    const std::string back = runner.Path("back.bmp");
    const CliResult read = runner.Run({"convert", webp, back});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(DecodedRgb(back), DecodedRgb(source));
}

TEST_F(Stills, JpegQualityIsANamedOption) {
    const std::string source = runner.Path("source.bmp");
    ASSERT_TRUE(WriteTestBitmap(source, 160, 120, 5));
    const std::string fine = runner.Path("fine.jpg");
    const std::string coarse = runner.Path("coarse.jpg");
    ASSERT_EQ(runner.Run({"convert", source, fine, "--export-option", "quality=98"}).status, 0);
    ASSERT_EQ(runner.Run({"convert", source, coarse, "--export-option", "quality=5"}).status, 0);
    EXPECT_GT(fs::file_size(fine), 2 * fs::file_size(coarse));
    const CliResult refused =
        runner.Run({"convert", source, runner.Path("bad.jpg"), "--export-option", "quality=101"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("1 to 100"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(runner.Path("bad.jpg")));
}

TEST_F(Stills, TheFiltersAreListedWithTheirExtensions) {
    const CliResult listed = runner.Run({"filters"});
    ASSERT_EQ(listed.status, 0);
    for (const char* name : {"PNG Image", "JPEG Image", "TIFF Image"}) {
        EXPECT_NE(listed.out.find(name), std::string::npos) << name << "\n" << listed.out;
    }
    const CliResult json = runner.Run({"filters", "--json"});
    for (const char* extension : {"\"png\"", "\"jpg\"", "\"tif\""}) {
        EXPECT_NE(json.out.find(extension), std::string::npos) << extension;
    }
}

} // namespace
