/*
 * Checks the conversion of movies from one frame duration to another, from the bare frame table up
 * to whole sources in a manager. Video conversion is judged by which input frames the fake reader
 * is asked for, and sound conversion by whether the new chunks, laid end to end, give back the
 * input's samples. The fixture builds the chain from reader to import source to manager, and the
 * tests put a conversion source on top by index.
 */
#include <gtest/gtest.h>

#include "HXUserInterface.h"

#include "HXAudioFrameRateConversionSource.h"
#include "HXFrameRateTable.h"
#include "HXImportVideoSource.h"
#include "HXSoundBuffer.h"
#include "HXVideoFrameRateConversionSource.h"
#include "HXVideoSourceManager.h"
#include "fake_movie_reader.h"
#include "mrpframetime.h"

namespace {

TEST(FrameRateTableTest, DoublingTheRateRepeatsEveryFrame) {
    // Entry n is the input frame shown as output frame n. Ten frames of 66666 us cover exactly 20
    // new ones of 33333 us, yet the expected table has 21 entries, the last repeating frame 9.
    const std::vector<int32_t> table = MakeFrameRateTable(10, 66666, 33333);
    EXPECT_EQ(table, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5,
                                           5, 6, 6, 7, 7, 8, 8, 9, 9, 9}));
    // Halving it drops every other frame.
    EXPECT_EQ(MakeFrameRateTable(6, 33333, 66666), (std::vector<int32_t>{0, 2, 4}));
    // A missing input rate and a zero output duration both give an empty table.
    EXPECT_TRUE(MakeFrameRateTable(10, MRP_NO_FRAME_RATE, 66666).empty());
    EXPECT_TRUE(MakeFrameRateTable(10, 66666, 0).empty());
    // About 7.2e13 output frames would be needed here, far beyond a 32-bit frame number, so the
    // table is empty instead of huge.
    EXPECT_TRUE(MakeFrameRateTable(1 << 30, 66666, 1).empty());
    // The count must agree with the length of the table built from the same values above.
    EXPECT_EQ(ConvertedFrameCount(10, 66666, 33333), 21);
}

TEST(FrameRateTableTest, DescriptionShowsRateAndDuration) {
    EXPECT_EQ(DescribeFrameRateConversion(33333),
              "Convert Frame Rate: 30.0 FPS 33.333 ms per frame");
    EXPECT_EQ(DescribeFrameRateConversion(66666),
              "Convert Frame Rate: 15.0 FPS 66.666 ms per frame");
    // Without a rate the text falls back to zeros for both numbers.
    EXPECT_EQ(DescribeFrameRateConversion(MRP_NO_FRAME_RATE),
              "Convert Frame Rate: 0.0 FPS 0.000 ms per frame");
}

class FrameRateSourceTest : public ::testing::Test {
protected:
    int AddImport(bool video, int32_t frames, uint32_t duration) {
        auto reader = std::make_unique<FakeMovieReader>(log);
        if (video) {
            // The stream is marked as having independent frames, so a read goes straight to the
            // wanted frame instead of starting at a key frame.
            reader->AddVideo(1);
        } else {
            reader->AddSound(22050, 1469);
        }
        // The movie values are set before the reader moves into the source, after which this
        // pointer is empty.
        reader->movie.frames = frames;
        reader->movie.frameDuration = duration;
        return manager.AddSource(
            std::make_unique<HXImportVideoSource>(&manager, manager.NextId(), std::move(reader)));
    }

    // Members are destroyed in reverse order, so the manager and the sources given to it go first,
    // while the log their readers refer to still exists.
    FakeMovieReader::Log log;
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
};

