// Variants the shared corpus lacks, as FFmpeg writes them (data/, references by FFmpeg), and
// hand-built files for headers and schemes no installed tool writes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "HXImageFile.h"
#include "image_test_bytes.h"
#include "image_test_support.h"

namespace {

const std::filesystem::path kData = MIRASTEL_IMAGING_DATA_DIR;

std::vector<uint8_t> IndexedRgb(const std::vector<uint8_t>& indices,
                                const std::vector<std::array<uint8_t, 3>>& rgbColours) {
    std::vector<uint8_t> rgb;
    for (uint8_t index : indices) {
        rgb.insert(rgb.end(), rgbColours[index].begin(), rgbColours[index].end());
    }
    return rgb;
}

} // namespace

TEST(ImageVariants, FfmpegWrittenFilesDecodeToTheirReference) {
    std::vector<std::string> columns;
    const auto rows = ReadTable(kData / "index.tsv", columns);
    ASSERT_GE(rows.size(), 15u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        std::filesystem::path path = kData / row[0];
        const auto frame = HXLoadImageFile(path.string());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Width(), std::stoi(row[1]));
        EXPECT_EQ(frame->Height(), std::stoi(row[2]));
        EXPECT_EQ(frame->BitCount(), std::stoi(row[3]));
        HXImageFileInfo info;
        ASSERT_TRUE(HXReadImageFileInfo(path.string(), info));
        EXPECT_EQ(info.width, frame->Width());
        EXPECT_EQ(info.height, frame->Height());
        EXPECT_EQ(info.bitsPerPixel <= 8, frame->BitCount() == 8);
        EXPECT_EQ(FrameToRgb(*frame), ReadBytes(path.replace_extension(".rgb")));
    }
}

// Pixels given top row first as palette indices; each case builds the file around them.
TEST(ImageVariants, HandBuiltBitmapsDecode) {
    const std::vector<std::array<uint8_t, 3>> colours = {{0, 0, 0},   {255, 0, 0}, {0, 255, 0},
                                                         {0, 0, 255}, {9, 8, 7},   {200, 100, 50}};
    const std::vector<uint8_t> picture = {0, 1, 2, 3, 4, // 5 x 3, odd width
                                          5, 4, 3, 2, 1, 1, 1, 1, 5, 5};
    const std::vector<uint8_t> expected = IndexedRgb(picture, colours);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"core header, 4 bits", BuildBmp({.headerSize = 12, .bits = 4}, colours, picture, 5, 3)},
        {"core header, 8 bits", BuildBmp({.headerSize = 12, .bits = 8}, colours, picture, 5, 3)},
        {"info header, 4 bits", BuildBmp({.bits = 4}, colours, picture, 5, 3)},
        {"info header, 2 bits",
         BuildBmp({.bits = 2}, {colours[0], colours[1], colours[2], colours[3]},
                  {0, 1, 2, 3, 0, 3, 2, 1, 0, 3, 1, 1, 1, 2, 2}, 5, 3)},
        {"top-down 8 bits", BuildBmp({.bits = 8, .topDown = true}, colours, picture, 5, 3)},
        {"v4 header 8 bits", BuildBmp({.headerSize = 108, .bits = 8}, colours, picture, 5, 3)},
        {"RLE8", BuildBmp({.bits = 8, .compression = 1}, colours, picture, 5, 3)},
        {"RLE4 odd width", BuildBmp({.bits = 4, .compression = 2}, colours, picture, 5, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = HXDecodeImage(c.bytes, HXImageFileType::Bmp);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->BitCount(), 8);
        if (std::string(c.name) == "info header, 2 bits") {
            EXPECT_EQ(FrameToRgb(*frame),
                      IndexedRgb({0, 1, 2, 3, 0, 3, 2, 1, 0, 3, 1, 1, 1, 2, 2}, colours));
        } else {
            EXPECT_EQ(FrameToRgb(*frame), expected);
        }
    }
}

TEST(ImageVariants, RunLengthBitmapsHonourJumpsAndEarlyEnds) {
    // 4 x 3 RLE8: the top row is left out by ending the picture early; a jump skips pixels.
    const std::vector<std::array<uint8_t, 3>> colours = {{10, 10, 10}, {1, 2, 3}, {4, 5, 6}};
    const std::vector<uint8_t> rle = {2, 1, 0, 2, 1, 0, 1, 2, 0, 0, // bottom: 1 1 _ 2
                                      0, 3, 2, 1, 2, 0, 1, 0,       // literal 2 1 2, then 0
                                      0, 1};
    const auto bytes = BuildBmpWithData({.bits = 8, .compression = 1}, colours, 4, 3, rle);
    const auto frame = HXDecodeImage(bytes, HXImageFileType::Bmp);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FrameToRgb(*frame), IndexedRgb({0, 0, 0, 0, 2, 1, 2, 0, 1, 1, 0, 2}, colours));
}

