// What a frame read concurrently owns: the process pass is handed back, in the order the
// fetch pass kept them, copies equal to what the bottom delivered (or the bottom's own
// blocks, traded for older ones), and each stage gets a buffer no other stage holds, taken
// from those the stages before it gave back.
#include <cstring>

#include <gtest/gtest.h>

#include "HXFrameScratch.h"
#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"

namespace {

HXStreamInfoPtr Video(int32_t width, int32_t height, uint16_t bits) {
    return MakeVideoStreamInfo(MakeImageHeader(width, height, bits));
}

std::unique_ptr<HXStreamBuffer> Filled(const MRPSTREAMINFO* info, uint8_t value) {
    std::unique_ptr<HXStreamBuffer> buffer = CreateStreamBuffer(info);
    auto& frame = static_cast<HXPackedBitmap&>(*buffer);
    std::memset(frame.GetBits(), value, frame.GetImageSize());
    return buffer;
}

uint8_t* Bits(HXStreamBuffer* buffer) {
    return static_cast<HXPackedBitmap*>(buffer)->GetBits();
}

TEST(FrameScratchTest, ProcessPassGetsTheFetchedCopiesInOrderAndTheSameEnds) {
    const HXStreamInfoPtr info = Video(7, 5, 24); // rows padded to 4 bytes
    HXFrameScratch scratch;
    for (const uint8_t first : {uint8_t{1}, uint8_t{9}}) { // the second frame reuses storage
        SCOPED_TRACE(first);
        scratch.BeginFetch();
        auto a = Filled(info.get(), first);
        auto b = Filled(info.get(), first + 1);
        // The same frame of the same source read twice, then a failed read.
        ASSERT_TRUE(scratch.Keep(3, 0, 10, *a));
        scratch.NoteRead(3, 10, true);
        ASSERT_TRUE(scratch.Keep(3, 0, 10, *b));
        scratch.NoteRead(3, 10, true);
        scratch.NoteRead(3, 11, false);
        std::memset(Bits(a.get()), 0xEE, 4); // the source reuses its buffer at once

        scratch.BeginProcess();
        HXStreamBuffer* kept = scratch.Kept(3, 0, 10);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(Bits(kept)[0], first);
        EXPECT_EQ(std::memcmp(static_cast<HXPackedBitmap*>(kept)->GetHeader(),
                              static_cast<HXPackedBitmap*>(b.get())->GetHeader(),
                              sizeof(MRPBITMAPINFOHEADER)),
                  0);
        HXStreamBuffer* again = scratch.Kept(3, 0, 10);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Bits(again)[0], first + 1);
        EXPECT_EQ(scratch.Kept(3, 0, 10), nullptr);
        EXPECT_EQ(scratch.Kept(3, 1, 10), nullptr) << "another stream";
        EXPECT_EQ(scratch.Kept(4, 0, 10), nullptr) << "another source";
        EXPECT_TRUE(scratch.NotedRead(3, 10));
        EXPECT_TRUE(scratch.NotedRead(3, 10));
        EXPECT_FALSE(scratch.NotedRead(3, 11));
        EXPECT_FALSE(scratch.NotedRead(3, 12)) << "never read in the fetch pass";
    }
}

TEST(FrameScratchTest, StageBuffersGivenBackServeTheNextStageOfTheirFormat) {
    HXFrameScratch scratch;
    const HXStreamInfoPtr small = Video(8, 8, 24);
    const HXStreamInfoPtr large = Video(16, 8, 24);
    scratch.BeginProcess();
    HXStreamBuffer* first = scratch.Buffer(small.get());
    ASSERT_NE(first, nullptr);
    HXStreamBuffer* second = scratch.Buffer(small.get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a buffer in a stage's hands is never handed out again";
    scratch.GiveBack(first);
    EXPECT_EQ(scratch.Buffer(small.get()), first) << "given back, it serves the next stage";
    HXStreamBuffer* grown = scratch.Buffer(large.get());
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<HXPackedBitmap*>(grown)->Width(), 16);
    EXPECT_EQ(scratch.StageBufferCount(), 3u);

    // A chain of stages each giving its input back goes through two buffers per format.
    scratch.BeginProcess();
    HXStreamBuffer* current = nullptr;
    for (int stage = 0; stage < 50; ++stage) {
        HXStreamBuffer* output = scratch.Buffer(small.get());
        ASSERT_NE(output, nullptr);
        ASSERT_NE(output, current);
        scratch.GiveBack(current);
        current = output;
    }
    EXPECT_EQ(scratch.StageBufferCount(), 3u);
}

TEST(FrameScratchTest, AStageBufferComesWithTheColoursOfItsFormat) {
    HXFrameScratch scratch;
    HXStreamInfoPtr grey = Video(4, 4, 8);
    scratch.BeginProcess();
    auto* frame = static_cast<HXPackedBitmap*>(scratch.Buffer(grey.get()));
    ASSERT_NE(frame, nullptr);
    const MRPRGBQUAD wanted = frame->GetColours()[5];
    frame->GetColours()[5] = MRPRGBQUAD{9, 9, 9, 0}; // a stage writes colours of its own
    frame->GetHeader()->biClrImportant = 7;
    scratch.GiveBack(frame);
    auto* again = static_cast<HXPackedBitmap*>(scratch.Buffer(grey.get()));
    ASSERT_EQ(again, frame);
    EXPECT_EQ(std::memcmp(&again->GetColours()[5], &wanted, sizeof wanted), 0);
    EXPECT_EQ(again->GetHeader()->biClrImportant,
              StreamInfoImageHeader(grey.get())->biClrImportant);
}

