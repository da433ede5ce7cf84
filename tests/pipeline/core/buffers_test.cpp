// Frame and sound buffers, stream descriptions and the frame-rate text.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"
#include "mrprowstride.h"

namespace {

// An image header followed by `colours` distinct entries, as a file would carry them.
std::vector<uint8_t> HeaderWithColours(MRPBITMAPINFOHEADER header, uint32_t colours) {
    // The entries follow the header directly, four bytes each. They are copied in with memcpy
    // because a byte vector holds no quad objects to assign to.
    std::vector<uint8_t> block(sizeof(header) + colours * sizeof(MRPRGBQUAD));
    std::memcpy(block.data(), &header, sizeof(header));
    for (uint32_t i = 0; i < colours; ++i) {
        // Blue, green and red grow at different rates, so a swapped channel or a misplaced entry
        // shows: entry 15 is 16, 31, 46. For the 16 entries used here no component is 0, which
        // sets them apart from the black filling of a longer table.
        MRPRGBQUAD quad{static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 * i + 1),
                        static_cast<uint8_t>(3 * i + 1), 0};
        std::memcpy(block.data() + sizeof(header) + i * sizeof(quad), &quad, sizeof(quad));
    }
    return block;
}

// An 8-bit header may promise fewer colours than the depth allows. The frame widens the table to
// 256 entries and resets biClrUsed to 0, which in a bitmap header means the full table. Its header
// size is then 40 + 256 * 4 = 1064, wherever the source's own pixels would have started.
TEST(PackedBitmap, SixteenUsedColoursGiveAFullTableWithSixteenCopied) {
    MRPBITMAPINFOHEADER header = MakeImageHeader(5, 3, 8);
    header.biClrUsed = 16;
    const std::vector<uint8_t> block = HeaderWithColours(header, 16);
    HXPackedBitmap frame(reinterpret_cast<const MRPBITMAPINFOHEADER*>(block.data()));

    ASSERT_TRUE(frame.IsValid());
    EXPECT_EQ(frame.GetHeader()->biClrUsed, 0u);
    EXPECT_EQ(frame.GetColourCount(), 256u);
    EXPECT_EQ(frame.GetHeaderSize(), 1064u);
    EXPECT_EQ(std::memcmp(frame.GetColours(), block.data() + sizeof(header), 16 * 4), 0);
    // Pixel values from 16 up have no colour in the source, so they must show black and not
    // whatever the memory held.
    for (int i = 16; i < 256; ++i) {
        const MRPRGBQUAD& quad = frame.GetColours()[i];
        EXPECT_EQ(quad.rgbRed | quad.rgbGreen | quad.rgbBlue, 0) << "entry " << i;
    }
    EXPECT_EQ(frame.GetBits(), reinterpret_cast<uint8_t*>(frame.GetHeader()) + 1064);
}

// The same widening applies when the colours come from a stream description: two entries go in,
// and biClrUsed still ends at 0. Red is the third member of a quad, hence 3 for the second entry.
TEST(PackedBitmap, FromDescriptionTakesItsTable) {
    const auto colours = std::array<MRPRGBQUAD, 2>{MRPRGBQUAD{9, 8, 7, 0}, MRPRGBQUAD{1, 2, 3, 0}};
    HXStreamInfoPtr info = MakeVideoStreamInfo(MakeImageHeader(2, 2, 8), colours.data(), 2);
    HXPackedBitmap frame(info.get());
    ASSERT_TRUE(frame.IsValid());
    EXPECT_EQ(frame.GetColours()[1].rgbRed, 3);
    EXPECT_EQ(frame.GetHeader()->biClrUsed, 0u);
}

// The expected stride is in bytes, padding included.
struct StrideCase {
    int32_t width;
    uint16_t bits;
    uint32_t stride;
};

