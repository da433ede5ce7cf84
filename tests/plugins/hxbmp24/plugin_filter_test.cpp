// Converting frames through the exports: the error diffusion, the nearest-colour cache and
// the checks on formats, frames and records.
#include "dither_shares.h"
#include "filter_session.h"
#include "reference_dither.h"

#include <gtest/gtest.h>

#include <random>

namespace hxbmp24_test {
namespace {

using hxbmp24::Hxbmp24Options;

// Exercises conversion through the exports, from the splitting of one pixel's error up to whole
// streams of frames. The usual path is to set a palette in the options record, open a session on
// it, convert pixels and compare the indices with fixed values or with a reference dither. A
// stream carries state between frames, namely the error rows, the colour cache and the palette it
// was opened with, so several tests contrast a second frame with a fresh stream. The refusal tests
// also check that destination bytes or the stream pointer are left as they should be.
struct ShareCase {
    int error;
    hxbmp24::DitherShares shares;
};

TEST(DitherShares, RoundedSharesAddUpToTheError) {
    // The shares stand for 1, 3, 5 and 7 sixteenths, and the last takes whatever rounding left
    // over: 255 gives 16 + 48 + 80 = 144, leaving 111. Negative errors are not mirror images: 16
    // splits into 1, 3, 5, 7 but -16 into 0, -2, -5, -9. An error of 1 goes entirely to the last
    // share.
    const ShareCase cases[] = {{255, {16, 48, 80, 111}}, {-255, {-15, -47, -79, -114}},
                               {16, {1, 3, 5, 7}},       {-16, {0, -2, -5, -9}},
                               {1, {0, 0, 0, 1}},        {0, {0, 0, 0, 0}}};
    for (const ShareCase& c : cases) {
        const hxbmp24::DitherShares s = hxbmp24::SplitError(c.error);
        EXPECT_EQ(s.t1, c.shares.t1) << c.error;
        EXPECT_EQ(s.t3, c.shares.t3) << c.error;
        EXPECT_EQ(s.t5, c.shares.t5) << c.error;
        EXPECT_EQ(s.t7, c.shares.t7) << c.error;
    }
    // Covers each error a byte difference can produce. The sum must be exact, or brightness would
    // drift, and the largest share must fit a signed byte.
    for (int e = -255; e <= 255; ++e) {
        const hxbmp24::DitherShares s = hxbmp24::SplitError(e);
        ASSERT_EQ(s.t1 + s.t3 + s.t5 + s.t7, e);
        ASSERT_GE(s.t7, -128);
        ASSERT_LE(s.t7, 127);
    }
}

class PluginFilter : public ::testing::Test {
protected:
    Hxbmp24Library library;
    Hxbmp24Options options{};

    void SetUp() override {
        ASSERT_EQ(library.Error(), "");
        options = library.DefaultOptions();
    }
    // Changes the options record, so it affects streams opened afterwards and not one already
    // open.
    void UsePalette(const std::vector<Rgb>& colours) {
        const std::vector<MRPRGBQUAD> quads = Quads(colours);
        ASSERT_TRUE(MRP_BOOL16_OK(
            library.setPalette(quads.data(), int32_t(quads.size()), Block(options), 0)));
    }
};

// Red 10 is equally far from 0 and from 20, so entries 0 and 1 tie and 1 must win. A search that
// replaces its best match only on a strictly smaller distance would return 0. The single pixel on
// a new stream has no carried error to disturb the tie.
TEST_F(PluginFilter, ExactTieGoesToTheHigherIndex) {
    UsePalette({{0, 0, 0}, {20, 0, 0}, {0, 200, 0}});
    FilterSession session(library, options, 1, 1);
    ASSERT_TRUE(session.Opened());
    bool ok = false;
    EXPECT_EQ(session.Convert({{10, 0, 0}}, &ok), std::vector<uint8_t>{1});
    EXPECT_TRUE(ok);
}

TEST_F(PluginFilter, ColoursOfOneCellShareTheFirstAnswer) {
    // (0,0,0) and (2,2,2) share the 15-bit key 0, and the second is an exact palette entry.
    // An error of 2 sends nothing down-left, so the second frame starts from exact colours.
    UsePalette({{0, 0, 0}, {2, 2, 2}});
    {
        // The inner block ends this session before another is opened on the same record.
        FilterSession session(library, options, 2, 1);
        EXPECT_EQ(session.Convert({{0, 0, 0}, {2, 2, 2}}), (std::vector<uint8_t>{0, 0}));
        // The cache outlives the frame ...
        EXPECT_EQ(session.Convert({{2, 2, 2}, {0, 0, 0}}), (std::vector<uint8_t>{0, 0}));
    }
    // ... but not the stream.
    FilterSession fresh(library, options, 2, 1);
    // With (2,2,2) looked up first, the shared key is answered with its exact match, entry 1, and
    // (0,0,0) then receives 1 as well. The same pixels gave 0 above, so whichever colour reaches a
    // cell first decides for the life of the stream.
    EXPECT_EQ(fresh.Convert({{2, 2, 2}, {0, 0, 0}}), (std::vector<uint8_t>{1, 1}));
}

TEST_F(PluginFilter, ErrorRowsCarryFromFrameToFrame) {
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}};
    UsePalette(palette);
    const int width = 5;
    const int height = 3;
    // 100 is nearer to black than to white, so the first pixel already leaves an error of 100 to
    // spread.
    const std::vector<Rgb> grey(width * height, Rgb{100, 100, 100});

