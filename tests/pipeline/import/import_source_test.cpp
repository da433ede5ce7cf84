/*
 * Checks how the import source drives a movie reader: how it sizes description blocks, which
 * frames it decodes to reach a wanted one, and when it opens, closes and releases the file. The
 * fixture keeps a raw pointer to the fake reader inside the source, so a test can change its
 * behaviour between reads. Results are judged mostly from the reader's log. Streams have to be
 * opened before frames can be read.
 */
#include <gtest/gtest.h>

#include "HXImportVideoSource.h"
#include "fake_movie_reader.h"

namespace {

class ImportSourceTest : public ::testing::Test {
protected:
    // A source over compressed video (and sound when asked), opened for reading as
    // independent frames, as the player asks for them.
    void Make(bool withSound = false, uint32_t independent = 0) {
        auto reader = std::make_unique<FakeMovieReader>(log);
        // Taken before the move below. The source owns the reader from then on, so the pointer
        // dangles once the source is destroyed.
        fake = reader.get();
        fake->AddVideo(independent);
        if (withSound) {
            fake->AddSound(22050, 1470);
        }
        source = std::make_unique<HXImportVideoSource>(nullptr, 1, std::move(reader));
        // A failing ASSERT leaves only this helper, and the calling test would carry on.
        ASSERT_TRUE(source->IsValid());
        wantedVideo = CopyStreamInfo(source->GetStreamInfo(0));
        // The copy asks for independent frames while the stream itself does not promise them,
        // which makes the source decode from a key frame.
        wantedVideo->independentFrames = 1;
    }
    bool Read(int32_t frame, bool skip = false) {
        HXWantedStreams wanted{wantedVideo.get(), nullptr};
        HXStreamBuffers out{};
        // Clearing here means the log afterwards shows the frames of this read alone.
        log.reads.clear();
        return source->ReadFrame(wanted, out, frame, -1, skip);
    }

    FakeMovieReader::Log log;
    FakeMovieReader* fake = nullptr;
    std::unique_ptr<HXImportVideoSource> source;
    HXStreamInfoPtr wantedVideo;
};

TEST_F(ImportSourceTest, ShortDescriptionsStillGetRoomForAFullColourTable) {
    Make();
    ASSERT_EQ(log.blockSizes.size(), 1u);
    // The size word leaves out 8 bytes of the block, so 1080 bytes in total read as 1072. The fake
    // reports only 200, which the source raises to 1080.
    EXPECT_EQ(log.blockSizes[0], 1080u - 8);
    EXPECT_EQ(MRPStreamInfoLength(source->GetStreamInfo(0)), 1080u);
    // The file was opened for the descriptions and closed again.
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.acquires, 1);
}

TEST(ImportSourceSizeTest, LargerOrUnknownSizesAndBrokenReaders) {
    struct Case {
        uint32_t reported;
        uint32_t expectedBlock;
    };
    // Covers a reader that gives no size, one above the minimum, which is kept, and one exactly on
    // it.
    for (const Case c : {Case{0, 1080}, Case{2000, 2000}, Case{1080, 1080}}) {
        FakeMovieReader::Log log;
        auto reader = std::make_unique<FakeMovieReader>(log);
        reader->AddVideo();
        reader->reportedSize = c.reported;
        HXImportVideoSource source(nullptr, 0, std::move(reader));
        ASSERT_TRUE(source.IsValid());
        EXPECT_EQ(log.blockSizes.at(0), c.expectedBlock - 8);
    }
    auto invalid = [](auto configure) {
        FakeMovieReader::Log log;
        auto reader = std::make_unique<FakeMovieReader>(log);
        configure(*reader);
        HXImportVideoSource source(nullptr, 0, std::move(reader));
        // The source is still alive here, so even an unusable one must not have released the
        // reader yet.
        EXPECT_EQ(log.releases, 0);
        return !source.IsValid();
    };
    EXPECT_TRUE(invalid([](FakeMovieReader&) {})); // no streams
    EXPECT_TRUE(invalid([](FakeMovieReader& r) {
        r.AddVideo();
        r.failOpen = true;
    }));
    EXPECT_TRUE(invalid([](FakeMovieReader& r) {
        r.AddVideo();
        r.failStreamInfo = true;
    }));
    EXPECT_TRUE(invalid([](FakeMovieReader& r) {
        r.AddVideo();
        r.claimLargerSize = true; // would make later copies read past the block
    }));
}

