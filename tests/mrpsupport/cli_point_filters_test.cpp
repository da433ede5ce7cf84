// Brightness, Contrast and Red/Green/Blue applied by mirastel-cli to corpus pictures give
// what the filters' formulas, computed here on the reference decodes, give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "program_folder.h"

namespace {

using Table = std::array<int, 256>;

// The fraction is cut off, not rounded: 44.6 becomes 44. The limits are tested before the cast, so
// values far outside 0 to 255 saturate and never reach the conversion.
int Clamp(long double value) {
    return value < 0 ? 0 : value > 255 ? 255 : static_cast<int>(value);
}

// Each entry is shifted and saturated on its own: with level -100, inputs 0 to 100 all give 0 and
// 255 gives 155.
Table BrightnessTable(int level) {
    Table table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = std::clamp(c + level, 0, 255);
    }
    return table;
}

// Less contrast sums in extended precision, more contrast in single precision; the step is
// rounded to single precision in both.
Table ContrastTable(int level) {
    // Level -35 starts near 44.6 with a step near 0.65, so the table runs from 44 up to 210. Level
    // 60 starts near -153 with a step near 2.2, so input 100 gives about 67 and both ends
    // saturate.
    Table table{};
    const long double hundredth = 0.01F;
    if (level < 0) {
        const long double start = -level * hundredth * 127.5F;
        const float step = static_cast<float>((255.0F - start * 2) * (1.0 / 255.0));
        long double sum = start;
        for (int i = 0; i < 256; ++i, sum += step) {
            // No clamp is needed here, since the sum stays between start and 255 - start.
            table[i] = static_cast<int>(sum);
        }
        return table;
    }
    const float start = static_cast<float>(-level * hundredth * 255.0F);
    const float step = static_cast<float>((255.0F - start * 2) * (1.0 / 255.0));
    // The running sum has to stay a float that is added to step by step. Computing start + i *
    // step, or summing in a wider type, rounds differently and can move an entry by one after
    // truncation.
    float sum = start;
    for (int i = 0; i < 256; ++i) {
        table[i] = Clamp(sum);
        sum = sum + step;
    }
    return table;
}

// A negative percent scales the value toward 0, a positive one moves it toward 256: at 50, input
// 100 gives 156 * 0.5 + 100 = 178, and at -50 it gives 50. At 100 every input reaches 256, which
// Clamp brings to 255; at 0 the table is the identity.
Table RgbTable(int percent) {
    const float level = static_cast<float>(percent) * 0.01F;
    Table table{};
    for (int i = 0; i < 256; ++i) {
        const float value = level < 0 ? static_cast<float>(i) * (level + 1.0F)
                                      : static_cast<float>(256 - i) * level + static_cast<float>(i);
        table[i] = Clamp(value);
    }
    return table;
}

// Pairs a filter argument with the outcome wanted for every possible input byte, so checking a
// picture is one lookup per byte.
struct FilterCase {
    std::string filter;           // the --filter argument
    std::array<Table, 3> channel; // red, green, blue
};

std::array<Table, 3> Same(const Table& table) {
    return {table, table, table};
}

// The tables are built once, on the first call. The two Red/Green/Blue entries use a different
// table per channel, so swapped channels show up; the last one leaves blue out and expects it
// unchanged, the table for 0.
const std::vector<FilterCase>& Cases() {
    static const std::vector<FilterCase> cases = {
        {"Brightness:level=40", Same(BrightnessTable(40))},
        {"Brightness:level=-100", Same(BrightnessTable(-100))},
        {"Contrast:level=60", Same(ContrastTable(60))},
        {"Contrast:level=-35", Same(ContrastTable(-35))},
        {"Contrast:level=100", Same(ContrastTable(100))},
        {"Red/Green/Blue:red=50,green=-50,blue=100", {RgbTable(50), RgbTable(-50), RgbTable(100)}},
        {"Red/Green/Blue:red=-100,green=33", {RgbTable(-100), RgbTable(33), RgbTable(0)}},
    };
    return cases;
}

// The name has no extension: ".bmp" is added for the input, and the size is handed to
// ReadReference along with the name.
struct Picture {
    std::string name;
    int width;
    int height;
};

} // namespace

TEST(CliPointFilters, OutputsFollowTheFormulasOnCorpusPictures) {
    // One reference file stands for the whole corpus; without it the test is skipped, not failed.
    if (!std::filesystem::exists(mrptest::CorpusImage("im_bmp3-24_64x48_grad.rgb"))) {
        GTEST_SKIP() << "no corpus";
    }
    mrptest::ProgramFolder folder;
    folder.AddPlugin("colourlevels.so");
    const std::vector<Picture> pictures = {{"im_bmp3-24_64x48_grad", 64, 48},
                                           {"pil_bmp-24_3x2_exact", 3, 2},
                                           {"im_bmp3-8_64x48_256c", 64, 48}};
    for (const Picture& picture : pictures) {
        const mrptest::RgbImage reference =
            mrptest::ReadReference(picture.name, picture.width, picture.height);
        // An empty reference would leave the byte loop below with nothing to compare.
        ASSERT_GT(reference.width, 0) << picture.name;
        for (const FilterCase& c : Cases()) {
            // Each run writes to this same path, so the exit status is checked before the file is
            // read back.
            const std::string out = folder.Path("out.bmp");
            const mrptest::RunResult run =
                folder.Run({"convert", mrptest::CorpusImage(picture.name + ".bmp"), out, "--filter",
                            c.filter});
            ASSERT_EQ(run.status, 0) << c.filter << ": " << run.err;
            const mrptest::RgbImage result = mrptest::ReadBmpRgb(out);
            ASSERT_EQ(result.width, picture.width) << c.filter;
            // The loop indexes both buffers with one counter, so their sizes must agree first.
            ASSERT_EQ(result.rgb.size(), reference.rgb.size());
            int wrong = 0;
            for (std::size_t i = 0; i < reference.rgb.size(); ++i) {
                // The bytes lie as red, green, blue, so i % 3 picks the channel's table and the
                // reference byte picks the entry. Mismatches are counted so that a wrong filter
                // gives one failure, not thousands.
                wrong += result.rgb[i] != c.channel[i % 3][reference.rgb[i]];
            }
            EXPECT_EQ(wrong, 0) << picture.name << " " << c.filter;
        }
    }
}

// A refused option must end in exit status 2, a message on the error stream and no output file.
TEST(CliPointFilters, BadNamedOptionsAreUsageErrors) {
    mrptest::ProgramFolder folder;
    folder.AddPlugin("colourlevels.so");
    const std::string in = mrptest::CorpusImage("pil_bmp-24_3x2_exact.bmp");
    struct Case {
        std::string filter;
        std::string message;
    };
    // One case each for a value just past the limit, a name the filter doesn't have, and a
    // fraction where a whole number is needed.
    for (const Case& c :
         {Case{"Brightness:level=101", "level must be a whole number from -100 to 100"},
          Case{"Contrast:strength=3", "unknown option strength (level)"},
          Case{"Red/Green/Blue:red=0.5", "red must be a whole number from -100 to 100"}}) {
        const mrptest::RunResult run =
            folder.Run({"convert", in, folder.Path("x.bmp"), "--filter", c.filter});
        EXPECT_EQ(run.status, 2) << c.filter;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path("x.bmp")));
    }
}
