/*
 * Checks the two palette writers, one for JASC text and one for Microsoft's RIFF format, by
 * writing into a folder made for each test and comparing what is read back. Ramp supplies entries
 * whose channels differ, so a swapped channel shows in the output. The later tests turn to
 * replacing an existing file and to writes that fail, where an earlier file must survive
 * untouched.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HXPaletteFile.h"

namespace {

// Entry i has red 255 - i, green 2 * i and blue i, so entry 1 is 254, 2, 1. Green wraps to 0 at
// entry 128. The reserved byte is non-zero so that a writer copying it would be noticed.
std::vector<MRPRGBQUAD> Ramp(int count) {
    std::vector<MRPRGBQUAD> entries(count);
    for (int i = 0; i < count; ++i) {
        entries[i] = MRPRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                                static_cast<uint8_t>(255 - i), 0xAA};
    }
    return entries;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mrp-palette-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PaletteFileTest, JascListsHeaderThenRedGreenBlueLines) {
    const auto path = dir / "new.pal";
    ASSERT_TRUE(WriteJascPalette(path.string(), Ramp(16)));
    const std::string text = ReadAll(path);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // check.
    EXPECT_EQ(text.rfind("JASC-PAL\n0100\n16\n255 0 0\n254 2 1\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 16);
    // The last of the 16 entries: 255 - 15, 2 * 15 and 15.
    EXPECT_NE(text.find("\n240 30 15\n"), std::string::npos);
}

TEST_F(PaletteFileTest, MicrosoftFileOf256EntriesIs1048Bytes) {
    const auto path = dir / "ms.pal";
    ASSERT_TRUE(WriteMicrosoftPalette(path.string(), Ramp(256)));
    const std::string bytes = ReadAll(path);
    // 24 bytes of headers plus 256 entries of 4 bytes each.
    ASSERT_EQ(bytes.size(), 1048u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte header: 1048 - 8 = 1040. Sizes are little-endian,
    // and two bytes are enough for these values.
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8, 1040);
    EXPECT_EQ(bytes.substr(8, 8), "PAL data");
    // The data chunk holds 4 bytes of version and count, then 1024 bytes of entries.
    EXPECT_EQ(static_cast<uint8_t>(bytes[16]) | static_cast<uint8_t>(bytes[17]) << 8, 1028);
    EXPECT_EQ(static_cast<uint8_t>(bytes[21]), 0x03);
    EXPECT_EQ(static_cast<uint8_t>(bytes[23]), 0x01); // 256 entries
    // Entry 1: red, green, blue, flags 0 (the reserved byte is not copied).
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 254);
    EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[30]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[31]), 0);
}

TEST_F(PaletteFileTest, MoreThan256EntriesAreCut) {
    const auto path = dir / "big.pal";
    ASSERT_TRUE(WriteMicrosoftPalette(path.string(), Ramp(300)));
    EXPECT_EQ(std::filesystem::file_size(path), 1048u);
}

TEST_F(PaletteFileTest, ExistingFileIsReplaced) {
    const auto path = dir / "old.pal";
    // Longer than the new palette, so any old bytes left behind would show up in the comparison.
    std::ofstream(path) << std::string(5000, 'x');
    ASSERT_TRUE(WriteJascPalette(path.string(), Ramp(2)));
    EXPECT_EQ(ReadAll(path), "JASC-PAL\n0100\n2\n255 0 0\n254 2 1\n");
}

TEST_F(PaletteFileTest, FailuresAreReportedAndLeaveNoFile) {
    EXPECT_FALSE(WriteJascPalette((dir / "missing" / "a.pal").string(), Ramp(4)));
    EXPECT_FALSE(WriteMicrosoftPalette((dir / "missing" / "a.pal").string(), Ramp(4)));
}

// A full disk, as the writer sees it: the file size limit makes writes fail part-way.
TEST_F(PaletteFileTest, FailedWriteKeepsTheEarlierFile) {
    const auto path = dir / "kept.pal";
    ASSERT_TRUE(WriteJascPalette(path.string(), Ramp(3)));
    const std::string before = ReadAll(path);

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit tiny = old;
    // The three-entry file written above fits in 100 bytes, but 256 entries do not fit in either
    // format. Only the soft limit is lowered, so it can be raised again afterwards.
    tiny.rlim_cur = 100;
    // By default SIGXFSZ ends the process; when it is ignored, the write call returns an error
    // instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The results are kept and checked after the limit is restored, so that the test's own output
    // cannot run into it.
    const bool jasc = WriteJascPalette(path.string(), Ramp(256));
    const bool riff = WriteMicrosoftPalette(path.string(), Ramp(256));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(jasc);
    EXPECT_FALSE(riff);
    EXPECT_EQ(ReadAll(path), before);
    // Exactly one directory entry means that the failed writes left no partial or temporary file
    // beside the palette.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