TEST_F(ImportSourceTest, SequentialReadsDecodeFromTheKeyFrameOnlyAfterAJump) {
    Make();
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    ASSERT_TRUE(Read(10));
    // Key frames come every 8 frames, so frame 10 needs 8 and 9 decoded first.
    EXPECT_EQ(log.reads, (std::vector<int32_t>{8, 9, 10}));
    ASSERT_TRUE(Read(11));
    // Frame 11 directly follows the last frame read, so the decoder can continue without going
    // back.
    EXPECT_EQ(log.reads, (std::vector<int32_t>{11}));
    ASSERT_TRUE(Read(12));
    EXPECT_EQ(log.reads, (std::vector<int32_t>{12}));
    EXPECT_EQ(source->GetLastFrameRead(), 12);
    // Back to frame 5 after frame 20: again from the key frame at or before it.
    ASSERT_TRUE(Read(20));
    ASSERT_TRUE(Read(5));
    EXPECT_EQ(log.reads, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // Reading the same frame again cannot continue from the decoder's state either.
    ASSERT_TRUE(Read(5));
    EXPECT_EQ(log.reads.front(), 0);
    EXPECT_TRUE(source->CloseStream(0, wantedVideo.get()));
}

TEST_F(ImportSourceTest, ASkippedReadLeavesTheLastFrameSoTheNextReadRestarts) {
    Make();
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    ASSERT_TRUE(Read(3));
    ASSERT_TRUE(Read(4, true));
    // A skipped read succeeds without touching the reader.
    EXPECT_TRUE(log.reads.empty());
    EXPECT_EQ(source->GetLastFrameRead(), 3);
    ASSERT_TRUE(Read(5));
    // The last frame read is still 3, so 5 is not its successor and decoding starts again from key
    // frame 0.
    EXPECT_EQ(log.reads, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ImportSourceTest, AFailedReadStartsTheNextOneFromAKeyFrame) {
    Make();
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    ASSERT_TRUE(Read(6));
    fake->failFrame = 7;
    EXPECT_FALSE(Read(7));
    // After a failure the decoder's state is unknown, and -1 makes sure no later frame counts as
    // the next one.
    EXPECT_EQ(source->GetLastFrameRead(), -1);
    fake->failFrame = -1;
    ASSERT_TRUE(Read(8));
    // Frame 8 is itself a key frame, so the restart costs a single read.
    EXPECT_EQ(log.reads, (std::vector<int32_t>{8}));
    ASSERT_TRUE(Read(9));
    // Frames that fail on the way to the wanted one do not fail the read.
    fake->failFrame = 17;
    ASSERT_TRUE(Read(18));
    EXPECT_EQ(log.reads, (std::vector<int32_t>{16, 17, 18}));
}

TEST_F(ImportSourceTest, IndependentFramesAreReadAlone) {
    // Here the reader declares its frames independent, so frame 10 is read without going back to
    // key frame 8.
    Make(false, 1);
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    ASSERT_TRUE(Read(10));
    EXPECT_EQ(log.reads, (std::vector<int32_t>{10}));
}

TEST_F(ImportSourceTest, TheFileIsOpenWhileAnyStreamIsOpen) {
    Make(true);
    EXPECT_FALSE(source->HasOpenStreams());
    // Building the source already opened the file once for the descriptions, so the test compares
    // against this count.
    const int opensBefore = log.opens;
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    ASSERT_TRUE(source->OpenStream(1, nullptr));
    // The second open of stream 1 is counted, so that stream needs two closes. Three opens in all
    // still open the file once.
    ASSERT_TRUE(source->OpenStream(1, nullptr));
    EXPECT_EQ(log.opens, opensBefore + 1);
    EXPECT_TRUE(source->HasOpenStreams());

    // Sound and video of one frame in one read; only the video moves the last frame read.
    HXWantedStreams both{wantedVideo.get(), source->GetStreamInfo(1)};
    HXStreamBuffers out{};
    ASSERT_TRUE(source->ReadFrame(both, out, 2, -1, false));
    ASSERT_NE(out[0], nullptr);
    ASSERT_NE(out[1], nullptr);
    HXWantedStreams soundOnly{nullptr, source->GetStreamInfo(1)};
    ASSERT_TRUE(source->ReadFrame(soundOnly, out, 9, -1, false));
    EXPECT_EQ(out[0], nullptr);
    // The sound read of frame 9 leaves this at 2, so video decoding can still continue with frame
    // 3.
    EXPECT_EQ(source->GetLastFrameRead(), 2);

    EXPECT_TRUE(source->CloseStream(0, wantedVideo.get()));
    EXPECT_TRUE(source->CloseStream(1, nullptr));
    const int closesBefore = log.closes;
    EXPECT_TRUE(source->CloseStream(1, nullptr));
    // The file closes with the last of the three stream closes, and one close more than there were
    // opens is refused.
    EXPECT_EQ(log.closes, closesBefore + 1);
    EXPECT_FALSE(source->CloseStream(1, nullptr));
    EXPECT_FALSE(source->HasOpenStreams());
    // Reading a stream that is not open fails.
    EXPECT_FALSE(Read(0));
}

TEST_F(ImportSourceTest, OpeningFailsCleanlyAndDestructionClosesTheFile) {
    Make();
    fake->failOpen = true;
    EXPECT_FALSE(source->OpenStream(0, wantedVideo.get()));
    // A file that cannot be opened must not leave the stream counted as open.
    EXPECT_FALSE(source->HasOpenStreams());
    EXPECT_FALSE(source->OpenStream(3, wantedVideo.get()));
    fake->failOpen = false;
    ASSERT_TRUE(source->OpenStream(0, wantedVideo.get()));
    const int closes = log.closes;
    // Destroying the source with a stream still open has to close the file and then give back the
    // reader acquired at construction. The log belongs to the fixture, so it can still be read
    // afterwards.
    source.reset();
    EXPECT_EQ(log.closes, closes + 1);
    EXPECT_EQ(log.releases, 1);
}

TEST_F(ImportSourceTest, FrameRangeAndKeyFramesComeFromTheReader) {
    Make();
    int32_t frame = -1;
    EXPECT_TRUE(source->GetFirstFrame(0, frame));
    EXPECT_EQ(frame, 0);
    EXPECT_TRUE(source->GetLastFrame(0, frame));
    // The fake movie has 30 frames numbered from 0.
    EXPECT_EQ(frame, 29);
    EXPECT_TRUE(source->GetKeyFrame(13, frame));
    // The fake computes 13 - 13 % 8 = 8.
    EXPECT_EQ(frame, 8);
    EXPECT_TRUE(source->HasAbout(0, -1, 5));
    EXPECT_FALSE(source->IsRenderedSource());
}

} // namespace
