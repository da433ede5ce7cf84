/*
 * Exercises the path helpers, the simple file class, the string list format and the packed bitmap
 * reader, mostly through real files. Tests that touch the disk build their input as raw bytes in a
 * folder of their own, write it out, and then open it through the code under test. For the bitmap
 * reader, ReadHint turns each outcome into one string, so tables of damaged headers can be
 * compared with the exact hint expected. Successful reads are checked at byte level against the
 * packed block or against reference pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "BitmapSpace/PackedMemory.h"
#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/CSimpleFile.h"
#include "FileSpace/ReadPackedBitmap.h"
#include "FileSpace/StringList.h"
#include "FileSpace/Utility.h"
#include "fifo_watch.h"
#include "packed_fixture.h"

using namespace FileSpace;
using mrptest::Packed;

namespace {

class Scratch : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep the folder apart from those of other
        // tests and of other processes running at the same time.
        m_folder = std::filesystem::temp_directory_path() /
                   ("mrpsupport-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    // Runs after a failed ASSERT as well, so nothing stays behind in the temporary directory.
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

// Reduces one read to a string: "read" on success, otherwise the hint of the exception. The
// Precondition handler must stand before the general one, or its errors would lose the prefix that
// tells them apart in the expected strings. Exceptions of other types pass through and fail the
// calling test.
std::string ReadHint(const std::string& path) {
    Packed target;
    try {
        ReadPackedBitmap(path, target);
    } catch (const ExceptionSpace::Precondition& error) {
        return std::string("Precondition: ") + error.HintText();
    } catch (const ExceptionSpace::Exception& error) {
        return error.HintText();
    }
    return "read";
}

// Builds an 8-bit bitmap file with the 12-byte header form: 16-bit sizes and three-byte colour
// entries without a reserved byte. The pixel offset in the file header stays zero, so the reader
// has to find the rows behind the 256 colours by itself.
std::vector<unsigned char> Os2File8(uint16_t width, uint16_t height) {
    std::vector<unsigned char> bytes = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    for (const uint16_t value : {width, height, uint16_t{1}, uint16_t{8}}) {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    for (int i = 0; i < 256; ++i) {
        // Only blue varies, from 10 upwards, and wraps past 255 at entry 246, so an entry read at
        // the wrong place or stride shows up.
        bytes.insert(bytes.end(), {static_cast<unsigned char>(10 + i), 20, 30});
    }
    const auto rowWidth = BitmapSpace::RowWidth(width, 8);
    // Each raster byte holds its own offset modulo 256, padding included, which lets a test check
    // a position by its value.
    for (int64_t i = 0; i < rowWidth * height; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
    }
    return bytes;
}

} // namespace

TEST(PathHelpers, SplitAtTheLastSeparator) {
    EXPECT_EQ(Utility::PartialStart("/a/b.bmp"), "/a");
    EXPECT_EQ(Utility::PartialEnd("/a/b.bmp"), "b.bmp");
    EXPECT_EQ(Utility::PartialStart("b.bmp"), "");
    EXPECT_EQ(Utility::PartialEnd("b.bmp"), "b.bmp");
    // A separator at the very start leaves an empty first part, the same answer as for a path with
    // no separator at all.
    EXPECT_EQ(Utility::PartialStart("/x"), "");
}

TEST(PathHelpers, IsValidNeverSaysYes) {
    EXPECT_EQ(Utility::IsValid("C:"), GeneralSpace::False);
    EXPECT_EQ(Utility::IsValid("textures/wood.bmp"), GeneralSpace::False);
    try {
        // A drive followed by a backslash takes another path than the two above: it throws a
        // Contract whose Unfinished flag is set instead of returning False.
        Utility::IsValid("C:\\X");
        FAIL();
    } catch (const ExceptionSpace::Contract& error) {
        EXPECT_EQ(error.Unfinished(), GeneralSpace::Set);
    }
}

TEST_F(Scratch, SimpleFileOpensInItsThreeWays) {
    const std::string missing = Path("no.bmp");
    CSimpleFile file;
    try {
        file.OpenRead(missing);
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        EXPECT_EQ(std::string(error.HintText()), missing + " doesn't exist");
    }
    // Opening for reading and writing does not create the file; only OpenReadWriteCreate below
    // does.
    EXPECT_THROW(file.OpenReadWrite(missing), ExceptionSpace::Parameter);

    file.OpenReadWriteCreate(missing);
    EXPECT_EQ(file.Length(), 0u);
    file.Write("keep", 4);
    file.Close();
    file.OpenReadWriteCreate(missing);
    EXPECT_EQ(file.Length(), 4u) << "an existing file keeps its contents";
    file.Close();

    std::filesystem::permissions(missing, std::filesystem::perms::none);
    // The superuser can read a file whatever its permission bits say, so the refusal can only be
    // expected for other users.
    if (::geteuid() != 0) {
        EXPECT_THROW(file.OpenRead(missing), ExceptionSpace::Environment);
        EXPECT_FALSE(file.IsOpen());
    }
    // Existence is independent of the right to read: the file still has no permissions here, and a
    // folder counts as existing too.
    EXPECT_TRUE(Utility::ExistStatus(missing));
    EXPECT_TRUE(Utility::ExistStatus(m_folder.string()));
}

// A pipe or a device under the name is refused at once in every way of opening, rather than
// holding the first read for ever.
TEST_F(Scratch, SimpleFileRefusesWhatIsNoRegularFile) {
    const FifoWatch pipe(Path("pipe.bmp"));
    ASSERT_TRUE(pipe.Made());
    // A pipe blocks an ordinary open for reading until a writer appears, while a device opens at
    // once; the two therefore need the file type itself to be checked.
    for (const std::string& path : {Path("pipe.bmp"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(pipe.RunsWithoutWaiting([&] {
            CSimpleFile file;
            EXPECT_THROW(file.OpenRead(path), ExceptionSpace::Environment);
            EXPECT_THROW(file.OpenReadWrite(path), ExceptionSpace::Environment);
            EXPECT_FALSE(file.IsOpen());
        }));
    }
    // The refused opens must also leave the pipe in place, not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.Path()));
}

TEST_F(Scratch, SimpleFilesShareForReadingOnly) {
    const std::string path = Path("shared.bin");
    // The temporary creates the file and gives it up at the end of this statement; if it still
    // held the file, the first open in the loop would be refused.
    CSimpleFile().OpenReadWriteCreate(path);
    enum class Open { Read, ReadWrite };
    const auto open = [&path](CSimpleFile& file, Open how) {
        how == Open::Read ? file.OpenRead(path) : file.OpenReadWrite(path);
    };
    struct Case {
        Open first;
        Open second;
        bool shared;
    };
    // All four pairs of modes are tried, since the order matters to the check: a reader must keep
    // out a later writer just as a writer keeps out a later reader. Only two readers may hold the
    // file together.
    for (const Case& c :
         {Case{Open::Read, Open::Read, true}, Case{Open::Read, Open::ReadWrite, false},
          Case{Open::ReadWrite, Open::Read, false},
          Case{Open::ReadWrite, Open::ReadWrite, false}}) {
        CSimpleFile first;
        open(first, c.first);
        CSimpleFile second;
        if (c.shared) {
            EXPECT_NO_THROW(open(second, c.second));
        } else {
            EXPECT_THROW(open(second, c.second), ExceptionSpace::Environment);
            EXPECT_FALSE(second.IsOpen()) << "a refused open leaves the file object closed";
        }
        first.Close();
        // In the shared case the second object is already open here, so this also covers opening
        // again without a Close. In the others it shows that an object can be used after a
        // refusal.
        EXPECT_NO_THROW(open(second, c.second)) << "the file is free once the other closes";
    }
}

TEST(StringList, RoundTripsByteForByteAtEachLengthForm) {
    // The lengths sit on both sides of each change of form: up to 254 one byte is enough, from 255
    // to 0xFFFD a 0xFF is followed by 16 bits, and from 0xFFFE on 0xFF 0xFFFF is followed by 32
    // bits. Numbers are stored low byte first.
    const std::vector<std::string> strings = {"",
                                              "ab",
                                              std::string(254, 'x'),
                                              std::string(255, 'y'),
                                              std::string(0xFFFD, 'z'),
                                              std::string(0xFFFE, 'w')};
    const std::vector<unsigned char> bytes = WriteStringList(strings);
    // Count 6 in two bytes, length 0 for the empty string, length 2 with its letters, then the
    // one-byte length 254.
    const std::vector<unsigned char> head = {6, 0, 0, 2, 'a', 'b', 254};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // Skips the count (2), the empty string (1), "ab" (3) and the 254-byte string with its length
    // byte, to land at offset 261 on the first extended length.
    std::size_t at = 2 + 1 + 3 + 1 + 254;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + at, bytes.begin() + at + 3),
              (std::vector<unsigned char>{0xFF, 0xFF, 0x00}));
    at += 3 + 255;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + at, bytes.begin() + at + 3),
              (std::vector<unsigned char>{0xFF, 0xFD, 0xFF}));
    at += 3 + 0xFFFD;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + at, bytes.begin() + at + 7),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}));
    EXPECT_EQ(ReadStringList(bytes), strings);
    EXPECT_EQ(WriteStringList(ReadStringList(bytes)), bytes);

    // A count of 0xFFFF would look like the marker for the wide form, so it is itself written
    // wide: 0xFFFF, then the count in 32 bits.
    const std::vector<std::string> many(0xFFFF, "a");
    const std::vector<unsigned char> manyBytes = WriteStringList(many);
    EXPECT_EQ(std::vector<unsigned char>(manyBytes.begin(), manyBytes.begin() + 6),
              (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(ReadStringList(manyBytes).size(), 0xFFFFu);
}

TEST(StringList, DamagedListsAreRefused) {
    const std::vector<unsigned char> good = WriteStringList(std::vector<std::string>{"abc", "de"});
    // The whole list is 9 bytes: count 2, then 1 + 3 and 1 + 2. Every shorter prefix is tried, the
    // empty one included, so the end of input is met inside the count, at a length and within the
    // text.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_THROW(ReadStringList(std::span(good).first(cut)), ExceptionSpace::Parameter) << cut;
    }
    // Claims 0x7FFFFFFF strings but holds one. The expected Parameter means the count must not
    // lead to a huge allocation, whose failure would be of another type.
    const std::vector<unsigned char> hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'a'};
    EXPECT_THROW(ReadStringList(hugeCount), ExceptionSpace::Parameter);
}

TEST_F(Scratch, ReadsWindowsFormBitmapsIntoTheSameBytes) {
    for (const uint16_t bits : {uint16_t{24}, uint16_t{8}}) {
        Packed packed = mrptest::MakePacked(3, 2, bits);
        // A header field that has no bearing on the pixels gets a nonzero value, so the comparison
        // below shows that the header is carried over rather than rebuilt.
        BitmapSpace::InfoOf(packed).biXPelsPerMeter = 2835;
        mrptest::WriteBytes(Path("in.bmp"), mrptest::BmpFile(packed));
        Packed read;
        ReadPackedBitmap(Path("in.bmp"), read);
        ASSERT_EQ(read.Count(), packed.Count()) << bits;
        EXPECT_EQ(std::memcmp(read.Data(), packed.Data(), packed.Count()), 0) << bits;
    }
}

TEST_F(Scratch, ReadsOs2FormEightBitColourEntries) {
    mrptest::WriteBytes(Path("os2.bmp"), Os2File8(5, 3));
    Packed read;
    ReadPackedBitmap(Path("os2.bmp"), read);
    // The block read is in the Windows form whatever the file used: the colours start after a
    // 40-byte header and take four bytes each, so the three-byte entries have been widened with a
    // zero.
    const auto* colours = reinterpret_cast<const MRPRGBQUAD*>(read.Data() + 40);
    EXPECT_EQ(colours[0].rgbBlue, 10);
    EXPECT_EQ(colours[0].rgbGreen, 20);
    EXPECT_EQ(colours[0].rgbRed, 30);
    EXPECT_EQ(colours[0].rgbReserved, 0);
    EXPECT_EQ(BitmapSpace::InfoOf(read).biWidth, 5);
    // Five pixels pad to a row of 8 bytes, so index 8 * 2 + 7 = 23 is the last padding byte of the
    // last row and holds its own offset.
    EXPECT_EQ(mrptest::Raster(read)[8 * 2 + 7], 23);
}

TEST_F(Scratch, RefusesWhatItDoesNotRead) {
    Packed packed = mrptest::MakePacked(3, 2, 24);
    std::vector<unsigned char> file = mrptest::BmpFile(packed);
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<unsigned char> bytes;
        std::string hint;
    };
    // Each case overwrites a few bytes of a good file. Offset 14 is the header size, 18 the width
    // with the height at 22, 28 the bit count and 30 the compression. The "huge" case writes
    // 0x000186A0 twice, which is 100000 by 100000.
    const std::vector<Case> cases = {
        {"108-byte header",
         14,
         {108, 0, 0, 0},
         "Precondition: Precondition derived instance thrown"},
        {"124-byte header",
         14,
         {124, 0, 0, 0},
         "Precondition: Precondition derived instance thrown"},
        {"no signature", 0, {'X', 'Y'}, "The file is not a bitmap"},
        {"16 bits", 28, {16, 0}, "PackedMemory doesn't recognize the bitmap"},
        {"run-length", 30, {1}, "PackedMemory doesn't recognize the bitmap"},
        {"zero width",
         18,
         {0, 0, 0, 0},
         "A packed bitmap needs a width and height from 1 to its size limit"},
        {"huge", 18, {0xA0, 0x86, 0x01, 0, 0xA0, 0x86, 0x01, 0}, "The bitmap is too large"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> damaged = file;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<long>(c.offset));
        mrptest::WriteBytes(Path("bad.bmp"), damaged);
        EXPECT_EQ(ReadHint(Path("bad.bmp")), c.hint) << c.what;
    }
    // The signature is right, but five bytes cannot fill the 14-byte file header.
    mrptest::WriteBytes(Path("short.bmp"), {'B', 'M', 1, 2, 3});
    EXPECT_EQ(ReadHint(Path("short.bmp")), "Precondition: Precondition derived instance thrown");
    EXPECT_THROW(
        {
            Packed target;
            ReadPackedBitmap(Path("missing.bmp"), target);
        },
        ExceptionSpace::Environment);
}

TEST_F(Scratch, TruncatedRowsStayZero) {
    Packed packed = mrptest::MakeFilled(4, 4, 9, 9, 9);
    std::vector<unsigned char> file = mrptest::BmpFile(packed);
    // Keeps the 54 bytes of headers, one whole row of 12 bytes and 5 bytes of the second. Raster
    // bytes 0 to 16 therefore come from the file, and 17 to 47 must be zero.
    file.resize(54 + 12 + 5);
    mrptest::WriteBytes(Path("cut.bmp"), file);
    Packed read;
    ReadPackedBitmap(Path("cut.bmp"), read);
    EXPECT_EQ(mrptest::Raster(read)[16], 9);
    EXPECT_EQ(mrptest::Raster(read)[17], 0);
    EXPECT_EQ(mrptest::Raster(read)[47], 0);
}

// Headers whose rows would overflow a 64-bit product, or would take far more than the file
// holds, are refused before anything is allocated for them.
TEST_F(Scratch, RefusesRowsTheFileCannotHold) {
    constexpr const char* kTooLarge = "The bitmap is too large";
    constexpr const char* kTooShort = "The bitmap file is too short for its picture";
    std::vector<unsigned char> os2 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    for (const uint16_t value : {uint16_t{9000}, uint16_t{9000}, uint16_t{1}, uint16_t{24}}) {
        os2.push_back(static_cast<unsigned char>(value & 0xFF));
        os2.push_back(static_cast<unsigned char>(value >> 8));
    }
    // Brings the file to 34 bytes: 26 of headers and 8 of rows, against 27000 * 9000 = 243,000,000
    // claimed.
    os2.resize(os2.size() + 8, 0);
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        const char* hint;
    };
    // In the first case a row is about 5.7 GB, and 2147483645 of them make about 1.2e19, above the
    // signed 64-bit limit of about 9.2e18; the wrapped product would be negative and slip under a
    // size limit. At 2048 by 1024 the rows take 6144 * 1024 bytes, so 6144 bytes are exactly a
    // 1024th. The last case shows that a small picture is accepted with no rows at all.
    const std::vector<Case> cases = {
        {"70 bytes, product beyond 64 bits", mrptest::BmpHeaderFile(1908874353, 2147483645, 24, 16),
         kTooLarge},
        {"78 bytes, top-down, product beyond 64 bits",
         mrptest::BmpHeaderFile(2033333333, -2147483645, 24, 24), kTooLarge},
        {"78 bytes for 192 MB of rows", mrptest::BmpHeaderFile(8000, 8000, 24, 24), kTooShort},
        {"top-down, 78 bytes for 192 MB of rows", mrptest::BmpHeaderFile(8000, -8000, 24, 24),
         kTooShort},
        {"8 bits, a row of 256 MB", mrptest::BmpHeaderFile(1 << 28, 2, 8, 0), kTooLarge},
        {"OS/2, 34 bytes for 243 MB of rows", os2, kTooShort},
        // 6 MB of rows: 6 KB of them are enough to read the rest as zero.
        {"one byte short of a 1024th", mrptest::BmpHeaderFile(2048, 1024, 24, 6143), kTooShort},
        {"a 1024th", mrptest::BmpHeaderFile(2048, 1024, 24, 6144), "read"},
        {"no rows for 768 KB", mrptest::BmpHeaderFile(512, 512, 24, 0), "read"},
    };
    for (const Case& c : cases) {
        mrptest::WriteBytes(Path("claim.bmp"), c.file);
        EXPECT_EQ(ReadHint(Path("claim.bmp")), c.hint) << c.what;
    }
}

// Each corpus bitmap is read with the reference's pixels, or refused with a hint.
TEST(ReadPackedBitmapCorpus, MatchesTheReferencesOrRefuses) {
    const std::filesystem::path images = std::filesystem::path(MIRASTEL_CORPUS_DIR) / "images";
    if (!std::filesystem::exists(images)) {
        GTEST_SKIP() << "no corpus";
    }
    struct Case {
        const char* file;
        bool read;
    };
    for (const Case& c :
         {Case{"im_bmp3-24_64x48_grad", true}, Case{"pil_bmp-24_3x2_exact", true},
          Case{"pil_bmp-8_5x3_exact15", true}, Case{"im_bmp3-8_64x48_256c", true},
          Case{"ff_bmp-8pal_64x48_c16", true}, Case{"script_bmp-topdown-24_5x3_exact15", true},
          Case{"im_bmp3-rle8_64x48_256c", false}, Case{"pil_bmp-1_64x48_bw", false},
          Case{"im_bmp-v5-24_17x9_grad", false}, Case{"pil_bmp-32_17x9_rgba", false}}) {
        const std::string path = (images / (std::string(c.file) + ".bmp")).string();
        const std::string hint = ReadHint(path);
        if (!c.read) {
            EXPECT_NE(hint, "read") << c.file;
            continue;
        }
        ASSERT_EQ(hint, "read") << c.file;
        Packed packed;
        ReadPackedBitmap(path, packed);
        const BitmapSpace::BitmapInfo& info = BitmapSpace::InfoOf(packed);
        std::ifstream reference(images / (std::string(c.file) + ".rgb"), std::ios::binary);
        std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(reference)), {});
        // The reference is bare RGB without padding. A missing file gives an empty vector and
        // stops here, before any indexing. A negative height would fail too, so top-down files
        // must arrive with a positive one.
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(info.biWidth * info.biHeight * 3)) << c.file;
        const auto* colours = reinterpret_cast<const MRPRGBQUAD*>(packed.Data() + 40);
        const unsigned char* rows = mrptest::Raster(packed);
        const auto rowWidth = BitmapSpace::RowWidth(info.biWidth, info.biBitCount);
        int wrong = 0;
        for (int32_t y = 0; y < info.biHeight; ++y) {
            // The reference starts with the top row and the packed block with the bottom one: with
            // height 3, y = 0 is stored row 2.
            const unsigned char* row = rows + (info.biHeight - 1 - y) * rowWidth;
            for (int32_t x = 0; x < info.biWidth; ++x) {
                const unsigned char* want =
                    &rgb[static_cast<std::size_t>((y * info.biWidth + x) * 3)];
                unsigned char got[3];
                if (info.biBitCount == 8) {
                    const MRPRGBQUAD& q = colours[row[x]];
                    got[0] = q.rgbRed, got[1] = q.rgbGreen, got[2] = q.rgbBlue;
                } else {
                    // The block stores blue first, so the channels are swapped into the
                    // reference's order.
                    got[0] = row[x * 3 + 2], got[1] = row[x * 3 + 1], got[2] = row[x * 3];
                }
                // Counting wrong pixels gives one failure per picture instead of one per pixel.
                wrong += std::memcmp(got, want, 3) != 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.file;
    }
    for (const char* broken : {"broken_bmp-huge-100000x100000_3x2", "broken_bmp-width0_3x2",
                               "broken_bmp-truncated-pixels_64x48"}) {
        const std::string hint = ReadHint((images / (std::string(broken) + ".bmp")).string());
        EXPECT_FALSE(hint.empty()) << broken; // refused or read, never a crash
    }
}
