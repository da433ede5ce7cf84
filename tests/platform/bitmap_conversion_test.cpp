/*
 * Checks conversion between bitmap formats: table lookup from 8 to 24 bits, RLE4 and RLE8
 * decoding, plain copies and row flips. A stream is built from two descriptions, asked whether it
 * can convert, opened, and then fed frames whose headers must fit those descriptions. The colour
 * table travels with the input frame and not with the descriptions given to OpenStream. Refusals
 * come at three points: CreateConversionStream returns null for kinds it does not serve,
 * CanConvert and Open say no to formats, and Convert says no to a frame or its data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HXBitmapConversionStream.h"
#include "HXFormatConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "HXThreadPool.h"
#include "test_files.h"

namespace {

// Entry i holds i, 255 - i and i / 2, so entry 200 is 200, 55, 100, and a swapped channel shows up
// as a wrong byte. Counts above 256 would wrap round.
std::vector<MRPRGBQUAD> Greys(uint32_t count) {
    std::vector<MRPRGBQUAD> colours(count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint8_t>(i);
        colours[i] = MRPRGBQUAD{v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), 0};
    }
    return colours;
}

// A frame made the way sources make them: from a stream description.
HXPackedBitmap MakeFrame(const MRPBITMAPINFOHEADER& header,
                         const std::vector<MRPRGBQUAD>& colours = {}) {
    // An empty list is passed as a null table with a count of 0. The description is freed on
    // return, so the frame must stand on its own.
    HXStreamInfoPtr info = MakeVideoStreamInfo(header, colours.empty() ? nullptr : colours.data(),
                                               static_cast<uint32_t>(colours.size()));
    return HXPackedBitmap(info.get());
}

std::unique_ptr<HXFormatConversionStream> OpenStream(const MRPBITMAPINFOHEADER& from,
                                                     const MRPBITMAPINFOHEADER& to) {
    auto fromInfo = MakeVideoStreamInfo(from);
    auto toInfo = MakeVideoStreamInfo(to);
    auto stream = CreateConversionStream(fromInfo.get(), toInfo.get());
    if (!stream || !stream->CanConvert() || !stream->Open()) {
        return nullptr;
    }
    return stream;
}

// Five pixels of 8 bits take 5 bytes, padded to a stride of 8; at 24 bits they take 15, padded to
// 16. These strides are the 8 and 16 used below.
TEST(BitmapConversionTest, EightToTwentyFourExpandsThroughTheTableAndFillsImageSize) {
    MRPBITMAPINFOHEADER from = MakeImageHeader(5, 3, 8);
    from.biSizeImage = 0; // filled in before the conversion
    const MRPBITMAPINFOHEADER to = MakeImageHeader(5, 3, 24);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);

    const std::vector<MRPRGBQUAD> colours = Greys(256);
    HXPackedBitmap in = MakeFrame(from, colours);
    HXPackedBitmap out = MakeFrame(to);
    in.GetHeader()->biSizeImage = 0;
    for (uint32_t i = 0; i < in.GetImageSize(); ++i) {
        in.GetBits()[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_TRUE(stream->Convert(in, out, false));
    EXPECT_EQ(in.GetHeader()->biSizeImage, 8u * 3u);
    EXPECT_EQ(out.GetHeader()->biSizeImage, 16u * 3u);
    EXPECT_EQ(out.GetHeaderSize(), 40u); // no colour table in the output frame
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            const MRPRGBQUAD& c = colours[in.GetBits()[y * 8 + x]];
            const uint8_t* pixel = out.GetBits() + y * 16 + x * 3;
            ASSERT_EQ(pixel[0], c.rgbBlue);
            ASSERT_EQ(pixel[1], c.rgbGreen);
            ASSERT_EQ(pixel[2], c.rgbRed);
        }
        // Pixels end at byte 14, so byte 15 of each row is the one padding byte, and it must be
        // zero.
        EXPECT_EQ(out.GetBits()[y * 16 + 15], 0); // row padding
    }
    EXPECT_TRUE(stream->Close());
    EXPECT_FALSE(stream->Close());
}

TEST(BitmapConversionTest, WideFrameExpansionMatchesPixelByPixelLookup) {
    // Wide enough for the eight-pixel kernel and an odd tail.
    const MRPBITMAPINFOHEADER from = MakeImageHeader(37, 4, 8);
    const MRPBITMAPINFOHEADER to = MakeImageHeader(37, 4, 24);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);
    const std::vector<MRPRGBQUAD> colours = Greys(256);
    HXPackedBitmap in = MakeFrame(from, colours);
    HXPackedBitmap out = MakeFrame(to);
    for (uint32_t i = 0; i < in.GetImageSize(); ++i) {
        in.GetBits()[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    ASSERT_TRUE(stream->Convert(in, out, false));
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 37; ++x) {
            const MRPRGBQUAD& c = colours[in.GetBits()[y * in.GetRowStride() + x]];
            const uint8_t* pixel = out.GetBits() + y * out.GetRowStride() + x * 3;
            ASSERT_EQ((std::vector<uint8_t>{pixel[0], pixel[1], pixel[2]}),
                      (std::vector<uint8_t>{c.rgbBlue, c.rgbGreen, c.rgbRed}))
                << x << "," << y;
        }
    }
}

TEST(BitmapConversionTest, Rle8ToEightBitCopiesTheColourTable) {
    MRPBITMAPINFOHEADER from = MakeImageHeader(4, 2, 8, MRP_BI_RLE8);
    from.biSizeImage = 64;
    const MRPBITMAPINFOHEADER to = MakeImageHeader(4, 2, 8);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);
    const std::vector<MRPRGBQUAD> colours = Greys(256);
    HXPackedBitmap in = MakeFrame(from, colours);
    HXPackedBitmap out = MakeFrame(to);
    // A run of four 3s, end of row, two 5s, two 6s, end of picture. Coded rows start at the
    // bottom, as stored rows do, so the first run lands at offset 0 and the second row at offset
    // 4.
    const uint8_t rle[] = {4, 3, 0, 0, 2, 5, 2, 6, 0, 1};
    std::memcpy(in.GetBits(), rle, sizeof rle);
    // The decoder takes its input length from this field, so it must be the coded length and not
    // the room in the frame.
    in.GetHeader()->biSizeImage = sizeof rle;
    ASSERT_TRUE(stream->Convert(in, out, false));
    EXPECT_EQ(std::memcmp(out.GetColours(), colours.data(), 256 * sizeof(MRPRGBQUAD)), 0);
    EXPECT_EQ((std::vector<uint8_t>(out.GetBits(), out.GetBits() + 8)),
              (std::vector<uint8_t>{3, 3, 3, 3, 5, 5, 6, 6}));
}

TEST(BitmapConversionTest, Rle4ToTwentyFourUsesTheSixteenColourTable) {
    MRPBITMAPINFOHEADER from = MakeImageHeader(4, 1, 4, MRP_BI_RLE4);
    from.biClrUsed = 16;
    const MRPBITMAPINFOHEADER to = MakeImageHeader(4, 1, 24);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);
    const std::vector<MRPRGBQUAD> colours = Greys(16);
    HXPackedBitmap in = MakeFrame(from, colours);
    HXPackedBitmap out = MakeFrame(to);
    // RLE4 runs alternate between the two halves of the byte: four pixels of 0x2F are 2, 15, 2,
    // 15. Pixel 0 thus takes entry 2 and pixel 1, from output byte 3, entry 15.
    const uint8_t rle[] = {4, 0x2F, 0, 1};
    std::memcpy(in.GetBits(), rle, sizeof rle);
    in.GetHeader()->biSizeImage = sizeof rle;
    ASSERT_TRUE(stream->Convert(in, out, false));
    EXPECT_EQ(out.GetBits()[0], colours[2].rgbBlue);
    EXPECT_EQ(out.GetBits()[3], colours[15].rgbBlue);
    EXPECT_EQ(out.GetBits()[4], colours[15].rgbGreen);
}

TEST(BitmapConversionTest, CorruptCompressedFramesFailInsideTheirBuffers) {
    MRPBITMAPINFOHEADER from = MakeImageHeader(16, 8, 8, MRP_BI_RLE8);
    // Makes room for 256 bytes, so that the two short streams below fit in the frame and fail for
    // their content.
    from.biSizeImage = 256;
    const MRPBITMAPINFOHEADER to = MakeImageHeader(16, 8, 24);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);
    HXPackedBitmap in = MakeFrame(from, Greys(256));
    HXPackedBitmap out = MakeFrame(to);
    ASSERT_GE(in.GetPixelCapacity(), 256u);

    // A run far past the row.
    const uint8_t overRun[] = {200, 1, 0, 1};
    std::memcpy(in.GetBits(), overRun, sizeof overRun);
    in.GetHeader()->biSizeImage = sizeof overRun;
    EXPECT_FALSE(stream->Convert(in, out, false));

    // Data that stops in the middle of the picture.
    const uint8_t cut[] = {16, 1, 0, 0, 16, 1};
    std::memcpy(in.GetBits(), cut, sizeof cut);
    in.GetHeader()->biSizeImage = sizeof cut;
    EXPECT_FALSE(stream->Convert(in, out, false));

    // An image size larger than the frame holds is not believed.
    in.GetHeader()->biSizeImage = static_cast<uint32_t>(in.GetPixelCapacity() + 1);
    EXPECT_FALSE(stream->Convert(in, out, false));
    // The largest 32-bit value: a bounds check that added to it in 32 bits would wrap, as
    // 0xFFFFFFFF + 40 gives 39, and let it through.
    in.GetHeader()->biSizeImage = 0xFFFFFFFFu;
    EXPECT_FALSE(stream->Convert(in, out, false));
}

TEST(BitmapConversionTest, FramesThatDoNotMatchTheOpenedFormatsAreRefused) {
    const MRPBITMAPINFOHEADER from = MakeImageHeader(8, 8, 8);
    const MRPBITMAPINFOHEADER to = MakeImageHeader(8, 8, 24);
    auto stream = OpenStream(from, to);
    ASSERT_NE(stream, nullptr);
    HXPackedBitmap bigger = MakeFrame(MakeImageHeader(16, 16, 8), Greys(256));
    HXPackedBitmap out = MakeFrame(to);
    // The input has 256 bytes against the 64 of the opened format; further down the output has 48
    // against 192.
    EXPECT_FALSE(stream->Convert(bigger, out, false));
    HXPackedBitmap in = MakeFrame(from, Greys(256));
    HXPackedBitmap smallOut = MakeFrame(MakeImageHeader(4, 4, 24));
    EXPECT_FALSE(stream->Convert(in, smallOut, false));

    // A sound buffer handed to a bitmap stream.
    auto soundInfo = MakeSoundStreamInfo(MakePcmFormat(8000, 1, 8), 100);
    // Convert takes the base type of stream buffers, so the compiler cannot stop this mix-up; it
    // has to be caught at run time, on either side.
    auto sound = CreateStreamBuffer(soundInfo.get());
    EXPECT_FALSE(stream->Convert(*sound, out, false));
    EXPECT_FALSE(stream->Convert(in, *sound, false));
}

TEST(BitmapConversionTest, ConversionsNobodyCanDoAreReportedBeforeOpening) {
    const MRPBITMAPINFOHEADER rgb8 = MakeImageHeader(8, 8, 8);
    const MRPBITMAPINFOHEADER rgb24 = MakeImageHeader(8, 8, 24);
    struct Pair {
        const char* what;
        MRPBITMAPINFOHEADER from;
        MRPBITMAPINFOHEADER to;
    };
    // The last row overflows 32 bits: 100000 * 100000 is 10000000000 bytes, above the 4294967295
    // that a uint32_t size can hold.
    const Pair pairs[] = {
        {"24 to 8", rgb24, rgb8},
        {"different size", rgb8, MakeImageHeader(4, 4, 24)},
        {"unknown FourCC", MakeImageHeader(8, 8, 24, 0x5A5A5A5Au), rgb24},
        {"compressed target", rgb8, MakeImageHeader(8, 8, 8, MRP_BI_RLE8)},
        {"any depth as target", rgb8, MakeImageHeader(8, 8, MRP_ANY_BIT_COUNT)},
        {"RLE8 with 24 bits", MakeImageHeader(8, 8, 24, MRP_BI_RLE8), rgb24},
        {"zero width", MakeImageHeader(0, 8, 8), MakeImageHeader(0, 8, 24)},
        {"absurd size", MakeImageHeader(100000, 100000, 8), MakeImageHeader(100000, 100000, 24)},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        auto fromInfo = MakeVideoStreamInfo(pair.from);
        auto toInfo = MakeVideoStreamInfo(pair.to);
        auto stream = CreateConversionStream(fromInfo.get(), toInfo.get());
        // Two image descriptions yield a stream even when the formats do not fit. Open must refuse
        // by itself, which leaves Close nothing to close.
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->CanConvert());
        EXPECT_FALSE(stream->Open());
        EXPECT_FALSE(stream->Close());
    }
}

TEST(BitmapConversionTest, OnlyVideoAndSoundDescriptionsOfOneKindMakeAStream) {
    auto video = MakeVideoStreamInfo(MakeImageHeader(8, 8, 8));
    auto sound = MakeSoundStreamInfo(MakePcmFormat(8000, 1, 8), 100);
    auto other = CopyStreamInfo(video.get());
    other->kind = 2;
    EXPECT_EQ(CreateConversionStream(video.get(), sound.get()), nullptr);
    EXPECT_EQ(CreateConversionStream(other.get(), other.get()), nullptr);
    EXPECT_EQ(CreateConversionStream(nullptr, video.get()), nullptr);
    // A record too short to hold an image header cannot convert.
    auto truncated = AllocateStreamInfo(20);
    truncated->kind = MRP_STREAM_VIDEO;
    auto stream = CreateConversionStream(truncated.get(), video.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->CanConvert());
}

TEST(BitmapConversionTest, SameFormatCopyFlipsRowsBetweenRowOrders) {
    const MRPBITMAPINFOHEADER bottomUp = MakeImageHeader(4, 2, 24);
    MRPBITMAPINFOHEADER topDown = bottomUp;
    topDown.biHeight = -2;
    auto stream = OpenStream(topDown, bottomUp);
    ASSERT_NE(stream, nullptr);
    HXPackedBitmap in = MakeFrame(topDown);
    HXPackedBitmap out = MakeFrame(bottomUp);
    std::memset(in.GetBits(), 1, 12);
    std::memset(in.GetBits() + 12, 2, 12);
    ASSERT_TRUE(stream->Convert(in, out, false));
    // Each row is 12 bytes. The negative height makes the input's first row, filled with 1, the
    // top of the picture, so it ends up last in the bottom-up output, at offset 12.
    EXPECT_EQ(out.GetBits()[0], 2);
    EXPECT_EQ(out.GetBits()[12], 1);
}

TEST(BitmapConversionTest, TallFramesConvertInBandsToTheBytesOfOnePiece) {
    struct Case {
        const char* name;
        MRPBITMAPINFOHEADER from;
        MRPBITMAPINFOHEADER to;
    };
    // Tall enough for many bands, odd enough that they are uneven.
    MRPBITMAPINFOHEADER topDown8 = MakeImageHeader(33, 1001, 8);
    topDown8.biHeight = -1001;
    MRPBITMAPINFOHEADER topDown24 = MakeImageHeader(33, 1001, 24);
    topDown24.biHeight = -1001;
    const std::vector<Case> cases = {
        {"8 to 24", MakeImageHeader(33, 1001, 8), MakeImageHeader(33, 1001, 24)},
        {"8 top-down to 24", topDown8, MakeImageHeader(33, 1001, 24)},
        {"24 copy", MakeImageHeader(33, 1001, 24), MakeImageHeader(33, 1001, 24)},
        {"24 top-down to bottom-up", topDown24, MakeImageHeader(33, 1001, 24)},
    };
    // The pool is shared by the whole process, so its thread count is put back at the end.
    HXThreadPool& pool = HXThreadPool::Shared();
    const unsigned saved = pool.Threads();
    const std::vector<MRPRGBQUAD> colours = Greys(256);
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> results;
        for (const unsigned threads : {1u, 6u}) {
            pool.SetThreads(threads);
            auto stream = OpenStream(c.from, c.to);
            ASSERT_NE(stream, nullptr) << c.name;
            HXPackedBitmap in = MakeFrame(c.from, colours);
            HXPackedBitmap out = MakeFrame(c.to);
            for (uint32_t i = 0; i < in.GetImageSize(); ++i) {
                // Without i / 97 the 8-bit rows of 36 bytes would repeat every 64 rows, as 64 * 36
                // is a multiple of 256, and a band written 64 rows off would go unnoticed. With
                // it, row 64 starts with 23 while row 0 starts with 0.
                in.GetBits()[i] = static_cast<uint8_t>(i * 13 + i / 97);
            }
            ASSERT_TRUE(stream->Convert(in, out, false)) << c.name;
            results.emplace_back(out.GetBits(), out.GetBits() + out.GetImageSize());
        }
        EXPECT_EQ(results[0], results[1]) << c.name;
    }
    pool.SetThreads(saved);
}

} // namespace
