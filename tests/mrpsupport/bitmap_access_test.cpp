/*
 * Checks the classes that view and walk a packed bitmap, a header followed by an optional colour
 * table and the rows in one block. A test builds such a block, initializes a view or walker on its
 * header, and compares positions and pixels with values worked out from the layout. Walkers need
 * Initialize first, then SetClip narrows the area, and LineStart with NewLine steps through its
 * rows. Clip rectangles start at 1 and leave out their right and bottom edges, while the raster
 * offsets in the expected values start at 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BitmapSpace/PackedMemory.h"
#include "BitmapSpace/PackedPalette.h"
#include "BitmapSpace/PackedRaster24.h"
#include "BitmapSpace/PackedRaster8.h"
#include "packed_fixture.h"

using namespace BitmapSpace;
using GeneralSpace::Rect;
using mrptest::MakePacked;
using mrptest::Packed;

namespace {

// Gives the hint of the refusal, or "accepted" when Initialize does not throw. Only Parameter is
// caught, so another kind of exception fails the calling test.
template <typename Walker> std::string WalkerHint(Packed& packed) {
    Walker walker;
    try {
        walker.Initialize(InfoOf(packed));
    } catch (const ExceptionSpace::Parameter& error) {
        return error.HintText();
    }
    return "accepted";
}

} // namespace

// Five pixels take 15 bytes at 24 bits, padded to 16, and 5 bytes at 8 bits, padded to 8. Two rows
// of 16 give the image size of 32. The 8-bit block adds up to a 40-byte header, 256 colours of 4
// bytes and two rows of 8.
TEST(BitmapAccess, RowWidthsArePaddedToFourBytes) {
    Packed wide24 = MakePacked(5, 2, 24);
    Packed wide8 = MakePacked(5, 2, 8);
    PackedRaster24 walker24;
    walker24.Initialize(InfoOf(wide24));
    PackedRaster8 walker8;
    walker8.Initialize(InfoOf(wide8));
    EXPECT_EQ(walker24.RowWidth(), 16);
    EXPECT_EQ(walker8.RowWidth(), 8);
    EXPECT_EQ(InfoOf(wide24).biSizeImage, 32u);
    EXPECT_EQ(wide8.Count(), 40u + 1024u + 16u);
    EXPECT_EQ(InfoOf(wide8).biClrUsed, 256u);
}

TEST(BitmapAccess, SetClipNormalisesAndCutsToTheBitmap) {
    Packed packed = MakePacked(10, 10, 24);
    PackedRaster24 walker;
    walker.Initialize(InfoOf(packed));
    EXPECT_EQ(walker.GetClip(), (Rect{1, 1, 11, 11}));

    // Both pairs of edges are swapped, and SetClip has to put them in order before it cuts.
    Rect reversed{4, 4, 2, 2};
    walker.SetClip(reversed);
    EXPECT_EQ(walker.GetClip(), (Rect{2, 2, 4, 4}));
    // Row 2, column 2: one stored row (32 bytes) and one pixel in.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(walker.LineStart()),
              mrptest::Raster(packed) + 32 + 3);

    struct Case {
        Rect asked;
        Rect clip;
    };
    for (const Case& c : {Case{{-5, -5, 3, 3}, {1, 1, 3, 3}}, Case{{8, 9, 20, 30}, {8, 9, 11, 11}},
                          Case{{1, 1, 11, 11}, {1, 1, 11, 11}}}) {
        walker.SetClip(c.asked);
        EXPECT_EQ(walker.GetClip(), c.clip);
    }
    walker.SetClip({-5, -5, 3, 3});
    EXPECT_EQ(reinterpret_cast<unsigned char*>(walker.LineStart()), mrptest::Raster(packed));
    EXPECT_EQ(walker.ClipWidth(), 2);
    EXPECT_EQ(walker.ClipHeight(), 2);

    // A clip wholly outside the bitmap is not an error. Its width and height are zero or less, so
    // loops that count up to them do not run.
    walker.SetClip({20, 20, 30, 30});
    EXPECT_LE(walker.ClipWidth(), 0);
    EXPECT_LE(walker.ClipHeight(), 0);
}

TEST(BitmapAccess, WalkVisitsTheClipRowByRow) {
    Packed packed = MakePacked(6, 4, 8);
    PackedRaster8 walker;
    walker.Initialize(InfoOf(packed));
    walker.SetClip({3, 2, 5, 4});
    std::vector<int> seen;
    for (int row = 0; row < walker.ClipHeight(); ++row) {
        const unsigned char* pixel = walker.LineStart();
        for (int x = 0; x < walker.ClipWidth(); ++x) {
            seen.push_back(pixel[x]);
        }
        // Moves to the same column of the next stored row, so it is called once per row, after the
        // pixels are read.
        walker.NewLine();
    }
    // Stored rows 1 and 2 (0-based), columns 2 and 3: (r * 16 + c).
    EXPECT_EQ(seen, (std::vector<int>{18, 19, 34, 35}));
    // Reset goes back to the first pixel of the clip, not of the bitmap, so it reads 18 again and
    // not 0.
    walker.Reset();
    EXPECT_EQ(*walker.LineStart(), 18);
    // In the test palette, entry i has blue i and green 255 - i, which ties the colour to the
    // pixel value.
    EXPECT_EQ(walker.GetColour(walker.LineStart()).rgbBlue, 18);
    EXPECT_EQ(walker.GetColour(walker.LineStart()).rgbGreen, 255 - 18);
}

TEST(BitmapAccess, GetClippedPackedCopiesTheClipAndTheColourTable) {
    Packed source = MakePacked(7, 5, 8);
    PackedRaster8 walker8;
    walker8.Initialize(InfoOf(source));
    // Five columns from column 2 and three rows from row 3. Counted from 0 the copy starts at row
    // 2, column 1, so its first byte is 2 * 16 + 1 = 33.
    walker8.SetClip({2, 3, 7, 6});
    Packed clipped;
    walker8.GetClippedPacked(clipped);
    ASSERT_EQ(InfoOf(clipped).biWidth, 5);
    ASSERT_EQ(InfoOf(clipped).biHeight, 3);
    EXPECT_EQ(std::memcmp(clipped.Data() + 40, source.Data() + 40, 1024), 0);
    const unsigned char* rows = mrptest::Raster(clipped);
    EXPECT_EQ(rows[0], 2 * 16 + 1);
    // Second row of the copy, last pixel. The copy has its own row width of 8, and the byte comes
    // from source row 3, column 5.
    EXPECT_EQ(rows[8 + 4], 3 * 16 + 5);

    Packed source24 = MakePacked(4, 3, 24);
    PackedRaster24 walker24;
    walker24.Initialize(InfoOf(source24));
    walker24.SetClip({2, 2, 4, 4});
    walker24.GetClippedPacked(clipped);
    ASSERT_EQ(InfoOf(clipped).biBitCount, 24);
    EXPECT_EQ(InfoOf(clipped).biSizeImage, 16u); // 2 x 2 at 6 bytes, padded to 8
    // Last byte of the second copied row. The clip skips one pixel of 3 bytes, so byte 5 of the
    // copy is byte 8 of source row 2.
    EXPECT_EQ(mrptest::Raster(clipped)[8 + 5], 2 * 16 + 3 + 5);

    // This walker was never initialized, which is a broken precondition and not a bad parameter.
    PackedRaster24 unused;
    try {
        unused.GetClippedPacked(clipped);
        FAIL();
    } catch (const ExceptionSpace::Precondition& error) {
        EXPECT_STREQ(error.HintText(),
                     "Must call PackedRaster24::GetClippedPacked with valid objects");
    }
    EXPECT_EQ(InfoOf(clipped).biWidth, 2) << "a refused call leaves the target alone";
}

TEST(BitmapAccess, WalkersAndViewsRefuseUnsupportedBitmaps) {
    struct Case {
        const char* what;
        uint16_t planes;
        uint16_t bits;
        uint32_t compression;
    };
    // Only header fields are changed, so the refusal must come from them. The two-plane case
    // differs from what PackedRaster24 takes by its planes alone, and the run-length case from
    // what PackedRaster8 takes by its compression alone.
    for (const Case& c : {Case{"two planes", 2, 24, 0}, Case{"run-length", 1, 8, MRP_BI_RLE8},
                          Case{"16 bits", 1, 16, 0}}) {
        Packed packed = MakePacked(4, 4, 24);
        InfoOf(packed).biPlanes = c.planes;
        InfoOf(packed).biBitCount = c.bits;
        InfoOf(packed).biCompression = c.compression;
        EXPECT_EQ(WalkerHint<PackedRaster24>(packed), PackedRaster24::kInitializeHint) << c.what;
        EXPECT_EQ(WalkerHint<PackedRaster8>(packed), PackedRaster8::kInitializeHint) << c.what;
        PackedMemory memory;
        EXPECT_THROW(memory.Initialize(InfoOf(packed)), ExceptionSpace::Parameter) << c.what;
    }
    Packed eight = MakePacked(4, 4, 8);
    Packed twentyFour = MakePacked(4, 4, 24);
    EXPECT_EQ(WalkerHint<PackedRaster24>(eight), PackedRaster24::kInitializeHint);
    EXPECT_EQ(WalkerHint<PackedRaster8>(twentyFour), PackedRaster8::kInitializeHint);
    PackedPalette palette;
    EXPECT_THROW(palette.Initialize(InfoOf(twentyFour)), ExceptionSpace::Parameter);
    Packed sixteenBits;
    // An unsupported depth counts as a broken precondition, while bad dimensions are a bad
    // parameter. At 70000 x 70000 a row takes 210000 bytes and the raster 14.7 billion, more than
    // the 32-bit size field can hold.
    EXPECT_THROW(CreatePacked(4, 4, 16, sixteenBits), ExceptionSpace::Precondition);
    EXPECT_THROW(CreatePacked(0, 4, 24, sixteenBits), ExceptionSpace::Parameter);
    EXPECT_THROW(CreatePacked(70000, 70000, 24, sixteenBits), ExceptionSpace::Parameter);
}

TEST(BitmapAccess, PackedMemoryDescribesAndComparesTheBlock) {
    Packed a = MakePacked(3, 2, 24);
    Packed b = MakePacked(3, 2, 24);
    PackedMemory viewA;
    viewA.Initialize(InfoOf(a));
    PackedMemory viewB;
    viewB.Initialize(InfoOf(b));
    EXPECT_EQ(PackedMemory::InfoSize(), 40u);
    EXPECT_EQ(viewA.ColourStart(), nullptr);
    EXPECT_EQ(viewA.ColourSize(), 0u);
    // Without a colour table the rows follow the 40-byte header directly. The 8-bit block below
    // has 1024 bytes of colours between them, so its rows start at 1064.
    EXPECT_EQ(viewA.RasterStart(), a.Data() + 40);
    EXPECT_EQ(viewA.PackedSize(), a.Count());
    EXPECT_TRUE(viewA == viewB);
    mrptest::Raster(b)[5] ^= 1;
    EXPECT_FALSE(viewA == viewB);
    // The same header is equal without a look at the bytes, even a raster size beyond them.
    InfoOf(a).biSizeImage = 1u << 30;
    PackedMemory again;
    again.Initialize(InfoOf(a));
    EXPECT_TRUE(viewA == again);

    Packed eight = MakePacked(3, 2, 8);
    PackedMemory view8;
    view8.Initialize(InfoOf(eight));
    EXPECT_EQ(view8.ColourSize(), 1024u);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(view8.ColourStart()), eight.Data() + 40);
    EXPECT_EQ(view8.RasterStart(), eight.Data() + 1064);
}

TEST(BitmapAccess, PaletteWalksAll256EntriesWhateverTheHeaderSays) {
    Packed packed = MakePacked(2, 2, 8);
    // The header now claims 16 colours, yet the walk must still reach entry 255. One call more
    // throws instead of wrapping round, and Reset makes the palette usable again.
    InfoOf(packed).biClrUsed = 16;
    PackedPalette palette;
    palette.Initialize(InfoOf(packed));
    EXPECT_EQ(PackedPalette::ColourCount(), 256u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(palette.NextColour().rgbBlue, i);
    }
    EXPECT_THROW(palette.NextColour(), ExceptionSpace::Precondition);
    palette.Reset();
    EXPECT_EQ(palette.NextColour().rgbGreen, 255);
    PackedPalette copy(palette);
    EXPECT_EQ(copy.NextColour().rgbBlue, 0) << "a copy starts at the first colour";
    EXPECT_TRUE(copy == palette);
    EXPECT_TRUE(copy != PackedPalette());
}