    FilterSession session(library, options, width, height);
    const std::vector<uint8_t> first = session.Convert(grey);
    const std::vector<uint8_t> second = session.Convert(grey);
    ReferenceDither reference(palette, width);
    EXPECT_EQ(first, reference.Convert(grey, height));
    EXPECT_EQ(second, reference.Convert(grey, height));
    // A fresh stream would give the first frame again: the difference is the carry.
    EXPECT_NE(first, second);
}

TEST_F(PluginFilter, RandomFramesMatchTheReferenceAtEveryRowPadding) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const int count : {1, 2, 16, 200, 256}) {
        std::vector<Rgb> palette(static_cast<std::size_t>(count));
        for (Rgb& c : palette) {
            c = {uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
        }
        UsePalette(palette);
        // Source rows of 3 bytes per pixel need 1, 2, 3, 0, 1 and 1 bytes of padding at these
        // widths, and 8-bit rows need 3, 2, 1, 0, 3 and 3, so each possible remainder occurs on
        // both sides.
        for (const int width : {1, 2, 3, 4, 5, 13}) {
            const int height = 7;
            FilterSession session(library, options, width, height);
            ReferenceDither reference(palette, width);
            // Three frames on one session, so that carried errors and cached answers are compared
            // too, not just a fresh start.
            for (int frame = 0; frame < 3; ++frame) {
                std::vector<Rgb> pixels(std::size_t(width * height));
                for (Rgb& p : pixels) {
                    p = {uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random))};
                }
                // New and zero-filled for each frame, so a nonzero padding byte can come only from
                // the filter.
                PackedFrame destination(width, height, 8);
                bool ok = false;
                const std::vector<uint8_t> indices = session.Convert(pixels, &ok, &destination);
                ASSERT_TRUE(ok);
                ASSERT_EQ(indices, reference.Convert(pixels, height))
                    << count << " colours, width " << width << ", frame " << frame;
                // Row padding stays zero and the table carries the palette.
                for (int row = 0; row < height; ++row) {
                    for (std::size_t pad = std::size_t(width); pad < destination.Stride(); ++pad) {
                        ASSERT_EQ(destination.Row(row)[pad], 0);
                    }
                }
                for (int i = 0; i < count; ++i) {
                    const MRPRGBQUAD& entry = destination.Table()[i];
                    ASSERT_EQ((Rgb{entry.rgbRed, entry.rgbGreen, entry.rgbBlue}),
                              palette[std::size_t(i)]);
                }
            }
        }
    }
}