TEST_F(FrameRateSourceTest, VideoFramesAreRepeatedOrOnlyRetimed) {
    const int input = AddImport(true, 10, 66666);
    HXVideoFrameRateConversionSource repeated(&manager, 0, input, 0, 33333, true);
    ASSERT_TRUE(repeated.IsValid());
    EXPECT_EQ(repeated.GetMovieInfo()->frames, 21);
    EXPECT_EQ(repeated.GetMovieInfo()->frameDuration, 33333u);
    EXPECT_EQ(repeated.GetStreamCount(), 1);

    const MRPSTREAMINFO* info = repeated.GetStreamInfo(0);
    ASSERT_TRUE(repeated.OpenStream(0, info));
    EXPECT_TRUE(repeated.HasOpenStreams());
    // One entry for each stream slot; null marks the slot as not wanted.
    HXWantedStreams wanted{info, nullptr};
    HXStreamBuffers out{};
    ASSERT_TRUE(repeated.ReadFrame(wanted, out, 20, -1, false));
    ASSERT_NE(out[0], nullptr);
    // Output frame 20 is the last table entry, which maps to input frame 9. Frame 3 below maps to
    // 3 / 2 = 1.
    EXPECT_EQ(log.reads.back(), 9);
    ASSERT_TRUE(repeated.ReadFrame(wanted, out, 3, -1, false));
    EXPECT_EQ(log.reads.back(), 1);
    // With 21 frames the last valid number is 20, so this read must fail.
    EXPECT_FALSE(repeated.ReadFrame(wanted, out, 21, -1, false));
    EXPECT_TRUE(repeated.CloseStream(0, info));
    EXPECT_FALSE(repeated.HasOpenStreams());
    std::string text;
    repeated.Describe(0, -1, 1, text);
    EXPECT_EQ(text, "Convert Frame Rate: 30.0 FPS 33.333 ms per frame");

    HXVideoFrameRateConversionSource retimed(&manager, 0, input, 0, 33333, false);
    ASSERT_TRUE(retimed.IsValid());
    // With the last argument false the frames are kept one to one and only their duration changes,
    // so the movie plays in half the time.
    EXPECT_EQ(retimed.GetMovieInfo()->frames, 10);
    EXPECT_EQ(retimed.GetMovieInfo()->frameDuration, 33333u);
    EXPECT_EQ(retimed.InputFrame(7), 7);
}

TEST_F(FrameRateSourceTest, SoundIsCutIntoChunksOfTheNewFrameLength) {
    const int input = AddImport(false, 10, 66666);
    HXAudioFrameRateConversionSource converted(&manager, 0, input, 0, 33333);
    ASSERT_TRUE(converted.IsValid());
    EXPECT_EQ(converted.GetMovieInfo()->frames, 21);
    // 66666 us stand for 15 frames a second and 33333 us for 30: 1470 and 735 sample frames.
    EXPECT_EQ(StreamInfoSamplesPerFrame(converted.GetStreamInfo(0)), 735u);
    const auto& pieces = converted.GetPieces(1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].inputFrame, 0);
    // Input frame 0 holds 1470 sample frames. Output frame 0 takes the first 735, this one the
    // rest, and output frame 2 then starts at the beginning of input frame 1.
    EXPECT_EQ(pieces[0].offset, 735u);
    EXPECT_EQ(pieces[0].length, 735u);
    ASSERT_EQ(converted.GetPieces(2).size(), 1u);
    EXPECT_EQ(converted.GetPieces(2)[0].inputFrame, 1);
    EXPECT_EQ(converted.GetPieces(2)[0].offset, 0u);
}

