// The row loops behind the point, texture and watermark filters, against the formulas worked
// out pixel by pixel, at every row length the word-at-a-time loops split differently, in
// place and from a source into a target.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "ImageFilterSpace/BlendKernels.h"
#include "ImageFilterSpace/ImageFilter.h"
#include "ImageFilterSpace/PairTables.h"
#include "ImageFilterSpace/ShuffleTables.h"
#include "ImageFilterSpace/SpreadTables.h"

using namespace ImageFilterSpace;

namespace {

using Bytes = std::vector<unsigned char>;

// The explicit seed makes a failing table set or row length come out the same on the next run. The
// distribution draws int because the standard does not allow character types there, and the range
// 0 to 255 keeps the cast lossless.
Bytes RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(byte(random));
    }
    return bytes;
}

// Both ends are here, where a blend adds nothing or the full amount, together with fractions such
// as 1/3 and 0.77 that a binary float cannot hold exactly. 0.999 lands just below a whole number:
// an intensity difference of 255 becomes 254.745, which the texture formula cuts to 254.
constexpr float kLevels[] = {0.0F, 0.01F, 1.0F / 3.0F, 0.5F, 0.77F, 0.999F, 1.0F};

// Channel tables (blue, green, red) of one kind of point filter.
struct TableSet {
    const char* name;
    std::array<Bytes, 3> tables;
};

// Amounts from -255 to 255 make sums from -255 to 510, so ForceColour has to bring each one into
// byte range before it is stored.
Bytes ShiftTable(int amount) {
    Bytes table(256);
    for (int value = 0; value < 256; ++value) {
        table[static_cast<std::size_t>(value)] = ImageFilter::ForceColour(value + amount);
    }
    return table;
}

// The sets run from tables with nothing in common to one shift shared by all channels, then to two
// near misses that must not be taken for such a shift.
std::vector<TableSet> TableSets() {
    std::vector<TableSet> sets = {
        {"three unrelated tables",
         {RandomBytes(256, 1), RandomBytes(256, 2), RandomBytes(256, 3)}}};
    for (const int amount : {-255, -100, -1, 0, 1, 100, 255}) {
        const Bytes shift = ShiftTable(amount);
        sets.push_back({"one clamped shift", {shift, shift, shift}});
    }
    Bytes almost = ShiftTable(40);
    // The shift would give 57 here, so a check that samples only some entries could mistake this
    // table for a plain shift.
    almost[17] = 3;
    sets.push_back({"a shift but for one entry", {almost, almost, almost}});
    const Bytes shift = ShiftTable(40);
    // Red is one step away from the other two, so finding blue and green alike is not enough to
    // treat all three channels the same.
    sets.push_back({"a shift on two channels only", {shift, shift, ShiftTable(41)}});
    return sets;
}

} // namespace

TEST(RowKernels, SpreadAndPairTablesMapEveryChannelAtEveryRowLength) {
    for (const TableSet& set : TableSets()) {
        const SpreadTables spread(set.tables[0].data(), set.tables[1].data(), set.tables[2].data());
        const PairTables pairs(set.tables[0].data(), set.tables[1].data(), set.tables[2].data());
        EXPECT_TRUE(pairs.Maps(set.tables[0].data(), set.tables[1].data(), set.tables[2].data()));
        for (std::size_t count = 0; count <= 23; ++count) {
            // Four bytes more than the pixels need: they reveal writes past the row, and at count
            // 0 they still give MapRow real storage to point at.
            const Bytes in = RandomBytes(count * 3 + 4, static_cast<unsigned>(count));
            Bytes expected = in;
            for (std::size_t i = 0; i < count * 3; ++i) {
                expected[i] = set.tables[i % 3][in[i]];
            }
            Bytes copied(in.size(), 0xA5);
            spread.MapRow(in.data(), copied.data(), count);
            Bytes inPlace = in;
            spread.MapRow(inPlace.data(), inPlace.data(), count);
            for (std::size_t i = count * 3; i < in.size(); ++i) {
                EXPECT_EQ(copied[i], 0xA5) << "nothing written past the pixels";
                // Once checked, the filler gives way to the source's tail, because expected
                // carries that tail too and the vectors are compared whole.
                copied[i] = in[i];
            }
            EXPECT_EQ(copied, expected) << set.name << ", " << count << " pixels copied";
            EXPECT_EQ(inPlace, expected) << set.name << ", " << count << " pixels in place";
            Bytes paired = in;
            pairs.MapRow(paired.data(), paired.data(), count);
            EXPECT_EQ(paired, expected) << set.name << ", " << count << " pixels in pairs";
        }
    }
}

