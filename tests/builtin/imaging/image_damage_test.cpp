// Damaged and hostile input: every reader refuses it or reads it without stepping outside the
// bytes it was given (the sanitizer build turns any stray read into a failure).
#include <gtest/gtest.h>

#include <filesystem>

#include "HXImageFile.h"
#include "image_test_bytes.h"
#include "image_test_support.h"

namespace {

// Feeds the decoder truncated, corrupted and hand-built BMP, TGA and PCX data straight from
// memory. The first two tests run over sample files from two folders and mostly ask that decoding
// stays within its buffer, whether or not it yields a frame. The later ones build small files with
// a single lie in them and demand a null result. The list is sorted because directory iteration
// has no fixed order, which keeps runs comparable.
std::vector<std::filesystem::path> AllSampleFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : {std::filesystem::path(MIRASTEL_CORPUS_DIR) / "images",
                               std::filesystem::path(MIRASTEL_IMAGING_DATA_DIR)}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (extension == ".bmp" || extension == ".tga" || extension == ".pcx") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The result of the extension lookup is ignored, so a name it doesn't know would be treated as
// Targa. The sample list holds just the three known extensions.
HXImageFileType TypeOf(const std::filesystem::path& path) {
    HXImageFileType type = HXImageFileType::Tga;
    HXImageFileTypeFromExtension(path.string(), type);
    return type;
}

// Decodes a private copy of exactly `length` bytes, so reading past it is a heap overflow.
bool DecodesPrefix(const std::vector<uint8_t>& bytes, std::size_t length, HXImageFileType type) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
    const auto frame = HXDecodeImage(prefix, type);
    return frame != nullptr;
}

// Four entries make 0 to 3 the valid indexes. The cases below cut the table to two entries to push
// indexes 2 and 3 of the same picture out of range.
const std::vector<std::array<uint8_t, 3>> kFourColours = {
    {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};

} // namespace

TEST(ImageDamage, EveryPrefixOfEverySampleIsSafe) {
    const auto files = AllSampleFiles();
    ASSERT_GE(files.size(), 30u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const HXImageFileType type = TypeOf(path);
        // Lengths below 300, where headers lie, are tried one by one; beyond that the step limits
        // the work to about 700 more decodes. A 70000-byte file gets a step of 100, while one
        // under 1400 bytes gets a step of 1 and so has each of its prefixes tried.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 700);
        for (std::size_t length = 0; length < bytes.size(); length += length < 300 ? 1 : step) {
            // The result is dropped on purpose: some formats can still give a picture from a
            // shortened file, so neither outcome is an error here.
            DecodesPrefix(bytes, length, type);
        }
        // Cut anywhere within the pixels of a picture stored in full, a file is refused.
        if (path.filename().string().find("_bmp3-24") != std::string::npos) {
            EXPECT_FALSE(DecodesPrefix(bytes, bytes.size() - 10, type));
        }
    }
}

TEST(ImageDamage, CorruptedHeaderBytesAreSafe) {
    for (const auto& path : AllSampleFiles()) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> original = ReadBytes(path);
        const HXImageFileType type = TypeOf(path);
        const std::size_t span = std::min<std::size_t>(original.size(), 160);
        for (std::size_t at = 0; at < span; ++at) {
            // Each byte is tried as zero, all ones, top bit only, and one more than it was, which
            // wraps 0xFF to 0. The last is the subtle one: a count or size that is off by just
            // one. At 160 positions this comes to at most 640 decodes a file.
            for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80},
                                        static_cast<uint8_t>(original[at] + 1)}) {
                std::vector<uint8_t> bytes = original;
                bytes[at] = value;
                const auto frame = HXDecodeImage(bytes, type);
                // Refusal is fine, but a frame that does come back must have a positive size and
                // one of the two depths the loader produces.
                if (frame != nullptr) {
                    EXPECT_GT(frame->Width(), 0);
                    EXPECT_GT(frame->Height(), 0);
                    EXPECT_TRUE(frame->BitCount() == 8 || frame->BitCount() == 24);
                }
            }
        }
    }
}