// Three 24-bit pixels take 9 bytes and pad to 12, five take 15 and pad to 16, and four fill 12
// exactly. The frame, its header and its data record must agree on the image size, for instance 7
// * 16 = 112 bytes for the five-pixel case.
TEST(PackedBitmap, RowsArePaddedToFourBytes) {
    const StrideCase cases[] = {{3, 24, 12}, {5, 24, 16}, {4, 24, 12},  {1, 8, 4},
                                {4, 8, 4},   {5, 8, 8},   {640, 8, 640}};
    for (const StrideCase& c : cases) {
        EXPECT_EQ(MRPRowStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
        HXStreamInfoPtr info = MakeVideoStreamInfo(MakeImageHeader(c.width, 7, c.bits));
        HXPackedBitmap frame(info.get());
        ASSERT_TRUE(frame.IsValid());
        EXPECT_EQ(frame.GetRowStride(), c.stride);
        EXPECT_EQ(frame.GetImageSize(), 7 * c.stride);
        EXPECT_EQ(frame.GetHeader()->biSizeImage, 7 * c.stride);
        EXPECT_EQ(frame.CreateStreamData()->length, 7 * c.stride);
    }
}

// The stride is exact wherever a 32-bit stride or image size would wrap, ignores the width's
// sign, and saturates past any width a header can hold.
TEST(RowStride, IsExactForEveryHeaderWidthAndSaturatesBeyond) {
    // The width is 64 bits wide here so that cases can go beyond what a header field holds.
    struct Case {
        int64_t width;
        uint32_t bits;
        uint64_t stride;
    };
    // The stride is four bytes for each started group of 32 bits: 33 one-bit pixels need two
    // groups, so 8 bytes. INT32_MAX at 32 bits gives 2147483647 * 4 = 8589934588, already past 32
    // bits. UINT32_MAX + 1 saturates even at one bit, where the product itself would fit.
    // INT64_MIN is there because its magnitude does not exist as an int64_t.
    const Case cases[] = {
        {0, 24, 0},
        {-3, 24, 12},
        {1, 1, 4},
        {33, 1, 8},
        {3, 4, 4},
        {INT32_MAX, 32, 8589934588u},
        {INT32_MIN, 1, 268435456u},
        {int64_t{UINT32_MAX}, UINT32_MAX, 2305843008139952132u},
        {int64_t{UINT32_MAX} + 1, 1, UINT64_MAX},
        {INT64_MIN, 8, UINT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MRPRowStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
    }
}

// In a video record the data field is an offset from the header and not an address, unlike in a
// sound record. Without a table it is the 40 bytes of the header; at 8 bits the 1024 bytes of
// colours come on top. Adding it to the header pointer must lead to the frame's own pixels.
TEST(PackedBitmap, DataRecordOffsetFollowsTheColourTable) {
    struct Case {
        uint16_t bits;
        uintptr_t offset;
    };
    for (const Case c : {Case{24, 40}, Case{8, 1064}}) {
        HXStreamInfoPtr info = MakeVideoStreamInfo(MakeImageHeader(3, 2, c.bits));
        HXPackedBitmap frame(info.get());
        std::unique_ptr<MRPSTREAMDATA> data = frame.CreateStreamData();
        EXPECT_EQ(data->kind, MRP_STREAM_VIDEO);
        EXPECT_EQ(data->data, c.offset) << c.bits << " bit";
        EXPECT_EQ(data->header, frame.GetHeaderBlock());
        EXPECT_EQ(reinterpret_cast<uint8_t*>(data->header) + data->data, frame.GetBits());
    }
}

TEST(PackedBitmap, ClearBlackensEveryPixel) {
    HXStreamInfoPtr info = MakeVideoStreamInfo(MakeImageHeader(3, 3, 24));
    HXPackedBitmap frame(info.get());
    // A non-zero fill keeps the check from passing on memory that was zero already. The 36 bytes
    // include three padding bytes in each of the three rows, and Clear has to reach those too.
    std::memset(frame.GetBits(), 0xAB, frame.GetImageSize());
    EXPECT_EQ(frame.Clear(), 0);
    const std::vector<uint8_t> zeros(frame.GetImageSize(), 0);
    EXPECT_EQ(std::memcmp(frame.GetBits(), zeros.data(), zeros.size()), 0);
}

// A zero width, a negative width and a zero depth describe no picture. The 100000 x 100000 case is
// well formed but needs 300000 * 100000 bytes, far more than a 32-bit size can express. Such a
// frame is still constructed, so callers have to ask IsValid before using it.
TEST(PackedBitmap, AbsurdOrBrokenHeadersMakeNoFrame) {
    for (const MRPBITMAPINFOHEADER header :
         {MakeImageHeader(0, 2, 8), MakeImageHeader(-3, 2, 8), MakeImageHeader(100000, 100000, 24),
          MakeImageHeader(2, 2, 0)}) {
        // The temporary description is gone once this statement ends, while the frame lives on to
        // the next line.
        HXPackedBitmap frame(MakeVideoStreamInfo(header).get());
        EXPECT_FALSE(frame.IsValid()) << header.biWidth << "x" << header.biHeight;
    }
    // The cast chooses the constructor; a bare nullptr would fit the image header overload just as
    // well.
    EXPECT_FALSE(HXPackedBitmap(static_cast<const MRPSTREAMINFO*>(nullptr)).IsValid());
}

TEST(PackedBitmap, StretchCopyNeedsEqualDepthAndSamplesNearest) {
    HXStreamInfoPtr small = MakeVideoStreamInfo(MakeImageHeader(2, 2, 8));
    HXStreamInfoPtr large = MakeVideoStreamInfo(MakeImageHeader(4, 4, 8));
    HXStreamInfoPtr deep = MakeVideoStreamInfo(MakeImageHeader(4, 4, 24));
    HXPackedBitmap from(small.get());
    HXPackedBitmap to(large.get());
    HXPackedBitmap other(deep.get());
    // Rows bottom-up: row 0 = {1, 2}, row 1 = {3, 4}.
    const uint8_t pixels[] = {1, 2, 0, 0, 3, 4, 0, 0};
    // Two 8-bit pixels are padded to four bytes, so the zeros in the array are row padding and
    // must not turn up in the stretched picture.
    std::memcpy(from.GetBits(), pixels, sizeof(pixels));
    // An entry that no pixel uses shows that the colour table travels with the pixels.
    from.GetColours()[7] = MRPRGBQUAD{7, 7, 7, 0};

    EXPECT_FALSE(other.StretchCopyFrom(from));
    ASSERT_TRUE(to.StretchCopyFrom(from));
    // Target columns 0 to 3 read source columns 0, 0, 1, 1, and rows follow the same pattern. Four
    // 8-bit pixels need no padding, so all 16 bytes can be compared in one go.
    const uint8_t expected[] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    EXPECT_EQ(std::memcmp(to.GetBits(), expected, sizeof(expected)), 0);
    EXPECT_EQ(to.GetColours()[7].rgbRed, 7);
}

// A blockAlign of 0 keeps the alignment that MakePcmFormat worked out; another value overrides it,
// which gives formats whose block is larger than one sample frame.
HXStreamInfoPtr PcmInfo(uint32_t samples, uint16_t channels, uint16_t bits,
                        uint16_t blockAlign = 0) {
    MRPWAVEFORMATEX format = MakePcmFormat(22050, channels, bits);
    if (blockAlign != 0) {
        format.nBlockAlign = blockAlign;
    }
    return MakeSoundStreamInfo(format, samples);
}

TEST(SoundBuffer, CapacityIsWholeBlocks) {
    struct Case {
        uint32_t samples;
        uint16_t channels;
        uint16_t bits;
        uint16_t blockAlign;
        uint32_t bytes;
    };
    // The byte count is samples * channels * bytes per sample, rounded up to whole blocks: 1470 *
    // 2 * 2 = 5880 needs no rounding, while 3 bytes become 4. A buffer for no samples has no room
    // but is still valid.
    const Case cases[] = {
        {1470, 2, 16, 0, 5880},                    // 44.1 kHz stereo at 30 fps
        {1470, 1, 8, 0, 1470},  {5, 1, 16, 4, 12}, // 10 bytes rounded up to a whole block of 4
        {3, 1, 8, 4, 4},        {0, 2, 16, 0, 0},
    };
    for (const Case& c : cases) {
        HXSoundBuffer buffer(PcmInfo(c.samples, c.channels, c.bits, c.blockAlign).get());
        ASSERT_TRUE(buffer.IsValid());
        EXPECT_EQ(buffer.GetCapacityBytes(), c.bytes) << c.samples << " samples";
        // A new buffer counts as full. Its sample capacity stays at the number asked for: the
        // 5-sample case reports 5 although its 12 bytes would hold 6.
        EXPECT_EQ(buffer.GetValidLength(), c.bytes);
        EXPECT_EQ(buffer.GetCapacitySamples(), c.samples);
    }
}

TEST(SoundBuffer, DataRecordCarriesRoomThenValidLength) {
    HXSoundBuffer buffer(PcmInfo(1470, 2, 16).get());
    std::unique_ptr<MRPSTREAMDATA> data = buffer.CreateStreamData();
    EXPECT_EQ(data->kind, MRP_STREAM_SOUND);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(data->data), buffer.GetData());
    EXPECT_EQ(data->header, buffer.GetHeaderBlock());

    // Zeroing the length first proves that PrepareStreamData writes it. The call order matters:
    // prepare announces the room before a filter runs, and accept takes back the length the filter
    // reports.
    data->length = 0;
    buffer.PrepareStreamData(*data);
    EXPECT_EQ(data->length, 5880u);
    data->length = 400;
    buffer.AcceptStreamData(*data);
    EXPECT_EQ(buffer.GetValidLength(), 400u);
    // A filter that claims more than there was room for is held to the capacity.
    data->length = 99999;
    buffer.AcceptStreamData(*data);
    EXPECT_EQ(buffer.GetValidLength(), 5880u);
}

// 8-bit PCM is unsigned and rests at 0x80, while 16-bit samples are signed and rest at 0. The fill
// of 0x33 matches neither.
TEST(SoundBuffer, ClearGivesSilenceOfTheSampleSize) {
    struct Case {
        uint16_t bits;
        uint8_t silence;
    };
    for (const Case c : {Case{8, 0x80}, Case{16, 0}}) {
        HXSoundBuffer buffer(PcmInfo(9, 1, c.bits).get());
        std::memset(buffer.GetData(), 0x33, buffer.GetCapacityBytes());
        // With a single valid byte, a Clear that stopped at the valid length would leave 0x33 in
        // the rest of the buffer.
        buffer.SetValidLength(1);
        EXPECT_EQ(buffer.Clear(), 0);
        for (uint32_t i = 0; i < buffer.GetCapacityBytes(); ++i) {
            ASSERT_EQ(buffer.GetData()[i], c.silence) << c.bits << " bit, byte " << i;
        }
    }
}

TEST(SoundBuffer, ReverseSwapsWholeSampleFrames) {
    struct Case {
        uint32_t frames;
        std::vector<uint16_t> expectedFirstChannel;
    };
    const Case cases[] = {
        {5, {4, 3, 2, 1, 0}}, // the middle frame stays where it is
        {4, {3, 2, 1, 0}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        HXSoundBuffer buffer(PcmInfo(c.frames, 2, 16).get());
        auto* samples = reinterpret_cast<uint16_t*>(buffer.GetData());
        for (uint32_t i = 0; i < c.frames; ++i) {
            samples[2 * i] = static_cast<uint16_t>(i);
            // The second channel carries the frame number plus 100, so both halves of a frame can
            // be followed. Of five frames the first ends up as 4 and 104; reversing single samples
            // instead would swap the channels.
            samples[2 * i + 1] = static_cast<uint16_t>(100 + i);
        }
        buffer.ReverseSamples();
        for (uint32_t i = 0; i < c.frames; ++i) {
            EXPECT_EQ(samples[2 * i], c.expectedFirstChannel[i]) << c.frames << " frames";
            EXPECT_EQ(samples[2 * i + 1], 100 + c.expectedFirstChannel[i]);
        }
    }
}

// Only the first three bytes hold sound, so they alone are turned round. Bytes 4, 5 and 6 lie
// within the capacity but must neither move nor be drawn into the front.
TEST(SoundBuffer, ReverseStaysWithinTheValidLength) {
    HXSoundBuffer buffer(PcmInfo(6, 1, 8).get());
    const uint8_t before[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(buffer.GetData(), before, 6);
    buffer.SetValidLength(3);
    buffer.ReverseSamples();
    const uint8_t after[] = {3, 2, 1, 4, 5, 6};
    EXPECT_EQ(std::memcmp(buffer.GetData(), after, 6), 0);
}

TEST(StreamBuffers, CreatedByKind) {
    HXStreamInfoPtr video = MakeVideoStreamInfo(MakeImageHeader(2, 2, 24));
    HXStreamInfoPtr sound = PcmInfo(10, 1, 8);
    ASSERT_NE(CreateStreamBuffer(video.get()), nullptr);
    EXPECT_EQ(CreateStreamBuffer(video.get())->Kind(), MRP_STREAM_VIDEO);
    ASSERT_NE(CreateStreamBuffer(sound.get()), nullptr);
    EXPECT_EQ(CreateStreamBuffer(sound.get())->Kind(), MRP_STREAM_SOUND);
    // Copying a good record and changing only its kind shows that the kind alone causes the
    // refusal. Callers get null for an unknown kind as well as for no description.
    HXStreamInfoPtr other = CopyStreamInfo(sound.get());
    other->kind = 2;
    EXPECT_EQ(CreateStreamBuffer(other.get()), nullptr);
    EXPECT_EQ(CreateStreamBuffer(nullptr), nullptr);
}

// The size field counts the bytes after the first 8, so a record of 37 bytes stores 29 and
// MRPStreamInfoLength gives 37 again. The odd length would expose rounding in the allocation or
// the copy.
TEST(StreamInfo, CopyHasExactlyTheRecordLength) {
    HXStreamInfoPtr info = AllocateStreamInfo(37);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, 29u);
    // The filling starts at byte 12 to leave the fields written by AllocateStreamInfo intact;
    // CopyStreamInfo needs the size to know how much to copy.
    for (std::size_t i = 12; i < 37; ++i) {
        reinterpret_cast<uint8_t*>(info.get())[i] = static_cast<uint8_t>(i);
    }
    HXStreamInfoPtr copy = CopyStreamInfo(info.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(MRPStreamInfoLength(copy.get()), 37u);
    EXPECT_EQ(std::memcmp(copy.get(), info.get(), 37), 0);
    EXPECT_EQ(AllocateStreamInfo(11), nullptr);
    EXPECT_EQ(CopyStreamInfo(nullptr), nullptr);
}

TEST(StreamInfo, VideoWildcardsMatchAnyDepthAndCompression) {
    HXStreamInfoPtr wanted = MakeVideoStreamInfo(MakeImageHeader(8, 6, 24));
    StreamInfoImageHeader(wanted.get())->biBitCount = MRP_ANY_BIT_COUNT;
    StreamInfoImageHeader(wanted.get())->biCompression = MRP_ANY_COMPRESSION;
    for (const MRPBITMAPINFOHEADER header : {MakeImageHeader(8, 6, 8), MakeImageHeader(8, 6, 24),
                                             MakeImageHeader(8, 6, 8, MRP_BI_RLE8)}) {
        HXStreamInfoPtr actual = MakeVideoStreamInfo(header);
        EXPECT_TRUE(StreamInfoEqual(actual.get(), wanted.get())) << header.biBitCount;
        // The wildcard is one-sided: a concrete wanted depth is not matched by a wildcard.
        EXPECT_FALSE(StreamInfoEqual(wanted.get(), actual.get()));
    }
    // Width and height have no wildcard here, so one column more or one row less is enough to
    // refuse the match.
    for (const MRPBITMAPINFOHEADER header : {MakeImageHeader(9, 6, 8), MakeImageHeader(8, 5, 8)}) {
        EXPECT_FALSE(StreamInfoEqual(MakeVideoStreamInfo(header).get(), wanted.get()));
    }
}

// A colour table on one side only does not make two descriptions differ, but the independentFrames
// flag does. For sound that same flag is ignored.
TEST(StreamInfo, VideoComparisonLooksAtFlagsButNotColours) {
    const auto colours = std::array<MRPRGBQUAD, 1>{MRPRGBQUAD{1, 2, 3, 0}};
    HXStreamInfoPtr a = MakeVideoStreamInfo(MakeImageHeader(4, 4, 8));
    HXStreamInfoPtr b = MakeVideoStreamInfo(MakeImageHeader(4, 4, 8), colours.data(), 1);
    EXPECT_TRUE(StreamInfoEqual(a.get(), b.get()));
    b->independentFrames = 0;
    EXPECT_FALSE(StreamInfoEqual(a.get(), b.get()));
    HXStreamInfoPtr rle = MakeVideoStreamInfo(MakeImageHeader(4, 4, 8, MRP_BI_RLE8));
    EXPECT_FALSE(StreamInfoEqual(rle.get(), a.get()));
}

TEST(StreamInfo, SoundComparisonIsByteWiseOverTheSignificantPart) {
    HXStreamInfoPtr a = PcmInfo(100, 2, 16);
    HXStreamInfoPtr b = PcmInfo(900, 2, 16);
    b->independentFrames = 0;
    // Capacity and flag are not compared, nor the extra size of a PCM format.
    reinterpret_cast<MRPSOUNDSTREAMINFO*>(b.get())->format.cbSize = 22;
    EXPECT_TRUE(StreamInfoEqual(a.get(), b.get()));
    EXPECT_FALSE(StreamInfoEqual(a.get(), PcmInfo(100, 1, 16).get()));

    // A format other than PCM brings extra bytes after the fixed fields, counted by cbSize. These
    // take part in the comparison: the same pair matches despite 10 against 20 samples, and one
    // differing byte breaks the match.
    MRPWAVEFORMATEX adpcm = MakePcmFormat(22050, 1, 4);
    adpcm.wFormatTag = 2;
    adpcm.cbSize = 2;
    const uint8_t extraA[] = {1, 2};
    const uint8_t extraB[] = {1, 3};
    HXStreamInfoPtr c = MakeSoundStreamInfo(adpcm, 10, extraA);
    EXPECT_TRUE(StreamInfoEqual(c.get(), MakeSoundStreamInfo(adpcm, 20, extraA).get()));
    EXPECT_FALSE(StreamInfoEqual(c.get(), MakeSoundStreamInfo(adpcm, 10, extraB).get()));
    // A wanted record too short for the actual extra bytes is not equal, and is not overread.
    EXPECT_FALSE(StreamInfoEqual(c.get(), MakeSoundStreamInfo(adpcm, 10).get()));
}

TEST(StreamInfo, KindsMustAgreeAndBeKnown) {
    HXStreamInfoPtr video = MakeVideoStreamInfo(MakeImageHeader(4, 4, 8));
    HXStreamInfoPtr sound = PcmInfo(100, 2, 16);
    EXPECT_FALSE(StreamInfoEqual(video.get(), sound.get()));
    // The two records are identical in every byte, yet an unknown kind equals nothing, not even
    // its own copy.
    HXStreamInfoPtr odd = CopyStreamInfo(video.get());
    HXStreamInfoPtr odd2 = CopyStreamInfo(video.get());
    odd->kind = 2;
    odd2->kind = 2;
    EXPECT_FALSE(StreamInfoEqual(odd.get(), odd2.get()));
    EXPECT_FALSE(StreamInfoEqual(nullptr, video.get()));
    // A record too short to hold an image header is never read past its end.
    HXStreamInfoPtr stub = AllocateStreamInfo(20);
    stub->kind = MRP_STREAM_VIDEO;
    EXPECT_FALSE(StreamInfoEqual(stub.get(), video.get()));
    // The accessor returns null for such a record, so its result has to be checked before use when
    // the length is not known.
    EXPECT_EQ(StreamInfoImageHeader(stub.get()), nullptr);
}

// The count is the smallest of what the header promises, what the depth allows and what the record
// holds. A promise of 0 stands for the full 256 at 8 bits, and 100000 is cut to the same 256.
TEST(StreamInfo, ColourCountIsBoundedByTheRecord) {
    MRPBITMAPINFOHEADER header = MakeImageHeader(4, 4, 8);
    header.biClrUsed = 16;
    EXPECT_EQ(StreamInfoColourCount(MakeVideoStreamInfo(header).get()), 16u);
    header.biClrUsed = 0;
    EXPECT_EQ(StreamInfoColourCount(MakeVideoStreamInfo(header).get()), 256u);
    header.biClrUsed = 100000;
    EXPECT_EQ(StreamInfoColourCount(MakeVideoStreamInfo(header).get()), 256u);
    // A record that holds only 3 entries promises no more, whatever its header says.
    HXStreamInfoPtr shortRecord = AllocateStreamInfo(MRP_STREAMINFO_COLOURS_OFFSET + 12);
    shortRecord->kind = MRP_STREAM_VIDEO;
    *StreamInfoImageHeader(shortRecord.get()) = MakeImageHeader(4, 4, 8);
    EXPECT_EQ(StreamInfoColourCount(shortRecord.get()), 3u);
    EXPECT_EQ(StreamInfoColourCount(MakeVideoStreamInfo(MakeImageHeader(4, 4, 24)).get()), 0u);
}

TEST(FramesPerSecond, OneDecimalRoundedAsTheEditorShowsIt) {
    struct Case {
        uint32_t duration;
        const char* text;
    };
    // Durations are microseconds per frame, so the rate is 1000000 divided by them: 45000 gives
    // 22.22 and shows 22.2, and 36000 gives 27.78 and shows 27.8. The marker for no frame rate
    // must come out as 0.0 and not as a tiny or huge rate.
    const Case cases[] = {
        {66666, "15.0"},
        {40000, "25.0"},
        {33333, "30.0"},
        {100000, "10.0"},
        {1000000, "1.0"},
        {45000, "22.2"},
        {36000, "27.8"},
        {37000, "27.0"},
        {33366, "30.0"}, // 29.97: hundredths 97 round the tenth up to a whole
        {41708, "24.0"},
        {71428, "14.0"},
        {3000000, "0.3"},
        {1, "1000000.0"},
        {MRP_NO_FRAME_RATE, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramesPerSecondText(c.duration), c.text) << c.duration;
    }
}

} // namespace