TEST(FrameScratchTest, CopiesOfVideoAndSoundEqualTheirSource) {
    const HXStreamInfoPtr grey = Video(5, 3, 8);
    std::unique_ptr<HXStreamBuffer> frame = Filled(grey.get(), 0x42);
    static_cast<HXPackedBitmap&>(*frame).GetColours()[7] = MRPRGBQUAD{1, 2, 3, 0};
    std::unique_ptr<HXStreamBuffer> copy;
    ASSERT_TRUE(CopyStreamBuffer(*frame, copy));
    const auto& from = static_cast<const HXPackedBitmap&>(*frame);
    const auto& to = static_cast<const HXPackedBitmap&>(*copy);
    ASSERT_EQ(to.GetHeaderSize(), from.GetHeaderSize());
    EXPECT_EQ(std::memcmp(to.GetHeader(), from.GetHeader(), from.GetHeaderSize()), 0);
    EXPECT_EQ(std::memcmp(to.GetBits(), from.GetBits(), from.GetImageSize()), 0);
    const HXStreamBuffer* storage = copy.get();
    ASSERT_TRUE(CopyStreamBuffer(*frame, copy));
    EXPECT_EQ(copy.get(), storage) << "the same layout is copied into the same storage";

    const HXStreamInfoPtr wave = MakeSoundStreamInfo(MakePcmFormat(8000, 1, 16), 320);
    std::unique_ptr<HXStreamBuffer> sound = CreateStreamBuffer(wave.get());
    auto& samples = static_cast<HXSoundBuffer&>(*sound);
    std::memset(samples.GetData(), 0x17, samples.GetCapacityBytes());
    samples.SetValidLength(100);
    ASSERT_TRUE(CopyStreamBuffer(*sound, copy)) << "a video copy's storage becomes sound";
    ASSERT_EQ(copy->Kind(), MRP_STREAM_SOUND);
    const auto& soundCopy = static_cast<const HXSoundBuffer&>(*copy);
    EXPECT_EQ(soundCopy.GetValidLength(), 100u);
    EXPECT_EQ(soundCopy.GetFormat()->nSamplesPerSec, 8000u);
    EXPECT_EQ(soundCopy.GetData()[99], 0x17);
}

TEST(FrameScratchTest, TakenFramesTradeBlocksWithTheScratchOnceItHasOne) {
    const HXStreamInfoPtr info = Video(7, 5, 24);
    std::unique_ptr<HXStreamBuffer> delivered = Filled(info.get(), 1);
    auto& source = static_cast<HXPackedBitmap&>(*delivered);
    std::unique_ptr<MRPSTREAMDATA> record = source.CreateStreamData();
    HXFrameScratch scratch;

    // The first frame of a scratch is copied: the source keeps its block.
    scratch.BeginFetch();
    const void* sourceBlock = source.GetHeader();
    ASSERT_TRUE(scratch.Take(3, 0, 10, *delivered));
    EXPECT_EQ(source.GetHeader(), sourceBlock);
    scratch.BeginProcess();
    HXStreamBuffer* kept = scratch.Kept(3, 0, 10);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Bits(kept)[0], 1);
    const void* keptBlock = static_cast<HXPackedBitmap*>(kept)->GetHeader();

    // Later frames trade: the scratch holds the source's block, the source the older one,
    // and a record prepared again points at the block the source now has.
    std::memset(source.GetBits(), 2, source.GetImageSize());
    scratch.BeginFetch();
    ASSERT_TRUE(scratch.Take(3, 0, 11, *delivered));
    EXPECT_EQ(source.GetHeader(), keptBlock);
    EXPECT_EQ(source.GetBits()[0], 1) << "an older picture, written over by the next read";
    source.PrepareStreamData(*record);
    EXPECT_EQ(record->header, keptBlock);
    EXPECT_EQ(record->data, source.GetHeaderSize());
    scratch.BeginProcess();
    kept = scratch.Kept(3, 0, 11);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<HXPackedBitmap*>(kept)->GetHeader(), sourceBlock);
    EXPECT_EQ(Bits(kept)[0], 2);

    // A frame of another layout is copied and leaves the source's block alone.
    const HXStreamInfoPtr wider = Video(9, 5, 24);
    std::unique_ptr<HXStreamBuffer> other = Filled(wider.get(), 5);
    const void* otherBlock = static_cast<HXPackedBitmap&>(*other).GetHeader();
    scratch.BeginFetch();
    ASSERT_TRUE(scratch.Take(4, 0, 12, *other));
    EXPECT_EQ(static_cast<HXPackedBitmap&>(*other).GetHeader(), otherBlock);
    scratch.BeginProcess();
    kept = scratch.Kept(4, 0, 12);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<HXPackedBitmap*>(kept)->Width(), 9);
    EXPECT_EQ(Bits(kept)[0], 5);
}

} // namespace
