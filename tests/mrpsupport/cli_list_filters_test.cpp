// Texture and Watermark applied by mirastel-cli with installed bitmaps from their list files
// give what the blend formulas, computed here on the reference decodes, give.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "program_folder.h"

namespace {

// The list file: a 16-bit count, then each path as a length byte and its characters.
void WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& paths) {
    std::string bytes;
    bytes += static_cast<char>(paths.size() & 0xFF);
    bytes += static_cast<char>(paths.size() >> 8);
    for (const std::string& path : paths) {
        bytes += static_cast<char>(path.size());
        bytes += path;
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

struct Picture {
    std::string name;
    int width;
    int height;
    mrptest::RgbImage rgb;
    // Red, green or blue of the pixel at column x of bottom-up row y.
    int At(int x, int yUp, int channel) const {
        return rgb.rgb[static_cast<std::size_t>(((height - 1 - yUp) * width + x) * 3 + channel)];
    }
};

Picture Load(const std::string& name, int width, int height) {
    return {name, width, height, mrptest::ReadReference(name, width, height)};
}

int Clamp(float value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

// The expected output at (x, bottom-up y) for one channel; tiles start at the bottom left.
using Blend = int (*)(const Picture& frame, const Picture& tile, int x, int y, int c, float level);

int TextureBlend(const Picture& frame, const Picture& tile, int x, int y, int c, float level) {
    const int tx = x % tile.width;
    const int ty = y % tile.height;
    const int a = (frame.At(x, y, 0) + frame.At(x, y, 1) + frame.At(x, y, 2) + 1) / 3;
    const int t = (tile.At(tx, ty, 0) + tile.At(tx, ty, 1) + tile.At(tx, ty, 2) + 1) / 3;
    const int shift = static_cast<int>(static_cast<float>(t - a) * level);
    return std::clamp(frame.At(x, y, c) + shift, 0, 255);
}

int WatermarkBlend(const Picture& frame, const Picture& tile, int x, int y, int c, float level) {
    const float mark = static_cast<float>(tile.At(x % tile.width, y % tile.height, c));
    return Clamp(mark * level + static_cast<float>(frame.At(x, y, c)));
}

int CountWrong(const mrptest::RgbImage& out, const Picture& frame, const Picture& tile, Blend blend,
               float level) {
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int got = out.rgb[static_cast<std::size_t>(
                    ((frame.height - 1 - y) * frame.width + x) * 3 + c)];
                wrong += got != blend(frame, tile, x, y, c, level);
            }
        }
    }
    return wrong;
}

class CliListFilters : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(mrptest::CorpusImage("im_bmp3-24_64x48_grad.rgb"))) {
            GTEST_SKIP() << "no corpus";
        }
        folder.AddPlugin("texture.so");
        folder.AddPlugin("watermark.so");
        // Inside the program's folder, so the list stores it as RELATIVE.
        std::filesystem::create_directories(folder.Root() / "bin" / "textures");
        std::filesystem::copy_file(mrptest::CorpusImage("pil_bmp-8_5x3_exact15.bmp"),
                                   folder.Root() / "bin" / "textures" / "dots.bmp");
        WriteListFile(folder.Filters() / "Texture.bin",
                      {"RELATIVE/textures/missing.bmp", "RELATIVE/textures/dots.bmp"});
        WriteListFile(folder.Filters() / "Watermark.bin",
                      {mrptest::CorpusImage("pil_bmp-24_3x2_exact.bmp"),
                       mrptest::CorpusImage("script_bmp-topdown-24_5x3_exact15.bmp")});
    }
    mrptest::RunResult Convert(const std::string& in, const std::string& filter) const {
        // A 256-colour movie is converted to 16.8M colours first, as the filter asks.
        return folder.Run({"convert", mrptest::CorpusImage(in), folder.Path("out.bmp"), "--filter",
                           filter, "--answer", "convert=yes"});
    }
    mrptest::ProgramFolder folder;
};

} // namespace

TEST_F(CliListFilters, TextureAndWatermarkFollowTheBlendFormulas) {
    const Picture frame = Load("im_bmp3-24_64x48_grad", 64, 48);
    const Picture frame8 = Load("im_bmp3-8_64x48_256c", 64, 48);
    const Picture dots = Load("pil_bmp-8_5x3_exact15", 5, 3);
    const Picture small = Load("pil_bmp-24_3x2_exact", 3, 2);
    const Picture topDown = Load("script_bmp-topdown-24_5x3_exact15", 5, 3);
    struct Case {
        const Picture& frame;
        std::string filter;
        const Picture& tile;
        Blend blend;
        int percent; // the level as the plug-in reads it: percent x 0.01
    };
    const std::vector<Case> cases = {
        // The missing first entry was dropped when the list was read: dots is entry 0.
        {frame, "Texture", dots, TextureBlend, 50},
        {frame8, "Texture:level=85", dots, TextureBlend, 85},
        {frame, "Watermark:level=30", small, WatermarkBlend, 30},
        {frame, "Watermark:entry=1,level=100", topDown, WatermarkBlend, 100},
        {frame8, "Watermark:entry=1,level=7", topDown, WatermarkBlend, 7},
    };
    for (const Case& c : cases) {
        const mrptest::RunResult run = Convert(c.frame.name + ".bmp", c.filter);
        ASSERT_EQ(run.status, 0) << c.filter << ": " << run.err;
        const mrptest::RgbImage out = mrptest::ReadBmpRgb(folder.Path("out.bmp"));
        ASSERT_EQ(out.width, 64) << c.filter;
        EXPECT_EQ(CountWrong(out, c.frame, c.tile, c.blend, static_cast<float>(c.percent) * 0.01F),
                  0)
            << c.frame.name << " " << c.filter;
    }
}

TEST_F(CliListFilters, BadListsAndBitmapsFailCleanly) {
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::string listBytes; // used when list is empty
    };
    std::ofstream(folder.Path("bin/textures/fake.bmp"), std::ios::binary) << "BM not really";
    for (const Case& c : {Case{"not a bitmap", {"RELATIVE/textures/fake.bmp"}, {}},
                          Case{"damaged list", {}, std::string("\x05\x00\x09/tmp", 6)}}) {
        if (c.list.empty()) {
            std::ofstream(folder.Filters() / "Texture.bin", std::ios::binary) << c.listBytes;
        } else {
            WriteListFile(folder.Filters() / "Texture.bin", c.list);
        }
        const mrptest::RunResult run = Convert("im_bmp3-24_64x48_grad.bmp", "Texture");
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path("out.bmp"))) << c.what;
    }
    const mrptest::RunResult bad = Convert("im_bmp3-24_64x48_grad.bmp", "Texture:level=101");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("level must be a whole number from 0 to 100"), std::string::npos);
}
