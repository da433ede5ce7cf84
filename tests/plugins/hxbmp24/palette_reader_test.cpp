// The palette reader's acceptance rules, checked on the reader itself so that a rejected
// file and a valid empty palette can be told apart.
#include "HXPaletteFormat.h"
#include "corpus_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hxbmp24_test {
namespace {

// Writes small palette files, well-formed and damaged, into a temporary folder and checks whether
// the reader accepts them and how many colours it reports. Text and RIFF palettes each have a
// table of named cases run by one parameterised test, and a further suite compares corpus palettes
// with reference colours stored beside them. The folder lives as long as its test body and is
// removed with its contents, so cases can reuse one file name.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hxbmp24-pal-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::string Write(const std::string& name, const std::string& contents) const {
        const auto file = path_ / name;
        // The unnamed stream is destroyed at the end of this statement, so the contents are on
        // file before the path is handed to the reader. Binary mode keeps the line endings as the
        // case wrote them.
        std::ofstream(file, std::ios::binary) << contents;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// Builds a RIFF palette whose declared data size is independent of the entries really present, so
// that a case can make the two disagree. An honest size is 4 bytes of palette header plus 4 per
// entry: 12 for two colours. `before` is placed ahead of the data chunk.
std::string Riff(uint32_t dataSize, const std::string& entries, const std::string& before = {}) {
    auto word = [](uint32_t v) {
        return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF),
                           char(v >> 24 & 0xFF)};
    };
    // The explicit length keeps the leading zero byte, which would otherwise end the literal. The
    // count is cut to one byte, so 256 entries store 0 here; the case with 256 colours therefore
    // passes only if the reader takes its count from the chunk size.
    const std::string body = before + "data" + word(dataSize) + std::string("\x00\x03", 2) +
                             char(entries.size() / 4) + '\0' + entries;
    return "RIFF" + word(uint32_t(body.size() + 4)) + "PAL " + body;
}

struct JascCase {
    const char* name;
    std::string contents;
    bool valid;
    int count;
};

class JascRules : public ::testing::TestWithParam<JascCase> {};

TEST_P(JascRules, AcceptsOrRejects) {
    TempFolder folder;
    const JascCase& c = GetParam();
    HXPaletteFile file(folder.Write("case.pal", c.contents));
    EXPECT_EQ(file.IsValid(), c.valid);
    // A rejected file makes no promise about its count, so the count is compared for valid ones
    // alone.
    if (c.valid) {
        EXPECT_EQ(file.ColourCount(), c.count);
    }
}

// 85 characters before the line break: the first 79 hold the colour, and the remaining 6 are
// blanks that cannot be read as one.
const std::string kLong = "1 2 3" + std::string(80, ' ') + "\n";