// No rows is a valid frame and not an error: the call succeeds and still delivers the palette. The
// marker in the reserved byte shows that entries are written colour by colour and not copied
// whole.
TEST_F(PluginFilter, ZeroHeightFrameWritesTheTableOnly) {
    UsePalette({{1, 2, 3}, {4, 5, 6}});
    FilterSession session(library, options, 4, 0);
    ASSERT_TRUE(session.Opened());
    PackedFrame source(4, 0, 24);
    PackedFrame destination(4, 0, 8);
    destination.Table()[0].rgbReserved = 0x77;
    MRPFILTERDATA data = FilterData(source, destination);
    ASSERT_TRUE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_EQ(destination.Table()[0].rgbRed, 1);
    EXPECT_EQ(destination.Table()[0].rgbBlue, 3);
    EXPECT_EQ(destination.Table()[0].rgbReserved, 0x77); // reserved bytes are left alone
    EXPECT_EQ(destination.Table()[1].rgbGreen, 5);
}

struct FrameMismatch {
    const char* name;
    int destinationWidth;
    int destinationHeight;
    int sourceBits;
    int destinationBits;
};

// Adds the parameter through WithParamInterface because PluginFilter already derives from Test;
// TestWithParam would bring in a second Test base.
class PluginFilterMismatch : public PluginFilter,
                             public ::testing::WithParamInterface<FrameMismatch> {};

TEST_P(PluginFilterMismatch, FramesThatDoNotQualifyConvertNothing) {
    const FrameMismatch& c = GetParam();
    FilterSession session(library, options, 4, 3);
    ASSERT_TRUE(session.Opened());
    PackedFrame source(4, 3, c.sourceBits);
    PackedFrame destination(c.destinationWidth, c.destinationHeight, c.destinationBits);
    // Fills everything after the 40-byte header, which must stay intact for the frame to be judged
    // by it. The pattern makes even a partly written table or row visible in the comparison below.
    std::fill(destination.Bytes().begin() + 40, destination.Bytes().end(), 0xCD);
    const std::vector<uint8_t> before = destination.Bytes();
    MRPFILTERDATA data = FilterData(source, destination);
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_EQ(destination.Bytes(), before);
}

// Each case departs in one property from the pair that would qualify, 4 by 3 from 24 to 8 bits, so
// a failure points to a single check.
INSTANTIATE_TEST_SUITE_P(PluginFilter, PluginFilterMismatch,
                         ::testing::Values(FrameMismatch{"other_width", 5, 3, 24, 8},
                                           FrameMismatch{"other_height", 4, 2, 24, 8},
                                           FrameMismatch{"source_8_bit", 4, 3, 8, 8},
                                           FrameMismatch{"destination_24_bit", 4, 3, 24, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening succeeds with widths 8 and 9 that do not match, and the refusal comes with each frame
// instead. The stream must still exist so that it can be closed, and closing clears the pointer.
// The exports are called directly to pass the mismatched formats.
TEST_F(PluginFilter, UnusableFormatsOpenButEveryFrameFails) {
    PackedFrame in(8, 6, 24);
    PackedFrame out(9, 6, 8);
    MRPIMAGEDATAFORMAT input = ImageFormat(in.Header());
    MRPIMAGEDATAFORMAT output = ImageFormat(out.Header());
    ASSERT_TRUE(MRP_BOOL16_OK(library.openFilterStream(Block(options), &input, &output, 0)));
    EXPECT_NE(options.stream, nullptr);
    // Even frames that would qualify on their own are refused by this stream.
    PackedFrame source(8, 6, 24);
    PackedFrame destination(8, 6, 8);
    MRPFILTERDATA data = FilterData(source, destination);
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_TRUE(MRP_BOOL16_OK(library.closeFilterStream(Block(options), 0)));
    EXPECT_EQ(options.stream, nullptr);
}

TEST_F(PluginFilter, FramesWiderThanTheOpenedStreamAreRefused) {
    // The error rows are sized at open; a consistent pair of wider frames must not run
    // past them.
    FilterSession session(library, options, 4, 2);
    PackedFrame source(64, 2, 24);
    PackedFrame destination(64, 2, 8);
    // The snapshot shows that the refusal comes before anything is written, table included.
    const std::vector<uint8_t> before = destination.Bytes();
    MRPFILTERDATA data = FilterData(source, destination);
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_EQ(destination.Bytes(), before);
}

TEST_F(PluginFilter, FilterChecksItsRecordsAndTheStream) {
    PackedFrame source(2, 2, 24);
    PackedFrame destination(2, 2, 8);
    MRPFILTERDATA data = FilterData(source, destination);
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0))); // no stream yet

    FilterSession session(library, options, 2, 2);
    ASSERT_TRUE(session.Opened());
    // Proves that the records are acceptable as they stand, so each refusal below is due to the
    // one thing changed.
    EXPECT_TRUE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 1)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), nullptr, 0)));
    data.size = 16;
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    data.size = sizeof data;
    // A record of the wrong size is refused by close as well, and the stream stays in place, not
    // freed or cleared.
    options.size = 1300;
    EXPECT_FALSE(MRP_BOOL16_OK(library.filter(Block(options), &data, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.closeFilterStream(Block(options), 0)));
    EXPECT_NE(options.stream, nullptr);
    // Put back before the session goes out of scope, as a close on this record would be refused
    // otherwise.
    options.size = hxbmp24::kOptionsSize;
}

