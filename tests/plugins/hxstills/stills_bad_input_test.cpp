// Files the plug-in must refuse: cut short, damaged or claiming a huge picture. Each is
// refused with a message naming the file and nothing is saved from it. A 16-bit PNG with alpha
// is read as 24-bit colour and said so once.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli_runner.h"
#include "stills_tools.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::string& bytes, std::size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * (count - 1 - i)));
    }
}

// How a good file is spoiled.
enum class Spoil {
    CutInHalf,
    HugePngHeader,
    HugeJpegFrame,
    FlippedPixels,
    FlippedHeader,
    FlippedTiffDirectory
};

std::string Spoiled(std::string bytes, Spoil how) {
    switch (how) {
    case Spoil::CutInHalf:
        bytes.resize(bytes.size() / 2);
        break;
    case Spoil::HugePngHeader:
        // IHDR's width and height, with the chunk's CRC made right again.
        PutBigEndian(bytes, 16, 30000, 4);
        PutBigEndian(bytes, 20, 30000, 4);
        PutBigEndian(bytes, 29, Crc32(bytes, 12, 17), 4);
        break;
    case Spoil::HugeJpegFrame: {
        const std::size_t frame = bytes.find("\xff\xc0");
        if (frame != std::string::npos) {
            PutBigEndian(bytes, frame + 5, 65000, 2);
            PutBigEndian(bytes, frame + 7, 65000, 2);
        }
        break;
    }
    case Spoil::FlippedPixels:
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) {
            bytes[i] = static_cast<char>(~bytes[i]);
        }
        break;
    case Spoil::FlippedHeader:
        // Past the signature: the format's own header and the start of the picture's data.
        // (Damage deep inside lossy WebP or PackBits data has no check that could find it.)
        for (std::size_t i = 12; i < 40 && i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(~bytes[i]);
        }
        break;
    case Spoil::FlippedTiffDirectory:
        // The offset of the first directory, which then lies past the file's end.
        for (std::size_t i = 4; i < 8; ++i) {
            bytes[i] = static_cast<char>(~bytes[i]);
        }
        break;
    }
    return bytes;
}

struct BadFile {
    const char* name;
    const char* good; // the extension of the good file it is made from
    Spoil spoil;
};

class StillsBadInput : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        if (!HasTool("ffmpeg")) {
            GTEST_SKIP() << "ffmpeg makes the good files";
        }
    }
    CliRunner runner;
};

TEST_P(StillsBadInput, IsRefusedWithItsNameAndNothingIsSaved) {
    const BadFile& bad = GetParam();
    const std::string good = runner.Path(std::string("good.") + bad.good);
    // Noise compresses badly, so the pixel data fills most of the file.
    const std::string make =
        "ffmpeg -v error -f lavfi -i 'nullsrc=s=96x64,geq=random(1)*255:128:128' "
        "-frames:v 1 -pix_fmt " +
        std::string(std::string(bad.good) == "jpg" ? "yuvj420p" : "rgb24") + " -y " + Quoted(good);
    if (RunCommand(make).status != 0 || !fs::exists(good)) {
        GTEST_SKIP() << "ffmpeg cannot write " << bad.good;
    }
    const std::string file = runner.Path(std::string(bad.name) + "." + bad.good);
    WriteBytes(file, Spoiled(ReadBytes(good), bad.spoil));
    const std::string out = runner.Path("out.bmp");
    const CliResult result = runner.Run({"convert", file, out});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    if (bad.spoil == Spoil::HugePngHeader) {
        EXPECT_NE(result.err.find("30000 x 30000 pixels is larger than"), std::string::npos)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(out));
    // The build of a movie from it fails the same way.
    const CliResult built = runner.Run({"build", runner.Path("built.avi"), good, file});
    EXPECT_NE(built.status, 0) << built.err;
    EXPECT_FALSE(fs::exists(runner.Path("built.avi")));
}

INSTANTIATE_TEST_SUITE_P(Files, StillsBadInput,
                         ::testing::Values(BadFile{"truncated", "png", Spoil::CutInHalf},
                                           BadFile{"huge", "png", Spoil::HugePngHeader},
                                           BadFile{"damaged", "png", Spoil::FlippedPixels},
                                           BadFile{"truncated", "jpg", Spoil::CutInHalf},
                                           BadFile{"huge", "jpg", Spoil::HugeJpegFrame},
                                           BadFile{"truncated", "tif", Spoil::CutInHalf},
                                           BadFile{"damaged", "tif", Spoil::FlippedTiffDirectory},
                                           BadFile{"truncated", "webp", Spoil::CutInHalf},
                                           BadFile{"damaged", "webp", Spoil::FlippedHeader}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" +
                                    std::string(info.param.good);
                         });

TEST(StillsDepth, ASixteenBitPngWithAlphaReadsAsColourAndSaysSoOnce) {
    if (!HasTool("convert") || !HasTool("ffmpeg")) {
        GTEST_SKIP() << "ImageMagick makes the file, ffmpeg decodes it";
    }
    CliRunner runner;
    const std::string deep = runner.Path("deep.png");
    ASSERT_EQ(RunCommand("convert -size 40x30 gradient:'rgba(255,0,0,0.5)-rgba(0,0,255,1)' "
                         "-depth 16 PNG64:" +
                         Quoted(deep))
                  .status,
              0);
    const std::string out = runner.Path("out.bmp");
    // Two stills of the same file: the note comes once.
    const CliResult built = runner.Run({"build", out, deep, deep});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string note = "has 16 bits a sample and an alpha channel";
    const std::size_t first = built.err.find(note);
    EXPECT_NE(first, std::string::npos) << built.err;
    EXPECT_EQ(built.err.find(note, first + 1), std::string::npos) << built.err;
    const std::string frame = runner.Path("out0.bmp");
    ASSERT_TRUE(fs::exists(frame));
    EXPECT_EQ(ProbedPicture(frame), "bmp,40,30,bgr24");
    // The colour is ffmpeg's of the same file with its alpha left out.
    const CommandResult expected = RunCommand("ffmpeg -v error -i " + Quoted(deep) +
                                              " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    EXPECT_LE(LargestDifference(DecodedRgb(frame), expected.out), 1);
}

} // namespace
