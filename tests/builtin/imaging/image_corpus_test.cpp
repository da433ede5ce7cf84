// Every shared corpus image against its reference decode, and the broken ones refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "HXImageFile.h"
#include "HXStreamInfo.h"
#include "image_test_support.h"

namespace {

const std::filesystem::path kImages = std::filesystem::path(MIRASTEL_CORPUS_DIR) / "images";

struct CorpusImage {
    std::string file;
    std::string reference;
    std::string expected;
    std::string depth;
};

std::vector<CorpusImage> CorpusImages() {
    std::vector<std::string> columns;
    const auto rows = ReadTable(kImages / "index.tsv", columns);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        column[columns[i]] = i;
    }
    std::vector<CorpusImage> images;
    for (const auto& row : rows) {
        images.push_back({row[column.at("file")], row[column.at("ref")], row[column.at("expected")],
                          row[column.at("depth")]});
    }
    return images;
}

std::filesystem::path CorpusPath(const std::string& relative) {
    return kImages.parent_path() / relative;
}

} // namespace

TEST(ImageCorpus, IndexListsImages) {
    ASSERT_GE(CorpusImages().size(), 20u) << "corpus index missing at " << kImages;
}

// All valid variants of the corpus are supported, so even the "read-or-reject" ones must read.
TEST(ImageCorpus, ValidFilesDecodeToTheirReferenceAtTheirDepth) {
    for (const CorpusImage& image : CorpusImages()) {
        if (image.reference.empty()) {
            continue;
        }
        SCOPED_TRACE(image.file);
        const std::string path = CorpusPath(image.file).string();
        const auto frame = HXLoadImageFile(path);
        if (image.expected == "read-safely") {
            continue; // reading what is there or refusing are both right
        }
        ASSERT_NE(frame, nullptr);
        const uint16_t depth = image.depth.find("8-bit") != std::string::npos ? 8 : 24;
        EXPECT_EQ(frame->BitCount(), depth);
        EXPECT_EQ(FrameToRgb(*frame), ReadBytes(CorpusPath(image.reference)));

        HXImageFileInfo info;
        ASSERT_TRUE(HXReadImageFileInfo(path, info));
        EXPECT_EQ(info.width, frame->Width());
        EXPECT_EQ(info.height, frame->Height());
        EXPECT_EQ(info.bitsPerPixel <= 8 ? 8 : 24, depth);
    }
}

TEST(ImageCorpus, BrokenFilesAreRefused) {
    int broken = 0;
    for (const CorpusImage& image : CorpusImages()) {
        if (image.expected != "reject-or-safe") {
            continue;
        }
        SCOPED_TRACE(image.file);
        ++broken;
        EXPECT_EQ(HXLoadImageFile(CorpusPath(image.file).string()), nullptr);
    }
    EXPECT_GT(broken, 0);
}

// The frame-filling form, as an import filter uses it: a frame made from the file's own
// information takes the file; a frame of another size or depth is refused and left alone.
TEST(ImageCorpus, LoadIntoNeedsTheFilesSizeAndDepth) {
    for (const char* name : {"im_bmp3-8_64x48_256c.bmp", "pil_pcx-24_17x9_grad.pcx",
                             "pil_tga-24-topleft_17x9_grad.tga"}) {
        SCOPED_TRACE(name);
        const std::string path = (kImages / name).string();
        HXImageFileInfo info;
        ASSERT_TRUE(HXReadImageFileInfo(path, info));
        const uint16_t depth = info.bitsPerPixel <= 8 ? 8 : 24;
        const MRPBITMAPINFOHEADER header = MakeImageHeader(info.width, info.height, depth);
        HXPackedBitmap frame(&header, 0);
        ASSERT_TRUE(HXLoadImageFileInto(path, frame));
        EXPECT_TRUE(SamePicture(frame, *HXLoadImageFile(path)));

        for (const MRPBITMAPINFOHEADER& other :
             {MakeImageHeader(info.width + 1, info.height, depth),
              MakeImageHeader(info.width, info.height - 1, depth),
              MakeImageHeader(info.width, info.height, depth == 8 ? 24 : 8)}) {
            HXPackedBitmap wrong(&other, 0);
            std::fill_n(wrong.GetBits(), wrong.GetImageSize(), uint8_t{0x5A});
            EXPECT_FALSE(HXLoadImageFileInto(path, wrong));
            EXPECT_EQ(wrong.GetBits()[0], 0x5A);
        }
    }
}

TEST(ImageCorpus, MissingFilesAndFoldersAreRefused) {
    HXImageFileInfo info;
    EXPECT_FALSE(HXReadImageFileInfo((kImages / "no-such-file.bmp").string(), info));
    EXPECT_EQ(HXLoadImageFile((kImages / "no-such-file.bmp").string()), nullptr);
    EXPECT_EQ(HXLoadImageFile(kImages.string()), nullptr);
}

// Bitmap and PCX files are told by their signature whatever their name; Targa, which has
// none, by a .tga name or a name that claims no other type.
TEST(ImageCorpus, TypeIsToldByContentThenByName) {
    ScratchFolder folder("imaging-names");
    const auto copy = [&](const char* from, const char* to) {
        const auto target = folder.Path() / to;
        std::filesystem::copy_file(kImages / from, target);
        return target.string();
    };
    EXPECT_NE(HXLoadImageFile(copy("im_pcx-8_64x48_256c.pcx", "pcx.bmp")), nullptr);
    EXPECT_NE(HXLoadImageFile(copy("pil_bmp-24_3x2_exact.bmp", "bmp.tga")), nullptr);
    EXPECT_NE(HXLoadImageFile(copy("im_tga-24_64x48_grad.tga", "tga.dat")), nullptr);
    EXPECT_NE(HXLoadImageFile(copy("im_tga-24_64x48_grad.tga", "tga")), nullptr);
    EXPECT_EQ(HXLoadImageFile(copy("im_tga-24_64x48_grad.tga", "tga.pcx")), nullptr);
    HXImageFileInfo info;
    EXPECT_TRUE(HXReadImageFileInfo((folder.Path() / "tga.dat").string(), info));
    EXPECT_EQ(info.bitsPerPixel, 24);
}