TEST(RowKernels, ShuffleTablesGiveTheTableBytesAtEveryRowLengthAndOffset) {
    // The two widths are gated separately: without AVX2 the whole test is skipped, while a
    // processor with AVX2 but no AVX-512 still checks the first width.
    if (!ShuffleTables::Runs(ShuffleWidth::Avx2)) {
        GTEST_SKIP() << "the processor has no AVX2";
    }
    std::vector<TableSet> sets = TableSets();
    const Bytes one = RandomBytes(256, 4);
    sets.push_back({"one random table on every channel", {one, one, one}});
    Bytes reversed(256);
    for (std::size_t value = 0; value < 256; ++value) {
        reversed[value] = static_cast<unsigned char>(255 - value);
    }
    sets.push_back({"reversed, random and a shift", {reversed, one, ShiftTable(-7)}});
    // Buffers are 80 bytes longer than their pixels. An in-place row starts at most 13 bytes in
    // and leaves at least 67 after it. The guard must stay larger than the largest offset, or the
    // unsigned subtraction that places the copy would wrap.
    constexpr std::size_t kGuard = 40;
    for (const auto& [width, widthName] :
         {std::pair{ShuffleWidth::Avx2, "AVX2"}, std::pair{ShuffleWidth::Avx512, "AVX-512"}}) {
        if (!ShuffleTables::Runs(width)) {
            continue;
        }
        for (const TableSet& set : sets) {
            const ShuffleTables shuffle(set.tables[0].data(), set.tables[1].data(),
                                        set.tables[2].data(), width);
            for (std::size_t count = 0; count <= 200; ++count) {
                const Bytes in = RandomBytes(count * 3 + 2 * kGuard, static_cast<unsigned>(count));
                for (const std::size_t offset : {0, 1, 7, 13}) {
                    // Starting from the whole input makes the in-place comparison cover the bytes
                    // before and after the row as well.
                    Bytes expected = in;
                    for (std::size_t i = 0; i < count * 3; ++i) {
                        expected[offset + i] = set.tables[i % 3][in[offset + i]];
                    }
                    Bytes inPlace = in;
                    shuffle.MapRow(inPlace.data() + offset, inPlace.data() + offset, count);
                    EXPECT_EQ(inPlace, expected)
                        << set.name << ", " << count << " pixels in place at " << offset;
                    // The copy lands at another misalignment than it is read from.
                    const std::size_t to = kGuard - offset;
                    Bytes copied(in.size(), 0xA5);
                    shuffle.MapRow(in.data() + offset, copied.data() + to, count);
                    for (std::size_t i = 0; i < copied.size(); ++i) {
                        const bool inside = i >= to && i < to + count * 3;
                        // With offset 7 the copy starts at byte 33, so copied[33] is held against
                        // expected[7], the row's first byte.
                        const unsigned char want = inside ? expected[offset + i - to] : 0xA5;
                        if (copied[i] != want) {
                            ADD_FAILURE() << set.name << ", " << count << " pixels copied from "
                                          << offset << ": byte " << i << " is " << int{copied[i]}
                                          << ", not " << int{want};
                            // One report per copy is enough; a misplaced row would otherwise print
                            // hundreds of failures.
                            break;
                        }
                    }
                }
            }
        }
    }
}

TEST(RowKernels, WatermarkFormsAgreeWithTheFormulaForEveryPair) {
    // The index enumerates the pairs, mark in the high byte and frame in the low one: i = 0x1234
    // pairs mark 0x12 with frame 0x34.
    Bytes marks(256 * 256);
    Bytes frames(256 * 256);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        marks[i] = static_cast<unsigned char>(i >> 8);
        frames[i] = static_cast<unsigned char>(i);
    }
    for (const float level : kLevels) {
        Bytes expected(marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const float scaled = static_cast<float>(marks[i]) * level;
            // The sum stays in float, so the fraction of the scaled mark reaches ForceColour: mark
            // 3 at level 0.5 over frame 10 passes in 11.5.
            expected[i] = ImageFilter::ForceColour(scaled + static_cast<float>(frames[i]));
        }
        Bytes table(marks.size());
        WatermarkRowTable(MakeWatermarkSums(level), frames.data(), marks.data(), table.data(),
                          marks.size());
        EXPECT_EQ(table, expected) << "table form at level " << level;
        if (HasWideBlends()) {
            Bytes wide = frames;
            WatermarkRowWide(level, wide.data(), marks.data(), wide.data(), wide.size());
            EXPECT_EQ(wide, expected) << "wide form in place at level " << level;
        }
    }
}

TEST(RowKernels, TextureFormsAgreeWithTheFormula) {
    // Random pixels, then the corners of the colour cube under black and white tiles.
    Bytes frame = RandomBytes(3 * 4099, 11);
    Bytes tile = RandomBytes(frame.size(), 12);
    for (const int corner : {0, 255}) {
        for (const int other : {0, 255}) {
            // The tile below is the inverse of the middle channel, which gives black under white,
            // green under black, magenta under white and white under black. The tile must grow in
            // step with the frame, as both are read with one pixel count.
            frame.insert(frame.end(),
                         {static_cast<unsigned char>(corner), static_cast<unsigned char>(other),
                          static_cast<unsigned char>(corner)});
            tile.insert(tile.end(), 3, static_cast<unsigned char>(255 - other));
        }
    }
    // 4099 random pixels and 4 corners make 4103, which is 7 more than a multiple of 8 or 16, so a
    // loop working in such blocks also has a remainder to handle.
    const std::size_t count = frame.size() / 3;
    for (const float level : kLevels) {
        Bytes expected(frame.size());
        for (std::size_t x = 0; x < count; ++x) {
            const unsigned char* p = &frame[3 * x];
            const unsigned char* t = &tile[3 * x];
            const int a = ImageFilter::Intensity(p[2], p[1], p[0]);
            // Truncation goes toward zero for both signs: a difference of -5 at level 0.5 gives
            // -2, where rounding down would give -3.
            const int c = static_cast<int>(std::trunc(
                static_cast<float>(ImageFilter::Intensity(t[2], t[1], t[0]) - a) * level));
            for (int k = 0; k < 3; ++k) {
                expected[3 * x + k] = ImageFilter::ForceColour(p[k] + c);
            }
        }
        Bytes table(frame.size());
        TextureRowTable(MakeTextureShifts(level), frame.data(), tile.data(), table.data(), count);
        EXPECT_EQ(table, expected) << "table form at level " << level;
        if (HasWideBlends()) {
            Bytes wide = frame;
            TextureRowWide(level, wide.data(), tile.data(), wide.data(), count);
            EXPECT_EQ(wide, expected) << "wide form in place at level " << level;
        }
    }
}