TEST_F(FrameRateSourceTest, ChunksTogetherAreTheInputSoundWithNothingLostOrRepeated) {
    struct Case {
        uint32_t rate;
        uint32_t from;
        uint32_t to;
        uint32_t capacity; // the most an input frame holds
    };
    // Rates whose frames hold no whole number of sample frames, both ways.
    const Case cases[] = {{22050, 66666, 33333, 1470},
                          {44100, 33367, 40000, 1472},   // 30000/1001 to 25
                          {44100, 41708, 33367, 1840},   // 24000/1001 to 30000/1001
                          {48000, 40000, 70000, 1920},   // 25 to 1000000/70000
                          {11025, 100000, 33333, 1103}}; // 10 to 30
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.from << " to " << c.to);
        auto reader = std::make_unique<FakeMovieReader>(log);
        // The capacity is the exact frame length rounded up, for instance 44100 * 1001 / 30000 =
        // 1471.47 to 1472, so the reader does not cut a long frame short.
        reader->AddSound(c.rate, c.capacity);
        reader->movie.frames = 37;
        reader->movie.frameDuration = c.from;
        const int input = manager.AddSource(
            std::make_unique<HXImportVideoSource>(&manager, manager.NextId(), std::move(reader)));
        // The start of frame 37 equals the length of frames 0 to 36, which is the whole sound.
        const int64_t total =
            MRPSoundFrameStart(37, c.rate, MRPFrameRateOfDuration(c.from)); // the input's sound
        HXAudioFrameRateConversionSource converted(&manager, 0, input, 0, c.to);
        ASSERT_TRUE(converted.IsValid());
        const MRPSTREAMINFO* info = converted.GetStreamInfo(0);
        ASSERT_TRUE(converted.OpenStream(0, info));
        std::vector<uint8_t> joined;
        for (int32_t frame = 0; frame < converted.GetMovieInfo()->frames; ++frame) {
            HXWantedStreams wanted{info, nullptr};
            HXStreamBuffers out{};
            ASSERT_TRUE(converted.ReadFrame(wanted, out, frame, -1, false)) << frame;
            auto* sound = dynamic_cast<HXSoundBuffer*>(out[0]);
            ASSERT_NE(sound, nullptr);
            // The valid length is used because chunks differ in size when the rate does not divide
            // evenly.
            joined.insert(joined.end(), sound->GetData(),
                          sound->GetData() + sound->GetValidLength());
        }
        EXPECT_TRUE(converted.CloseStream(0, info));
        // The bytes repeat every 256 samples, so a loss of exactly 256 at the end of the sound
        // would show only in this length.
        ASSERT_EQ(joined.size(), static_cast<std::size_t>(total));
        for (std::size_t i = 0; i < joined.size(); ++i) {
            ASSERT_EQ(joined[i], static_cast<uint8_t>(i)) << i;
        }
    }
}

TEST_F(FrameRateSourceTest, AnHourAt2997ConvertedTo25KeepsItsSoundToTheSample) {
    // 107892 frames of 30000/1001 frames a second hold 3599.996 s of 48 kHz sound; the new
    // frames take every sample of it once, in order.
    auto reader = std::make_unique<FakeMovieReader>(log);
    // 48000 * 1001 / 30000 is 1601.6 samples a frame, so 1602 is the most one frame can hold.
    reader->AddSound(48000, 1602);
    reader->movie.frames = 107892;
    reader->movie.frameDuration = 33367;
    const int input = manager.AddSource(
        std::make_unique<HXImportVideoSource>(&manager, manager.NextId(), std::move(reader)));
    HXAudioFrameRateConversionSource converted(&manager, 0, input, 0, 40000);
    ASSERT_TRUE(converted.IsValid());
    // The exact fraction matters over this length. Counting 33367 us a frame gives 1601.616
    // samples instead of 1601.6, about 1726 too many after 107892 frames.
    const int64_t total = MRPSoundFrameStart(107892, 48000, MRPFRAMERATE{30000, 1001});
    int64_t position = 0; // in the input's sound
    for (int32_t frame = 0; frame < converted.GetMovieInfo()->frames; ++frame) {
        // Only the piece lists are examined and no sound is read, which keeps an hour of material
        // cheap to check.
        for (const auto& piece : converted.GetPieces(frame)) {
            const int64_t start =
                MRPSoundFrameStart(piece.inputFrame, 48000, MRPFRAMERATE{30000, 1001});
            // Each piece must begin where the previous one ended, so a gap or an overlap fails at
            // the first frame that has it.
            ASSERT_EQ(start + piece.offset, position) << frame;
            position += piece.length;
        }
    }
    EXPECT_EQ(position, total);
}

TEST_F(FrameRateSourceTest, ConvertingAWholeSourceReplacesItsIndex) {
    const int input = AddImport(true, 10, 66666);
    // The call takes the index by reference and changes it, so a copy keeps the original for
    // comparison.
    int index = input;
    ASSERT_TRUE(manager.MakeFrameRateConversion(index, 33333, true));
    EXPECT_NE(index, input);
    const MRPMOVIEINFO* movie = manager.GetMovieInfo(index);
    EXPECT_EQ(movie->frames, 21);
    EXPECT_EQ(movie->frameDuration, 33333u);
    int missing = 99;
    EXPECT_FALSE(manager.MakeFrameRateConversion(missing, 33333, true));
    // A failed conversion leaves the caller's index as it was.
    EXPECT_EQ(missing, 99);
}

} // namespace