TEST(ImageDamage, LyingAndHostileFilesAreRefused) {
    const std::vector<uint8_t> picture = {0, 1, 2, 3, 3, 2};
    std::vector<uint8_t> hugeBmp = BuildBmp({.bits = 8}, kFourColours, picture, 3, 2);
    hugeBmp[18] = 0x00; // 16384 pixels wide, with the data of 3
    hugeBmp[19] = 0x40;
    std::vector<uint8_t> tooManyPixels =
        BuildBmp({.bits = 8, .compression = 1}, kFourColours, picture, 3, 2);
    // 16000 x 16000 is within the size limits, but not from a few bytes of runs.
    tooManyPixels[18] = 0x80;
    // Fields are stored low byte first, so 0x80, 0x3E reads as 0x3E80, which is 16000. Bytes 18
    // and 19 belong to the width, 22 and 23 to the height.
    tooManyPixels[19] = 0x3E;
    tooManyPixels[22] = 0x80;
    tooManyPixels[23] = 0x3E;
    std::vector<uint8_t> negativeWidth = BuildBmp({.bits = 8}, kFourColours, picture, 3, 2);
    // Byte 21 is the top byte of the 32-bit width, so 3 becomes 0xFF000003, which is -16777213 as
    // a signed number.
    negativeWidth[21] = 0xFF;
    // The first mask, 0x00FF00FF, has two separate groups of bits, so no single shift and width
    // can extract the channel.
    std::vector<uint8_t> scrambledMask =
        BuildMaskedBmp(40, 32, {0x00FF00FF, 0xFF00, 0, 0}, 1, 1, {1, 2, 3, 4});
    std::vector<uint8_t> dataInsideTable = BuildBmp({.bits = 8}, kFourColours, picture, 3, 2);
    dataInsideTable[10] = 54 + 2; // pixels said to start within the colour table

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        HXImageFileType type;
    };
    // In the run-length data a pair is a count and a value, and a zero count is an escape: 0 ends
    // the row, 1 ends the picture, 2 moves by the next two bytes, 3 or more starts a literal. So
    // {4, 1} overruns a row of three, and {0, 2, 0, 3} moves down three rows in a picture of two.
    // In the Targa map case, 100 entries starting at 200 would end at 299.
    const Case cases[] = {
        {"bmp index beyond its table",
         BuildBmp({.bits = 8}, {kFourColours[0], kFourColours[1]}, picture, 3, 2),
         HXImageFileType::Bmp},
        {"bmp rle8 index beyond its table",
         BuildBmp({.bits = 8, .compression = 1}, {kFourColours[0], kFourColours[1]}, picture, 3, 2),
         HXImageFileType::Bmp},
        {"bmp rle8 run past the row",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2, {4, 1, 0, 1}),
         HXImageFileType::Bmp},
        {"bmp rle8 literal past the row",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2,
                          {0, 4, 1, 1, 1, 1, 0, 1}),
         HXImageFileType::Bmp},
        {"bmp rle4 run past the row and its padding",
         BuildBmpWithData({.bits = 4, .compression = 2}, kFourColours, 3, 2, {5, 0x11, 0, 1}),
         HXImageFileType::Bmp},
        {"bmp rle8 jump below the picture",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2, {0, 2, 0, 3, 0, 1}),
         HXImageFileType::Bmp},
        {"bmp rle8 rows beyond the picture",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2,
                          {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}),
         HXImageFileType::Bmp},
        {"bmp rle8 literal cut short",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2, {0, 3, 1}),
         HXImageFileType::Bmp},
        {"bmp rle8 without enough rows",
         BuildBmpWithData({.bits = 8, .compression = 1}, kFourColours, 3, 2, {3, 1}),
         HXImageFileType::Bmp},
        {"bmp huge", hugeBmp, HXImageFileType::Bmp},
        {"bmp rle claiming 256 million pixels", tooManyPixels, HXImageFileType::Bmp},
        {"bmp negative width", negativeWidth, HXImageFileType::Bmp},
        {"bmp scattered mask bits", scrambledMask, HXImageFileType::Bmp},
        {"bmp data offset inside the table", dataInsideTable, HXImageFileType::Bmp},
        {"tga map past entry 255", TgaHeader(1, 1, 200, 100, 24, 1, 1, 8, 0), HXImageFileType::Tga},
        {"tga zero width", TgaHeader(2, 0, 0, 0, 0, 0, 1, 24, 0), HXImageFileType::Tga},
        {"tga 8-bit true colour", TgaHeader(2, 0, 0, 0, 0, 1, 1, 8, 0), HXImageFileType::Tga},
        {"tga unknown type", TgaHeader(4, 0, 0, 0, 0, 1, 1, 24, 0), HXImageFileType::Tga},
        {"tga huge", TgaHeader(2, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 24, 0), HXImageFileType::Tga},
        {"pcx 65536 wide", PcxHeader(1, 8, 3, 4, 0, 2, {}), HXImageFileType::Pcx},
        {"pcx lines shorter than the width", PcxHeader(1, 8, 3, 2, 5, 2, {}), HXImageFileType::Pcx},
        {"pcx unsupported depth", PcxHeader(1, 8, 2, 2, 1, 1, {}), HXImageFileType::Pcx},
        {"pcx without data", PcxHeader(1, 8, 3, 2, 1, 1, {}), HXImageFileType::Pcx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HXDecodeImage(c.bytes, c.type), nullptr);
    }
}