TEST(ImageVariants, MaskedBitmapsUseTheirMasks) {
    // One 2 x 1 row of 32-bit pixels with red in the low byte and an alpha byte on top.
    const std::vector<uint8_t> pixels = {0x11, 0x22, 0x33, 0x80, 0xFF, 0x00, 0x7F, 0x00};
    const std::array<uint32_t, 4> masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    for (uint32_t headerSize : {40u, 108u, 124u}) {
        SCOPED_TRACE(headerSize);
        const auto bytes = BuildMaskedBmp(headerSize, 32, masks, 2, 1, pixels);
        const auto frame = HXDecodeImage(bytes, HXImageFileType::Bmp);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->BitCount(), 24);
        EXPECT_EQ(FrameToRgb(*frame), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF, 0x00, 0x7F}));
    }
    // 16-bit 5-6-5: full-scale channels become 255, one step of green becomes 4.
    const auto bytes =
        BuildMaskedBmp(40, 16, {0xF800, 0x07E0, 0x001F, 0}, 2, 1, {0x00, 0xF8, 0x20, 0x00});
    const auto frame = HXDecodeImage(bytes, HXImageFileType::Bmp);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FrameToRgb(*frame), (std::vector<uint8_t>{255, 0, 0, 0, 4, 0}));
}

TEST(ImageVariants, HandBuiltTargasDecode) {
    // 3 x 2, colour map starting at entry 16 with 16-bit entries, right-to-left, top origin.
    {
        std::vector<uint8_t> tga = TgaHeader(1, 1, 16, 2, 16, 3, 2, 8, 0x30);
        PutLE16(tga, 0x7C00); // red
        PutLE16(tga, 0x001F); // blue
        tga.insert(tga.end(), {16, 16, 17, 17, 16, 17});
        const auto frame = HXDecodeImage(tga, HXImageFileType::Tga);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->BitCount(), 8);
        EXPECT_EQ(FrameToRgb(*frame), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0,
                                                            255, 255, 0, 0, 0, 0, 255}));
    }
    // Greyscale with alpha (16 bits), run-length, bottom origin, a packet crossing rows.
    {
        std::vector<uint8_t> tga = TgaHeader(11, 0, 0, 0, 0, 2, 2, 16, 0);
        tga.insert(tga.end(), {0x82, 50, 0xFF, 0x00, 200, 0x00});
        const auto frame = HXDecodeImage(tga, HXImageFileType::Tga);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->BitCount(), 8);
        EXPECT_EQ(FrameToRgb(*frame),
                  (std::vector<uint8_t>{50, 50, 50, 200, 200, 200, 50, 50, 50, 50, 50, 50}));
    }
}

TEST(ImageVariants, HandBuiltPcxDecode) {
    const std::vector<std::array<uint8_t, 3>> ega = {
        {0, 0, 0},    {1, 1, 1},    {2, 2, 2},    {3, 3, 3},   {4, 4, 4},    {5, 5, 5},
        {6, 6, 6},    {7, 7, 7},    {8, 8, 8},    {9, 9, 9},   {10, 10, 10}, {11, 11, 11},
        {12, 12, 12}, {13, 13, 13}, {14, 14, 14}, {15, 15, 15}};
    // 3 x 1 with four 1-bit planes: indices 1, 10, 15.
    {
        std::vector<uint8_t> pcx = PcxHeader(1, 1, 4, 2, 3, 1, ega);
        pcx.insert(pcx.end(), {0xA0, 0x00, 0x60, 0x00, 0x20, 0x00, 0x60, 0x00});
        const auto frame = HXDecodeImage(pcx, HXImageFileType::Pcx);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(FrameToRgb(*frame), IndexedRgb({1, 10, 15}, ega));
    }
    // 4-bit packed, uncompressed: 3 x 2.
    {
        std::vector<uint8_t> pcx = PcxHeader(0, 4, 1, 2, 3, 2, ega);
        pcx.insert(pcx.end(), {0x12, 0x30, 0xFE, 0xD0});
        const auto frame = HXDecodeImage(pcx, HXImageFileType::Pcx);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(FrameToRgb(*frame), IndexedRgb({1, 2, 3, 15, 14, 13}, ega));
    }
    // 32 bits as four planes (alpha dropped), a run carried from the first line into the next.
    {
        std::vector<uint8_t> pcx = PcxHeader(1, 8, 4, 2, 1, 2, {});
        // Nine bytes of 7 fill line 1 and the first byte of line 2; filler bytes are 9, 8, 0xC8.
        pcx.insert(pcx.end(), {0xC9, 7, 9, 5, 8, 6, 0xC1, 0xC8, 0xC2, 0});
        const auto frame = HXDecodeImage(pcx, HXImageFileType::Pcx);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->BitCount(), 24);
        // Line 1: R=7 G=7 B=7, line 2 (byte 0 of red was the carried 7): R=7 G=5 B=6.
        EXPECT_EQ(FrameToRgb(*frame), (std::vector<uint8_t>{7, 7, 7, 7, 5, 6}));
    }
}
