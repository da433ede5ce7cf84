// What the writers produce reads back identically, in the standard layout of each format, and
// a save either replaces the target whole or leaves it as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "HXImageFile.h"
#include "HXStreamInfo.h"
#include "image_test_support.h"

namespace {

// Checks the writers by saving small frames into a scratch folder and then loading them back,
// looking at fixed header bytes and file sizes, or counting what is left in the folder. The table
// of types drives the tests that treat the three formats alike. Failure tests compare the target's
// bytes before and after, and the entry count shows whether a temporary file stayed behind.
// Permission tests look at the mode of both replaced and newly made files.
struct TypeCase {
    HXImageFileType type;
    const char* extension;
};

constexpr TypeCase kTypes[] = {
    {HXImageFileType::Bmp, ".bmp"}, {HXImageFileType::Tga, ".tga"}, {HXImageFileType::Pcx, ".pcx"}};

// Counts direct entries of any kind, so a subfolder counts as one and its contents don't.
std::size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

} // namespace

TEST(ImageRoundTrip, EightAndTwentyFourBitFramesReadBackEqual) {
    ScratchFolder folder("imaging-roundtrip");
    // Odd widths make row padding matter: 5 pixels of 24 bits are 15 bytes, stored as 16 in a
    // bitmap. The 1 x 1 frame is the smallest case, and the others are clearly wide or tall, so
    // swapped dimensions would show.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {5, 3}, {17, 9}, {200, 2}, {3, 70}};
    uint32_t seed = 1;
    for (const TypeCase& t : kTypes) {
        for (uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(std::string(t.extension) + " " + std::to_string(bits) + " bits " +
                             std::to_string(width) + "x" + std::to_string(height));
                const auto frame = MakeNoiseFrame(width, height, bits, seed++);
                // The name depends on the type alone, so each later save of a type replaces the
                // one before it. That is why three files remain at the end and not thirty.
                const std::string path =
                    (folder.Path() / (std::string("x") + t.extension)).string();
                ASSERT_TRUE(HXSaveImageFile(*frame, path, t.type));
                const auto loaded = HXLoadImageFile(path);
                ASSERT_NE(loaded, nullptr);
                EXPECT_TRUE(SamePicture(*frame, *loaded));
                HXImageFileInfo info;
                ASSERT_TRUE(HXReadImageFileInfo(path, info));
                EXPECT_EQ(info.bitsPerPixel, bits);
            }
        }
    }
    EXPECT_EQ(FilesIn(folder.Path()), 3u); // no temporary files left beside the targets
}

TEST(ImageRoundTrip, WrittenFilesHaveTheStandardLayout) {
    ScratchFolder folder("imaging-layout");
    const auto eight = MakeNoiseFrame(5, 3, 8, 7);
    const auto full = MakeNoiseFrame(5, 3, 24, 8);
    const auto path = [&](const char* name) { return (folder.Path() / name).string(); };
    ASSERT_TRUE(HXSaveImageFile(*eight, path("a.bmp"), HXImageFileType::Bmp));
    ASSERT_TRUE(HXSaveImageFile(*full, path("b.bmp"), HXImageFileType::Bmp));
    ASSERT_TRUE(HXSaveImageFile(*eight, path("a.tga"), HXImageFileType::Tga));
    ASSERT_TRUE(HXSaveImageFile(*full, path("b.tga"), HXImageFileType::Tga));
    ASSERT_TRUE(HXSaveImageFile(*eight, path("a.pcx"), HXImageFileType::Pcx));
    ASSERT_TRUE(HXSaveImageFile(*full, path("b.pcx"), HXImageFileType::Pcx));

    const auto bmp8 = ReadBytes(path("a.bmp"));
    // File header, info header, 256 colours of 4 bytes, then three rows of 5 pixels padded to 8:
    // 1102 bytes.
    ASSERT_EQ(bmp8.size(), 14u + 40 + 1024 + 8 * 3);
    EXPECT_EQ(bmp8[14], 40); // info header
    EXPECT_EQ(bmp8[28], 8);  // bits
    EXPECT_EQ(bmp8[30], 0);  // uncompressed
    EXPECT_EQ(ReadBytes(path("b.bmp")).size(), 14u + 40 + 16 * 3);

    const auto tga8 = ReadBytes(path("a.tga"));
    EXPECT_EQ(tga8[1], 1);  // colour map
    EXPECT_EQ(tga8[2], 1);  // uncompressed colour-mapped
    EXPECT_EQ(tga8[17], 0); // bottom-left
    // The 18-byte header, 256 colours of 3 bytes, 15 unpadded pixels and the 26-byte Targa 2.0
    // footer make 827 bytes.
    EXPECT_EQ(tga8.size(), 18u + 768 + 15 + 26);
    const auto tga24 = ReadBytes(path("b.tga"));
    EXPECT_EQ(tga24[2], 2);
    EXPECT_EQ(tga24[16], 24);

    const auto pcx8 = ReadBytes(path("a.pcx"));
    EXPECT_EQ(pcx8[1], 5);  // version
    EXPECT_EQ(pcx8[2], 1);  // run-length
    EXPECT_EQ(pcx8[65], 1); // one plane
    EXPECT_EQ(pcx8[66], 6); // even line length
    // The 256-colour table is found from the end of the file: the marker 0x0C, then 768 bytes of
    // colours, so the marker is 769 bytes before the end.
    EXPECT_EQ(pcx8[pcx8.size() - 769], 0x0C);
    const auto pcx24 = ReadBytes(path("b.pcx"));
    EXPECT_EQ(pcx24[65], 3);
}