// The signature is a prefix match, so JASC-PALETTE passes while a shortened or lower-case one
// fails. The count line is read leniently, with leading blanks, a plus sign and trailing text
// allowed, but its value must lie in 0 to 256 and enough colour lines must follow. In the two
// cases about three words, the files are 11 and 12 bytes long, one short of and exactly three
// 4-byte words.
INSTANTIATE_TEST_SUITE_P(
    PaletteFile, JascRules,
    ::testing::Values(
        JascCase{"plain", "JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n", true, 2},
        JascCase{"crlf", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n", true, 2},
        JascCase{"first_line_continues", "JASC-PALETTE\n0100\n1\n1 2 3\n", true, 1},
        JascCase{"short_magic", "JASC-PA\n0100\n1\n1 2 3\n", false, 0},
        JascCase{"lower_case_magic", "jasc-pal\n0100\n1\n1 2 3\n", false, 0},
        JascCase{"empty_palette", "JASC-PAL\n0100\n0\n", true, 0},
        JascCase{"count_with_space_and_sign", "JASC-PAL\n0100\n \t+1 colours\n1 2 3\n", true, 1},
        JascCase{"count_256",
                 "JASC-PAL\n0100\n256\n" +
                     [] {
                         std::string lines;
                         for (int i = 0; i < 256; ++i) {
                             lines += std::to_string(i) + " 0 0\n";
                         }
                         return lines;
                     }(),
                 true, 256},
        JascCase{"count_257", "JASC-PAL\n0100\n257\n1 2 3\n", false, 0},
        JascCase{"count_huge", "JASC-PAL\n0100\n99999999999999999999\n1 2 3\n", false, 0},
        JascCase{"count_negative", "JASC-PAL\n0100\n-1\n", false, 0},
        JascCase{"count_missing", "JASC-PAL\n0100\ncolours\n", false, 0},
        JascCase{"count_3_two_lines", "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", false, 0},
        JascCase{"several_spaces", "JASC-PAL\n0100\n1\n  1    2  3\n", true, 1},
        JascCase{"text_after_third", "JASC-PAL\n0100\n1\n1 2 3 and more\n", true, 1},
        JascCase{"tabs_do_not_separate", "JASC-PAL\n0100\n1\n1\t2\t3\n", false, 0},
        JascCase{"two_numbers", "JASC-PAL\n0100\n1\n1 2\n", false, 0},
        JascCase{"not_a_number", "JASC-PAL\n0100\n1\n1 2 x\n", false, 0},
        // A line longer than 79 characters is read as two: its rest is the next colour line.
        JascCase{"long_line_alone", "JASC-PAL\n0100\n1\n" + kLong, true, 1},
        JascCase{"long_line_splits", "JASC-PAL\n0100\n2\n" + kLong + "4 5 6\n", false, 0},
        // Three words must be readable before the format is looked at.
        JascCase{"shorter_than_three_words", "JASC-PAL\n\n0", false, 0},
        JascCase{"three_words_exactly", "JASC-PAL\n\n0\n", true, 0},
        JascCase{"empty_file", "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Out-of-range values are wrapped, not clamped or refused: 300 - 256 = 44, -1 becomes 255 and 256
// becomes 0.
TEST(PaletteFile, StoresColourValuesModulo256) {
    TempFolder folder;
    HXPaletteFile file(folder.Write("m.pal", "JASC-PAL\n0100\n2\n300 -1 256\n10 20 30\n"));
    ASSERT_TRUE(file.IsValid());
    const auto colours = file.RgbQuads();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].rgbRed, 44);
    EXPECT_EQ(colours[0].rgbGreen, 255);
    EXPECT_EQ(colours[0].rgbBlue, 0);
    EXPECT_EQ(colours[1].rgbRed, 10);
    EXPECT_EQ(colours[1].rgbGreen, 20);
    EXPECT_EQ(colours[1].rgbBlue, 30);
    EXPECT_EQ(colours[1].rgbReserved, 0);
}

// The test is on the name's last four characters, in either case. A file called just .pal passes,
// although std::filesystem would report no extension for it, and palpal fails for lack of the dot.
// The .act file holds a well-formed RIFF palette, so its name alone is what rejects it.
TEST(PaletteFile, NeedsThePalExtensionWhateverTheContent) {
    TempFolder folder;
    const std::string good = "JASC-PAL\n0100\n1\n1 2 3\n";
    EXPECT_TRUE(HXPaletteFile(folder.Write("upper.PAL", good)).IsValid());
    EXPECT_TRUE(HXPaletteFile(folder.Write("mixed.PaL", good)).IsValid());
    EXPECT_TRUE(HXPaletteFile(folder.Write(".pal", good)).IsValid());
    EXPECT_FALSE(HXPaletteFile(folder.Write("other.txt", good)).IsValid());
    EXPECT_FALSE(HXPaletteFile(folder.Write("palpal", good)).IsValid());
    EXPECT_FALSE(HXPaletteFile(folder.Write("riff.act", Riff(8, "abcd"))).IsValid());
    EXPECT_FALSE(HXPaletteFile("").IsValid());
    EXPECT_FALSE(HXPaletteFile("pal").IsValid());
    EXPECT_FALSE(HXPaletteFile("/nonexistent/folder/missing.pal").IsValid());
}

struct RiffCase {
    const char* name;
    std::string contents;
    bool valid;
    int count;
};

class RiffRules : public ::testing::TestWithParam<RiffCase> {};

TEST_P(RiffRules, AcceptsOrRejects) {
    TempFolder folder;
    const RiffCase& c = GetParam();
    HXPaletteFile file(folder.Write("case.pal", c.contents));
    EXPECT_EQ(file.IsValid(), c.valid);
    if (c.valid) {
        EXPECT_EQ(file.ColourCount(), c.count);
    }
}

// Gives each entry distinct bytes, such as 10, 245, 5, 0 for entry 10; the fourth byte is the
// unused one.
std::string Entries(int count) {
    std::string entries;
    for (int i = 0; i < count; ++i) {
        entries += {char(i), char(255 - i), char(i / 2), '\0'};
    }
    return entries;
}

// Colours number (size - 4) / 4 rounded down: 1028 gives 256, 1032 gives 257 and is refused, 11
// gives 1. A size of 16 promises three entries where two are present. The chunk of size 0xFFFFFFF0
// would wrap a 32-bit offset back into the file, so it has to be refused and not skipped.
INSTANTIATE_TEST_SUITE_P(
    PaletteFile, RiffRules,
    ::testing::Values(
        RiffCase{"two", Riff(12, Entries(2)), true, 2},
        RiffCase{"data_1028", Riff(1028, Entries(256)), true, 256},
        RiffCase{"data_1032", Riff(1032, Entries(257)), false, 0},
        RiffCase{"data_odd_size_rounds_down", Riff(11, Entries(2)), true, 1},
        RiffCase{"data_4_is_empty", Riff(4, ""), true, 0},
        RiffCase{"data_3", Riff(3, ""), false, 0},
        RiffCase{"entries_cut_short", Riff(16, Entries(2)), false, 0},
        RiffCase{"palette_header_cut_short", std::string("RIFF\x10\0\0\0PAL data\x08\0\0\0\0", 21),
                 false, 0},
        // Another chunk first, of odd size: skipped by exactly its size, with no pad byte.
        RiffCase{"chunk_before_data", Riff(8, Entries(1), std::string("INFO\x03\0\0\0abc", 11)),
                 true, 1},
        RiffCase{"chunk_past_the_end", Riff(8, Entries(1), std::string("INFO\xF0\xFF\xFF\xFF", 8)),
                 false, 0},
        RiffCase{"no_data_chunk", std::string("RIFF\x04\0\0\0PAL ", 12), false, 0},
        // Not a palette form: read as text, which it is not.
        RiffCase{"other_form", std::string("RIFF\x04\0\0\0WAVE", 12), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CorpusPalette {
    const char* file;
    bool valid;
};

class CorpusPalettes : public ::testing::TestWithParam<CorpusPalette> {};

TEST_P(CorpusPalettes, ReadAsTheReferenceSays) {
    const CorpusPalette& c = GetParam();
    const auto path = CorpusFile(std::string("palettes/") + c.file);
    HXPaletteFile file(path.string());
    ASSERT_EQ(file.IsValid(), c.valid);
    if (!c.valid) {
        return;
    }
    auto reference = path;
    // The expected colours lie beside the palette under the same name with the extension .rgb.
    reference.replace_extension(".rgb");
    const std::vector<Rgb> expected = ReadRgb(reference);
    const auto colours = file.RgbQuads();
    // Stops here on a size mismatch, since the loop indexes both lists.
    ASSERT_EQ(colours.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The extra parentheses stop the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((Rgb{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue}), expected[i])
            << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(PaletteFile, CorpusPalettes,
                         ::testing::Values(CorpusPalette{"devil_jasc-256_lf_from-8bit.pal", true},
                                           CorpusPalette{"script_jasc-16_lf.pal", true},
                                           CorpusPalette{"script_jasc-16_crlf.pal", true},
                                           CorpusPalette{"script_riff-16.pal", true},
                                           CorpusPalette{"script_riff-256.pal", true},
                                           CorpusPalette{"broken_jasc_count3-two-lines.pal", false},
                                           CorpusPalette{"broken_riff-256_data-chunk-1032.pal",
                                                         false}));

} // namespace
} // namespace hxbmp24_test