TEST_F(PluginFilter, OpenChecksRecordSizesAndColourCount) {
    PackedFrame frame(3, 3, 24);
    MRPIMAGEDATAFORMAT input = ImageFormat(frame.Header());
    MRPIMAGEDATAFORMAT output = input;
    output.header.biBitCount = 8;

    // Each wrong value is corrected before the next is tried, so the calls fail for one reason at
    // a time. 1072 is 4 bytes short of the right size, and 257 and -1 lie just outside the
    // accepted colour counts.
    input.size = 1072;
    EXPECT_FALSE(MRP_BOOL16_OK(library.openFilterStream(Block(options), &input, &output, 0)));
    input.size = 1076;
    output.size = 0;
    EXPECT_FALSE(MRP_BOOL16_OK(library.openFilterStream(Block(options), &input, &output, 0)));
    output.size = 1076;
    options.colourCount = 257;
    EXPECT_FALSE(MRP_BOOL16_OK(library.openFilterStream(Block(options), &input, &output, 0)));
    options.colourCount = -1;
    EXPECT_FALSE(MRP_BOOL16_OK(library.openFilterStream(Block(options), &input, &output, 0)));
    // None of the failed opens may leave a stream behind.
    EXPECT_EQ(options.stream, nullptr);

    // A closed record closes again harmlessly.
    options.colourCount = 0;
    EXPECT_TRUE(MRP_BOOL16_OK(library.closeFilterStream(Block(options), 0)));
}

TEST_F(PluginFilter, StreamKeepsThePaletteItWasOpenedWith) {
    UsePalette({{0, 0, 0}, {250, 250, 250}});
    {
        FilterSession session(library, options, 1, 1);
        // Swaps the two colours in the record while the stream is open. White is nearest to 250,
        // which is entry 1 in the stream's palette and entry 0 in the new one, so the index tells
        // which palette was used. The table written to the frame has to agree with the stream's
        // palette too.
        UsePalette({{250, 250, 250}, {0, 0, 0}});
        PackedFrame destination(1, 1, 8);
        EXPECT_EQ(session.Convert({{255, 255, 255}}, nullptr, &destination),
                  std::vector<uint8_t>{1});
        EXPECT_EQ(destination.Table()[0].rgbRed, 0);
    }
    // A stream opened after the swap picks up the new order.
    FilterSession later(library, options, 1, 1);
    EXPECT_EQ(later.Convert({{255, 255, 255}}), std::vector<uint8_t>{0});
}

TEST_F(PluginFilter, EmptyPaletteMapsEverythingToIndexZero) {
    // A null pointer is accepted here together with a count of zero.
    ASSERT_TRUE(MRP_BOOL16_OK(library.setPalette(nullptr, 0, Block(options), 0)));
    FilterSession session(library, options, 3, 2);
    bool ok = false;
    PackedFrame destination(3, 2, 8);
    // With no entry to choose from, conversion still succeeds and yields index 0 for the six
    // pixels. The green value 200 must not find its way into the table, whose first entry stays 0.
    EXPECT_EQ(session.Convert(std::vector<Rgb>(6, Rgb{9, 200, 31}), &ok, &destination),
              std::vector<uint8_t>(6, 0));
    EXPECT_TRUE(ok);
    EXPECT_EQ(destination.Table()[0].rgbGreen, 0);
}

} // namespace
} // namespace hxbmp24_test