TEST(ImageRoundTrip, TypeFollowsTheExtensionInAnyCase) {
    ScratchFolder folder("imaging-extension");
    const auto frame = MakeNoiseFrame(4, 4, 24, 3);
    const auto path = [&](const char* name) { return (folder.Path() / name).string(); };
    ASSERT_TRUE(HXSaveImageFileByExtension(*frame, path("p.BMP")));
    EXPECT_EQ(ReadBytes(path("p.BMP"))[0], 'B');
    ASSERT_TRUE(HXSaveImageFileByExtension(*frame, path("p.Pcx")));
    EXPECT_EQ(ReadBytes(path("p.Pcx"))[0], 0x0A);
    ASSERT_TRUE(HXSaveImageFileByExtension(*frame, path("p.tGA")));
    // Targa has no signature byte to look at, so this one is proved by loading it back.
    EXPECT_TRUE(SamePicture(*frame, *HXLoadImageFile(path("p.tGA"))));

    EXPECT_FALSE(HXSaveImageFileByExtension(*frame, path("p.gif")));
    EXPECT_FALSE(HXSaveImageFileByExtension(*frame, path("noextension")));
    // The dot is in the folder's name and the file itself has no extension, so nothing may be
    // taken from it.
    EXPECT_FALSE(HXSaveImageFileByExtension(*frame, path("dotted.bmp/inside")));
    EXPECT_EQ(FilesIn(folder.Path()), 3u);

    // Starting from Bmp makes the first check meaningful, since the call must change the value to
    // Tga.
    HXImageFileType type = HXImageFileType::Bmp;
    EXPECT_TRUE(HXImageFileTypeFromExtension("/a.b/c.tga", type));
    EXPECT_EQ(type, HXImageFileType::Tga);
    EXPECT_FALSE(HXImageFileTypeFromExtension("/a.bmp/c", type));
    EXPECT_FALSE(HXImageFileTypeFromExtension("c.bmpx", type));
}