TEST(ImageDamage, TargaPacketsPastThePictureOrMapAreRefused) {
    // 2 x 1 colour-mapped, 2 entries.
    std::vector<uint8_t> base = TgaHeader(9, 1, 0, 2, 24, 2, 1, 8, 0);
    base.insert(base.end(), {1, 2, 3, 4, 5, 6});
    std::vector<uint8_t> good = base;
    // The top bit of 0x81 marks a run and the low seven bits hold the count less one: two pixels
    // of index 1. This must decode first, or the refusals below could come from a faulty header
    // instead of the packet.
    good.insert(good.end(), {0x81, 1});
    ASSERT_NE(HXDecodeImage(good, HXImageFileType::Tga), nullptr);

    std::vector<uint8_t> overrun = base;
    overrun.insert(overrun.end(), {0x82, 1}); // three pixels for a picture of two
    EXPECT_EQ(HXDecodeImage(overrun, HXImageFileType::Tga), nullptr);
    std::vector<uint8_t> badIndex = base;
    // The run length fits, but index 2 is one past a map whose entries are 0 and 1.
    badIndex.insert(badIndex.end(), {0x81, 2});
    EXPECT_EQ(HXDecodeImage(badIndex, HXImageFileType::Tga), nullptr);
    std::vector<uint8_t> cut = base;
    // Without the top bit the packet is literal: 0x01 promises two indexes and only one follows.
    cut.insert(cut.end(), {0x01, 1});
    EXPECT_EQ(HXDecodeImage(cut, HXImageFileType::Tga), nullptr);
}

TEST(ImageDamage, NothingIsRecognisedWithoutAType) {
    // The leading bytes 1, 2 match neither the bitmap's "BM" nor the PCX byte 0x0A. Targa has no
    // signature to miss, so noise is not tried as that type.
    const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(HXDecodeImage({}, HXImageFileType::Bmp), nullptr);
    EXPECT_EQ(HXDecodeImage({}, HXImageFileType::Tga), nullptr);
    EXPECT_EQ(HXDecodeImage(noise, HXImageFileType::Bmp), nullptr);
    EXPECT_EQ(HXDecodeImage(noise, HXImageFileType::Pcx), nullptr);
}
