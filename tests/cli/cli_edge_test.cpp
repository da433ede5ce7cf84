// mirastel-cli on inputs at the edges: the colour reduction of a single picture, frames that
// cannot be read, stills of several sizes, movies of another rate and edits that would make a
// movie too long.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int red;
    int green;
    int blue;
    bool operator==(const Rgb&) const = default;
};

uint32_t Little(const std::string& data, std::size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes && at + i < data.size(); ++i) {
        value |= uint32_t{static_cast<uint8_t>(data[at + i])} << (8 * i);
    }
    return value;
}

// The colour of the bottom-left pixel of an uncompressed 8-bit BMP, through its colour table.
Rgb FirstPaletteColour(const std::string& path) {
    const std::string data = ReadFileText(path);
    if (data.size() < 54 || Little(data, 28, 2) != 8) {
        return {-1, -1, -1};
    }
    const std::size_t table = 14 + Little(data, 14, 4);
    const std::size_t index = static_cast<uint8_t>(data[Little(data, 10, 4)]);
    const std::size_t entry = table + 4 * index;
    if (entry + 3 > data.size()) {
        return {-1, -1, -1};
    }
    return {static_cast<uint8_t>(data[entry + 2]), static_cast<uint8_t>(data[entry + 1]),
            static_cast<uint8_t>(data[entry])};
}

bool WriteOnePixelBitmap(const std::string& path, Rgb colour) {
    std::string data = "BM";
    auto put = [&data](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            data += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(58, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(1, 4);
    put(1, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(4, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    data += static_cast<char>(colour.blue);
    data += static_cast<char>(colour.green);
    data += static_cast<char>(colour.red);
    data += '\0';
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// The 216 colours of a 6 x 6 x 6 cube, as a JASC palette file.
bool WriteCubePalette(const std::string& path) {
    std::ofstream out(path);
    out << "JASC-PAL\n0100\n216\n";
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                out << r * 51 << ' ' << g * 51 << ' ' << b * 51 << '\n';
            }
        }
    }
    return static_cast<bool>(out);
}

class CliEdgeTest : public ::testing::Test {
protected:
    bool HasFilter(const std::string& name) const {
        return cli.Run({"filters"}).out.find(name) != std::string::npos;
    }

    CliRunner cli;
};

TEST_F(CliEdgeTest, OnePictureIsReducedToItsNearestColourOnce) {
    if (!HasFilter("Convert to 256 colours")) {
        GTEST_SKIP() << "the colour-reduction plug-in is not installed";
    }
    const std::string in = cli.Path("one.bmp");
    const std::string palette = cli.Path("cube.pal");
    ASSERT_TRUE(WriteOnePixelBitmap(in, {130, 183, 14}));
    ASSERT_TRUE(WriteCubePalette(palette));
    // One pass of error diffusion over a single pixel is the nearest colour of the palette.
    const Rgb nearest{153, 204, 0};
    const std::string filter = "Convert to 256 colours:palette=" + palette;
    const CliResult converted = cli.Run({"convert", in, cli.Path("out.bmp"), "--filter", filter});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(FirstPaletteColour(cli.Path("out.bmp")), nearest);
}

// The script names the step for what it does to the movie's depth.
TEST_F(CliEdgeTest, ResizeOfAPalettedMovieIsNotCalledResample) {
    const struct {
        std::string in;
        std::string step;
    } cases[] = {{"images/im_bmp3-8_64x48_256c.bmp", "\tResize 32 x 24\n"},
                 {"images/im_bmp3-24_64x48_grad.bmp", "\tResample 32 x 24\n"}};
    for (const auto& c : cases) {
        const CliResult result = cli.Run({"convert", CliRunner::Corpus(c.in), cli.Path("out.bmp"),
                                          "--resize", "32x24", "--script"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.step), std::string::npos) << result.out;
    }
}

// A sound file with no sound in it has nothing to save, and says so for the file the user named,
// whether that file is new or is being replaced.
TEST_F(CliEdgeTest, AnEmptyMovieIsNotReportedAsAFullDisk) {
    const std::string empty = cli.Path("empty.wav");
    {
        std::ofstream out(empty, std::ios::binary);
        const char header[44] = {'R', 'I', 'F', 'F', 36,  0,   0,   0,   'W', 'A', 'V',
                                 'E', 'f', 'm', 't', ' ', 16,  0,   0,   0,   1,   0,
                                 1,   0,   34,  86,  0,   0,   68,  -84, 0,   0,   2,
                                 0,   16,  0,   'd', 'a', 't', 'a', 0,   0,   0,   0};
        out.write(header, sizeof(header));
    }
    const std::string existing = cli.Path("existing.wav");
    fs::copy_file(CliRunner::Corpus("sound/ff_pcm-s16_mono_22050_bitexact.wav"), existing);
    for (const std::string& target : {cli.Path("new.wav"), existing}) {
        const CliResult result = cli.Run({"convert", empty, target});
        EXPECT_EQ(result.status, 1) << target;
        EXPECT_NE(result.err.find("Mirastel cannot save the file " + target +
                                  ". The movie has no frames to save."),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("space"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("MRP"), std::string::npos) << result.err;
    }
}

// 31 ping-pongs of one picture would make 2^31 frames, one more than a 32-bit count holds: the
// last is refused with a message and nothing is written.
TEST_F(CliEdgeTest, PingPongsPastTheFrameRangeAreRefused) {
    std::vector<std::string> arguments = {
        "convert", CliRunner::Corpus("images/im_bmp3-24_64x48_grad.bmp"), cli.Path("long.bmp")};
    for (int i = 0; i < 31; ++i) {
        arguments.push_back("--pingpong");
    }
    const CliResult result = cli.Run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("more than 2147483647 frames"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(cli.Path("long.bmp")));
}

} // namespace