TEST(ImageRoundTrip, FramesOfOtherKindsAreNotWritten) {
    ScratchFolder folder("imaging-unwritable");
    const std::string path = (folder.Path() / "x.bmp").string();
    const MRPBITMAPINFOHEADER sixteen = MakeImageHeader(4, 4, 16);
    const MRPBITMAPINFOHEADER runLength = MakeImageHeader(4, 4, 8, MRP_BI_RLE8);
    // The second header has a writable depth of 8 bits but run-length pixels, so a check of the
    // depth alone would let it through.
    for (const MRPBITMAPINFOHEADER& header : {sixteen, runLength}) {
        HXPackedBitmap frame(&header, 0);
        for (const TypeCase& t : kTypes) {
            EXPECT_FALSE(HXSaveImageFile(frame, path, t.type));
        }
    }
    // Refusal must come without leaving even an empty file at the path.
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

TEST(ImageRoundTrip, FailedSavesLeaveTheTargetAndNoTemporaryFile) {
    ScratchFolder folder("imaging-failures");
    const auto first = MakeNoiseFrame(6, 2, 24, 11);
    const auto second = MakeNoiseFrame(6, 2, 24, 12);
    const std::string target = (folder.Path() / "keep.bmp").string();
    ASSERT_TRUE(HXSaveImageFile(*first, target, HXImageFileType::Bmp));
    const auto before = ReadBytes(target);

    // A 16-bit frame cannot be written; the earlier file stays.
    const MRPBITMAPINFOHEADER sixteen = MakeImageHeader(6, 2, 16);
    EXPECT_FALSE(HXSaveImageFile(HXPackedBitmap(&sixteen, 0), target, HXImageFileType::Bmp));
    EXPECT_EQ(ReadBytes(target), before);

    // The rename fails when a folder stands at the target: the bytes were written, so the
    // temporary file must be removed again.
    std::filesystem::create_directory(folder.Path() / "taken.bmp");
    EXPECT_FALSE(
        HXSaveImageFile(*second, (folder.Path() / "taken.bmp").string(), HXImageFileType::Bmp));
    // A folder that does not exist, and a plain file used as a folder.
    EXPECT_FALSE(HXSaveImageFile(*second, (folder.Path() / "none" / "x.bmp").string(),
                                 HXImageFileType::Bmp));
    // Here the parent of the path is the saved bitmap itself, so no file can be created under it.
    EXPECT_FALSE(HXSaveImageFile(*second, target + "/x.bmp", HXImageFileType::Bmp));
    // The two entries are keep.bmp and the folder taken.bmp; a third would be a leftover temporary
    // file.
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
    EXPECT_EQ(ReadBytes(target), before);

    // Replacing works and keeps the file's permissions.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(HXSaveImageFile(*second, target, HXImageFileType::Bmp));
    EXPECT_TRUE(SamePicture(*second, *HXLoadImageFile(target)));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ImageRoundTrip, NewFilesAreNotPrivate) {
    ScratchFolder folder("imaging-mode");
    const std::string target = (folder.Path() / "new.tga").string();
    ASSERT_TRUE(HXSaveImageFile(*MakeNoiseFrame(2, 2, 8, 1), target, HXImageFileType::Tga));
    // The mask can only be read by setting it, so it is changed for a moment and put back by the
    // next call. It belongs to the whole process, so a file created in between by another thread
    // would get 022.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // With a mask of 022 the expected mode is 0644. A temporary file made for its owner only, as
    // mkstemp does with 0600, would fail here unless its mode is widened.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

// A block handed over by a plug-in may carry a short colour table; only its own entries are
// written (the block is sized exactly, so reading past it is caught by the sanitizer build).
TEST(ImageRoundTrip, BorrowedBlocksWithShortTablesAreWrittenFromTheirOwnEntries) {
    ScratchFolder folder("imaging-borrowed");
    constexpr int32_t kWidth = 3;
    constexpr int32_t kHeight = 2;
    MRPBITMAPINFOHEADER header = MakeImageHeader(kWidth, kHeight, 8);
    header.biClrUsed = 16;
    // The block is the header, 64 bytes for 16 colours, and two rows of 3 pixels padded to 4 bytes
    // each, with nothing after them.
    std::vector<uint8_t> block(sizeof header + 16 * sizeof(MRPRGBQUAD) + 4 * kHeight);
    std::memcpy(block.data(), &header, sizeof header);
    for (uint8_t i = 0; i < 16; ++i) {
        // The channels are i, 2i and 3i, so entry 15 holds 15, 30 and 45, and swapped channels
        // would change the colours compared below.
        const MRPRGBQUAD colour{i, static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i), 0};
        std::memcpy(block.data() + sizeof header + 4 * i, &colour, sizeof colour);
    }
    // The fourth byte of each row is padding. Index 15 uses the last entry of the short table.
    const uint8_t pixels[] = {1, 2, 15, 0, 3, 4, 5, 0};
    std::memcpy(block.data() + sizeof header + 64, pixels, sizeof pixels);
    const HXPackedBitmap borrowed(block.data(), HXPackedBitmap::Borrow{});

    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE(t.extension);
        const std::string path = (folder.Path() / (std::string("b") + t.extension)).string();
        ASSERT_TRUE(HXSaveImageFile(borrowed, path, t.type));
        const auto loaded = HXLoadImageFile(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(FrameToRgb(*loaded), FrameToRgb(borrowed));
        // Entries from 16 on must read back as zero. In the block, the bytes right after the table
        // are the pixels 1, 2, 15, 0, so a writer that read on past its 16 entries would put those
        // into entry 16.
        EXPECT_EQ(loaded->GetColours()[16].rgbRed, 0);
        EXPECT_EQ(loaded->GetColours()[255].rgbGreen, 0);
    }
}
