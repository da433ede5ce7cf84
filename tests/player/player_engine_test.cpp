/*
 * Drives an HXPlayer on a generated test movie and checks stills, play, seeks, stops, pre-roll and
 * the handling of missing sound or pictures. Commands go in through the player's public calls, its
 * threads read frames from the movie's source, and pictures or messages come out at the sink. The
 * tests mainly compare two logs: what the source was asked for and what the sink was given.
 * Because both grow on other threads, a test first waits on the sink or polls with Eventually, and
 * usually stops with the waiting form before it reads the logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "HXPlayer.h"
#include "player_test_movie.h"

namespace {

// Stream numbers as the source logs them; ReadsOf takes one to pick out the reads of that stream.
constexpr int kVideo = 0;
constexpr int kSound = 1;

// Asks both GetPlayState and IsPlaying, and holds only when the two agree that nothing plays. The
// flag starts as true, so a GetPlayState that left it untouched would count as still playing.
bool Stopped(const HXPlayer& player) {
    bool playing = true;
    bool forward = true;
    int speed = 0;
    player.GetPlayState(playing, forward, speed);
    return !playing && !player.IsPlaying();
}

// Equal neighbours pass, which matters because the frame that play ends on may be shown a second
// time. An empty list passes too, so callers check separately that something was shown.
bool Ascending(const std::vector<int32_t>& frames) {
    return std::is_sorted(frames.begin(), frames.end());
}

// The player on a test movie, opened, with the first picture shown.
struct Fixture {
    explicit Fixture(const PlayerTestShape& shape = {}) : movie(shape) {
        player.Open(&movie.manager);
    }
    // The order of these members matters. The player holds the addresses of the sink and the host
    // and reads from the movie, so it is declared last: it is built after them and destroyed
    // before them, while its threads may still be using them.
    PlayerTestMovie movie;
    RecordingSink sink;
    TestHost host;
    HXPlayer player{&sink, &host};
};

TEST(PlayerEngineTest, OpenTakesTheMovieAndASeekShowsItsFrameWhileStopped) {
    Fixture f;
    EXPECT_TRUE(f.player.HasVideo());
    EXPECT_TRUE(f.player.HasSound());
    // Frames count from zero, so the default movie of 60 frames ends on 59.
    EXPECT_EQ(f.player.GetLastFrame(), 59);
    EXPECT_EQ(f.player.GetWidth(), 8);
    EXPECT_EQ(f.player.GetHeight(), 4);
    f.player.Seek(12);
    ASSERT_TRUE(f.sink.WaitForFrame(12));
    EXPECT_TRUE(Eventually([&] { return f.player.GetCurrentFrame() == 12; }));
    EXPECT_TRUE(Eventually([&] { return f.host.wakeUps.load() > 0; }));
    // A still already held is not fetched again.
    const auto reads = f.movie.source->ReadsOf(kVideo).size();
    f.player.RequestRepaint();
    ASSERT_TRUE(f.sink.WaitForCount(2));
    EXPECT_EQ(f.movie.source->ReadsOf(kVideo).size(), reads);
}

TEST(PlayerEngineTest, StillsKeepTheStreamsOpenUntilAStopThatWaitsOrTheClose) {
    Fixture f;
    f.player.Seek(5);
    ASSERT_TRUE(f.sink.WaitForFrame(5));
    // The count of opens so far. A second still must leave it unchanged, which shows that the
    // streams were kept and not closed and opened again between the two seeks.
    const int begins = f.movie.source->Begins();
    f.player.Seek(9);
    ASSERT_TRUE(f.sink.WaitForFrame(9));
    EXPECT_EQ(f.movie.source->Begins(), begins);
    EXPECT_TRUE(f.movie.source->HasOpenStreams());
    // What the document does before it changes the movie.
    f.player.Stop(true, true);
    // Checked at once and without polling: a stop that waits must have let go of the streams by
    // the time it returns, or a caller could change the movie under an open stream.
    EXPECT_FALSE(f.movie.source->HasOpenStreams());
    f.player.Seek(20);
    ASSERT_TRUE(f.sink.WaitForFrame(20));
    EXPECT_TRUE(f.movie.source->HasOpenStreams());
    // Playing from a still and stopping keeps no extra open.
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(25));
    f.player.Stop(false, true);
    EXPECT_FALSE(f.movie.source->HasOpenStreams());
    f.player.Seek(3);
    ASSERT_TRUE(f.sink.WaitForFrame(3));
    f.player.Close();
    EXPECT_FALSE(f.movie.source->HasOpenStreams());
}

TEST(PlayerEngineTest, SeeksPostedWhileAStillIsReadReplaceEachOtherAndOnlyTheNewestShows) {
    PlayerTestShape shape;
    // Makes each picture read slow enough that two more seeks can be posted while the first still
    // is being read.
    shape.videoReadDelay = std::chrono::milliseconds(150);
    Fixture f(shape);
    f.player.Seek(10);
    ASSERT_TRUE(Eventually([&] {
        const std::vector<int32_t> reads = f.movie.source->ReadsOf(kVideo);
        return std::find(reads.begin(), reads.end(), 10) != reads.end();
    }));
    // Both arrive well within 500 ms, while frame 10 is still being read.
    f.player.Seek(20);
    // The current frame follows the posted seek straight away, before its picture has been read or
    // shown. It can therefore name a frame, such as 20 here, that never reaches the sink.
    EXPECT_EQ(f.player.GetCurrentFrame(), 20);
    f.player.Seek(30);
    EXPECT_EQ(f.player.GetCurrentFrame(), 30);
    ASSERT_TRUE(f.sink.WaitForFrame(30));
    const std::vector<int32_t> reads = f.movie.source->ReadsOf(kVideo);
    EXPECT_EQ(std::find(reads.begin(), reads.end(), 20), reads.end());
    const std::vector<int32_t> frames = f.sink.Frames();
    EXPECT_EQ(std::find(frames.begin(), frames.end(), 20), frames.end());
    EXPECT_EQ(frames.back(), 30);
    EXPECT_TRUE(Eventually([&] { return f.player.GetCurrentFrame() == 30; }));
}

TEST(PlayerEngineTest, PlayFromAStillReadsTheFrameAfterItFirstAndNotTheStillAgain) {
    for (const int direction : {1, 0}) {
        Fixture f;
        f.player.Seek(30);
        ASSERT_TRUE(f.sink.WaitForFrame(30));
        f.movie.source->ClearReads();
        ASSERT_TRUE(f.player.Play(direction, 1));
        // Backwards the test polls the current frame instead of the sink: the still, frame 30, is
        // already in the sink's log and would satisfy a wait for frame 27 or later before play had
        // moved.
        ASSERT_TRUE(direction == 1 ? f.sink.WaitForFrameFrom(33)
                                   : Eventually([&] { return f.player.GetCurrentFrame() <= 27; }));
        f.player.Stop(false, true);
        const std::vector<int32_t> reads = f.movie.source->ReadsOf(kVideo);
        ASSERT_FALSE(reads.empty());
        // From the still on 30, forward play must begin with 31 and backward play with 29. The
        // reads were cleared after the still was shown, so the front of the list is the first read
        // made for play.
        EXPECT_EQ(reads.front(), direction == 1 ? 31 : 29) << direction;
        EXPECT_EQ(std::count(reads.begin(), reads.end(), 30), 0) << direction;
    }
    // Without a still the first frame itself is read before the clock starts.
    Fixture f;
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(3));
    f.player.Stop(false, true);
    const std::vector<int32_t> reads = f.movie.source->ReadsOf(kVideo);
    // Frame 0 is therefore read twice, once ahead of the clock and once more as play's own first
    // frame. Play from a still skips that early read because its picture is already there.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0], 0);
    EXPECT_EQ(reads[1], 0);
}

TEST(PlayerEngineTest, PreRollQueuesThreeQuartersOfASecondOfSoundTimesTheSpeed) {
    // 15 frames a second: P = 750000 / 66666 = 11.
    for (const int speed : {1, 3, HXPlayer::kMaxSpeed}) {
        PlayerTestShape shape;
        shape.frameDuration = 66666;
        shape.frames = 90;
        Fixture f(shape);
        EXPECT_EQ(f.player.GetPreRollFrames(), 11);
        ASSERT_TRUE(f.player.Play(1, speed));
        // The first picture is enough to wait for: the pre-roll comes before it, so its sound
        // reads are already in the log when the stop follows.
        ASSERT_TRUE(f.sink.WaitForFrameFrom(0));
        f.player.Stop(false, true);
        const std::vector<int32_t> sound = f.movie.source->ReadsOf(kSound);
        // Higher speed uses up sound faster, so the 11 frames are multiplied: 11 at speed 1 and 33
        // at speed 3. The reads must still be consecutive from frame 0, with none left out for the
        // speed. The movie has to be longer than the largest pre-roll, hence the 90 frames.
        const auto preRoll = static_cast<std::size_t>(11 * speed);
        ASSERT_GE(sound.size(), preRoll);
        for (std::size_t i = 0; i < preRoll; ++i) {
            EXPECT_EQ(sound[i], static_cast<int32_t>(i)) << "speed " << speed;
        }
    }
    PlayerTestShape slow;
    slow.frameDuration = 1000000;
    // At one frame a second the whole-number division 750000 / 1000000 gives 0, so a frame longer
    // than the pre-roll time leaves no pre-roll.
    Fixture oneFps(slow);
    EXPECT_EQ(oneFps.player.GetPreRollFrames(), 0);
}

// Sound in a form the device does not take is asked of the source as PCM it does take, so the
// device opens and the pre-roll queues it, as for PCM.
TEST(PlayerEngineTest, SoundTheDeviceCannotTakeIsPlayedThroughTheSoundConversion) {
    constexpr uint16_t kMuLaw = 7;
    constexpr uint16_t kALaw = 6;
    // Each row gives the movie's format and the PCM sample size the player should ask for instead:
    // the two 8-bit compressed forms widen to 16 bits, and 24-bit PCM goes to 32. Rate and channel
    // count stay as they were.
    const struct {
        uint16_t tag;
        uint16_t bits;
        uint16_t playedBits;
    } kFormats[] = {{kMuLaw, 8, 16}, {kALaw, 8, 16}, {MRP_WAVE_FORMAT_PCM, 24, 32}};
    for (const auto& format : kFormats) {
        PlayerTestShape shape;
        shape.frameDuration = 66666;
        shape.frames = 90;
        shape.soundTag = format.tag;
        shape.soundBits = format.bits;
        Fixture f(shape);
        ASSERT_TRUE(f.player.HasSound()) << format.tag;
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(f.sink.WaitForFrameFrom(0));
        f.player.Stop(false, true);
        const MRPWAVEFORMATEX wanted = f.movie.source->WantedSoundFormat();
        EXPECT_EQ(wanted.wFormatTag, MRP_WAVE_FORMAT_PCM) << format.tag;
        EXPECT_EQ(wanted.wBitsPerSample, format.playedBits) << format.tag;
        EXPECT_EQ(wanted.nSamplesPerSec, shape.sampleRate);
        EXPECT_EQ(wanted.nChannels, 1);
        const std::vector<int32_t> sound = f.movie.source->ReadsOf(kSound);
        // Eleven is the pre-roll at normal speed for this frame duration. Fewer reads would mean
        // that the sound was never queued, even if the wanted format was right.
        ASSERT_GE(sound.size(), 11u)
            << "no pre-roll for tag " << format.tag << ", " << format.bits << " bits";
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(sound[i], static_cast<int32_t>(i));
        }
    }
}

TEST(PlayerEngineTest, ForwardPlayShowsFramesInOrderAndStopsOnTheLastWithItShown) {
    PlayerTestShape shape;
    shape.frames = 30;
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(Eventually([&] { return Stopped(f.player) && f.player.GetCurrentFrame() == 29; }));
    const std::vector<int32_t> frames = f.sink.Frames();
    EXPECT_TRUE(Ascending(frames));
    EXPECT_EQ(frames.back(), 29);
    // Stopped by the movie's end: the final frame comes through the player's own buffer.
    EXPECT_NE(f.sink.Log().back().buffer, nullptr);
    EXPECT_EQ(f.sink.Log().back().frame, 29);
}

TEST(PlayerEngineTest, StopShowsTheFinalFrameOnlyWhenAsked) {
    for (const bool showFrame : {true, false}) {
        PlayerTestShape shape;
        shape.frames = 500;
        Fixture f(shape);
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(f.sink.WaitForFrameFrom(3));
        // The buffer's address tells the two paths apart: a picture logged with this pointer came
        // from play itself, while another pointer means the player fetched it separately.
        const HXStreamBuffer* sourceBuffer = f.movie.source->VideoBuffer();
        ASSERT_TRUE(f.player.Stop(showFrame, true));
        EXPECT_TRUE(Stopped(f.player));
        const auto log = f.sink.Log();
        // Forward play hands on the source's own pictures; only the final frame is fetched
        // into the player's buffer.
        const bool lastFromFrameBuffer = log.back().buffer != sourceBuffer;
        EXPECT_EQ(lastFromFrameBuffer, showFrame);
    }
}

TEST(PlayerEngineTest, AStopBeforeTheThreadsStartedWithdrawsThePlay) {
    PlayerTestShape shape;
    // Without sound just the video thread has to notice the play, so keeping that one busy is
    // enough to hold the play back.
    shape.sound = false;
    shape.videoReadDelay = std::chrono::milliseconds(200);
    Fixture f(shape);
    f.player.Seek(5);
    // Waits until the read of frame 5 has begun. From then on the delay leaves 200 ms for both the
    // play and the stop to arrive before the thread looks for new work.
    ASSERT_TRUE(Eventually([&] { return !f.movie.source->ReadsOf(kVideo).empty(); }));
    // The video thread is busy with the still: it has not seen the play when the stop comes.
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.player.Stop(false, true));
    f.player.Seek(9);
    ASSERT_TRUE(f.sink.WaitForFrame(9));
    EXPECT_TRUE(Stopped(f.player));
    // The exact lists are the proof: had the withdrawn play run even briefly, its frames would
    // stand between 5 and 9 in the reads or among the pictures.
    EXPECT_EQ(f.sink.Frames(), (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(f.movie.source->ReadsOf(kVideo), (std::vector<int32_t>{5, 9}));
}

TEST(PlayerEngineTest, ASeekPostedRightAfterAStopLandsAndShowsItsFrame) {
    PlayerTestShape shape;
    shape.frames = 400;
    Fixture f(shape);
    // Whether the threads take the seek while winding up or leave it to the still depends on
    // which saw the stop first; each round is one more chance at the other order.
    for (int32_t round = 0; round < 10; ++round) {
        // A new target for each round keeps the previous round's picture from passing as this
        // round's result. The movie runs to 399, so play from the last target does not reach the
        // end by itself.
        const int32_t target = 300 + round;
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(Eventually([&] { return f.player.IsPlaying(); }));
        // This stop does not wait, so the seek below can arrive while the threads are still
        // winding up. Its request to show the final frame must not put an older picture over the
        // seek's.
        f.player.Stop(true, false);
        f.player.Seek(target);
        EXPECT_EQ(f.player.GetCurrentFrame(), target);
        // The conditions are tested together because each can hold for a moment while another does
        // not yet. The check for an empty list has to come before back() is called on it.
        ASSERT_TRUE(Eventually([&] {
            const std::vector<int32_t> frames = f.sink.Frames();
            return Stopped(f.player) && f.player.GetCurrentFrame() == target && !frames.empty() &&
                   frames.back() == target;
        })) << "round "
            << round << " at " << f.player.GetCurrentFrame() << ", playing "
            << f.player.IsPlaying();
    }
}

TEST(PlayerEngineTest, PlayingTheSameWayChangesNothingAndTheOtherWayRestartsFromHere) {
    PlayerTestShape shape;
    shape.frames = 1000;
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(5));
    ASSERT_TRUE(f.player.Play(1, 1));
    EXPECT_TRUE(f.player.IsPlaying());
    ASSERT_TRUE(f.sink.WaitForFrameFrom(10));
    // No restart: a restart would pre-roll again sound that was queued already.
    std::vector<int32_t> sound = f.movie.source->ReadsOf(kSound);
    // The copy is sorted so that a sound frame read twice ends up beside its twin, where
    // adjacent_find sees it.
    std::sort(sound.begin(), sound.end());
    EXPECT_EQ(std::adjacent_find(sound.begin(), sound.end()), sound.end());

    ASSERT_TRUE(f.player.Play(0, 1));
    const int32_t from = f.player.GetCurrentFrame();
    bool playing = false;
    bool forward = true;
    int speed = 0;
    f.player.GetPlayState(playing, forward, speed);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(forward);
    // Drops the pictures of the forward run, so what follows can be checked as one descending
    // series. The starting frame was noted beforehand, because the current frame keeps moving.
    f.sink.Clear();
    ASSERT_TRUE(f.sink.WaitFor([&](const auto& s) { return s.frame >= 0 && s.frame < from; }));
    f.player.Stop(false, true);
    const std::vector<int32_t> back = f.sink.Frames();
    // Walking the list from the back turns the ascending check into a descending one; skipped
    // frames and repeats both pass.
    EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend()));
    EXPECT_LE(back.front(), from);
}

TEST(PlayerEngineTest, BackwardsAtTripleSpeedRunsDownToFrameZeroWithReversedSound) {
    PlayerTestShape shape;
    shape.frames = 90;
    Fixture f(shape);
    f.player.Seek(89);
    ASSERT_TRUE(f.sink.WaitForFrame(89));
    f.movie.source->ClearReads();
    ASSERT_TRUE(f.player.Play(0, 3));
    ASSERT_TRUE(Eventually([&] { return Stopped(f.player) && f.player.GetCurrentFrame() == 0; }));
    const std::vector<int32_t> frames = f.sink.Frames();
    EXPECT_TRUE(std::is_sorted(frames.rbegin(), frames.rend()));
    EXPECT_EQ(frames.back(), 0);
    // The pre-roll reads the sound from the start frame downwards.
    const std::vector<int32_t> sound = f.movie.source->ReadsOf(kSound);
    // Triple speed may leave out pictures but not sound: the reads go 89, 88, 87 one at a time,
    // not in steps of three.
    ASSERT_GE(sound.size(), 3u);
    EXPECT_EQ(sound[0], 89);
    EXPECT_EQ(sound[1], 88);
    EXPECT_EQ(sound[2], 87);
}

TEST(PlayerEngineTest, ASeekWhilePlayingMovesBothThreadsAndPlayGoesOn) {
    PlayerTestShape shape;
    shape.frames = 400;
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(2));
    f.player.Seek(200);
    // Waiting a few frames past the target shows that play carried on and did not just display
    // frame 200 as a still.
    ASSERT_TRUE(f.sink.WaitForFrameFrom(203));
    EXPECT_TRUE(f.player.IsPlaying());
    f.player.Stop(false, true);
    const std::vector<int32_t> frames = f.sink.Frames();
    const auto at = std::find_if(frames.begin(), frames.end(), [](int32_t x) { return x >= 200; });
    ASSERT_NE(at, frames.end());
    // The first picture after the seek need not be exactly 200, since the clock may already have
    // moved on, but it has to land close by.
    EXPECT_LT(*at, 210);
    EXPECT_TRUE(std::is_sorted(at, frames.end()));
    EXPECT_TRUE(std::all_of(frames.begin(), at, [](int32_t x) { return x < 200; }));
    // The sound was queued again from the new place.
    const std::vector<int32_t> sound = f.movie.source->ReadsOf(kSound);
    EXPECT_NE(std::find(sound.begin(), sound.end(), 200), sound.end());
}

TEST(PlayerEngineTest, TurningSoundOffWhilePlayingGoesOnWithVideoAlone) {
    PlayerTestShape shape;
    shape.frames = 1000;
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(3));
    f.player.SetSoundEnabled(false);
    EXPECT_TRUE(f.player.IsPlaying() || !Stopped(f.player));
    // Cleared after the switch, so the sound reads of the earlier play do not count; a read logged
    // from here on would mean the sound thread was still at work.
    f.movie.source->ClearReads();
    const int32_t at = f.player.GetCurrentFrame();
    ASSERT_TRUE(f.sink.WaitForFrameFrom(at + 5));
    f.player.Stop(false, true);
    EXPECT_TRUE(f.movie.source->ReadsOf(kSound).empty());
    EXPECT_FALSE(f.movie.source->ReadsOf(kVideo).empty());
}

TEST(PlayerEngineTest, TurningVideoOffPlaysSoundAloneAndOnAgainBoth) {
    PlayerTestShape shape;
    shape.frames = 1000;
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(f.sink.WaitForFrameFrom(2));
    f.player.SetVideoEnabled(false);
    f.movie.source->ClearReads();
    const int32_t at = f.player.GetCurrentFrame();
    // With video off nothing new reaches the sink, so progress can be seen only in the current
    // frame, which has to advance with the sound.
    ASSERT_TRUE(Eventually([&] { return f.player.GetCurrentFrame() > at + 3; }));
    EXPECT_TRUE(f.movie.source->ReadsOf(kVideo).empty());
    f.player.SetVideoEnabled(true);
    const int32_t again = f.player.GetCurrentFrame();
    ASSERT_TRUE(f.sink.WaitFor([&](const auto& s) { return s.frame > again; }));
    f.player.Stop(false, true);
}

TEST(PlayerEngineTest, MoviesWithOneStreamPlayIt) {
    {
        PlayerTestShape shape;
        shape.sound = false;
        shape.frames = 20;
        Fixture f(shape);
        EXPECT_FALSE(f.player.HasSound());
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(
            Eventually([&] { return Stopped(f.player) && f.player.GetCurrentFrame() == 19; }));
        EXPECT_TRUE(f.movie.source->ReadsOf(kSound).empty());
    }
    {
        PlayerTestShape shape;
        shape.video = false;
        shape.frames = 20;
        Fixture f(shape);
        EXPECT_FALSE(f.player.HasVideo());
        f.player.Seek(0);
        ASSERT_TRUE(f.sink.WaitFor([](const auto& s) { return s.message == "Empty Frame"; }));
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(Eventually([&] { return f.player.GetCurrentFrame() >= 5; }));
        f.player.Stop(false, true);
        // The message shown for the seek is in the sink's log, but Frames leaves messages out, so
        // the list stays empty.
        EXPECT_TRUE(f.sink.Frames().empty());
    }
}

TEST(PlayerEngineTest, FramesThatFailOrHoldNoPictureShowAMessageAndPlayGoesOn) {
    PlayerTestShape shape;
    shape.frames = 20;
    shape.frameDuration = 50000; // a frame read late would be skipped, and not seen as empty
    // The two faults sit apart, with good frames between them, so each message appears and is
    // replaced by a picture before the next one.
    shape.failingFrames = {5};
    shape.pictureless = {10};
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(Eventually([&] { return Stopped(f.player) && f.player.GetCurrentFrame() == 19; }));
    const auto log = f.sink.Log();
    const auto at = [&](const std::string& message) {
        return std::find_if(log.begin(), log.end(),
                            [&](const auto& s) { return s.message == message; });
    };
    ASSERT_NE(at("Error Converting Frame"), log.end());
    ASSERT_NE(at("Empty Frame"), log.end());
    const std::vector<int32_t> frames = f.sink.Frames();
    EXPECT_EQ(frames.back(), 19);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 5), 0);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 10), 0);
    // Each message is drawn once while it stays up.
    for (const std::string message : {"Error Converting Frame", "Empty Frame"}) {
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const auto& s) { return s.message == message; }),
                  1);
    }
}

TEST(PlayerEngineTest, LateFramesAreReadWithTheSkipFlagAndNotShown) {
    PlayerTestShape shape;
    shape.frames = 40;
    shape.sound = false;
    shape.frameDuration = 10000;
    // Each read takes 25 ms while a frame lasts 10 ms, so play drops behind the clock after the
    // first reads and has to skip to catch up.
    shape.videoReadDelay = std::chrono::milliseconds(25);
    Fixture f(shape);
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(Eventually([&] { return Stopped(f.player); }));
    std::vector<int32_t> skipped;
    for (const PlayerTestRead& read : f.movie.source->Reads()) {
        if (read.skip) {
            skipped.push_back(read.frame);
        }
    }
    ASSERT_FALSE(skipped.empty());
    std::vector<int32_t> shown = f.sink.Frames();
    EXPECT_TRUE(Ascending(shown));
    // The frame reached is fetched once more and shown when play ends.
    shown.pop_back();
    for (const int32_t frame : skipped) {
        EXPECT_EQ(std::count(shown.begin(), shown.end(), frame), 0) << frame;
    }
}

TEST(PlayerEngineTest, WithoutASoundDeviceTheMoviePlaysOnTheSystemClock) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable. The null check further down keeps an unset variable apart from an
    // empty one, so the environment is put back as it was for later tests.
    const std::string saved = old != nullptr ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    PlayerTestShape shape;
    shape.frames = 15;
    Fixture f(shape);
    if (old != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    // The default movie does have sound, as the first test shows; HasSound is false here because
    // no device could be opened, and play must then run to the end without reading the sound
    // stream.
    EXPECT_FALSE(f.player.HasSound());
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(Eventually([&] { return Stopped(f.player) && f.player.GetCurrentFrame() == 14; }));
    EXPECT_TRUE(f.movie.source->ReadsOf(kSound).empty());
}

TEST(PlayerEngineTest, ClosingOrDestroyingWhilePlayingEndsTheThreadsAndReleasesTheStreams) {
    PlayerTestShape shape;
    shape.frames = 1000;
    {
        Fixture f(shape);
        ASSERT_TRUE(f.player.Play(1, 1));
        ASSERT_TRUE(f.sink.WaitForFrame(2));
        EXPECT_TRUE(f.player.Close());
        EXPECT_FALSE(f.player.IsOpen());
        EXPECT_FALSE(f.movie.source->HasOpenStreams());
        EXPECT_FALSE(f.player.Play(1, 1));
    }
    {
        PlayerTestMovie movie(shape);
        RecordingSink sink;
        // Held by pointer so that the player can be destroyed while the movie is still there to be
        // asked about open streams. It also runs without a host.
        auto player = std::make_unique<HXPlayer>(&sink, nullptr);
        player->Open(&movie.manager);
        ASSERT_TRUE(player->Play(0, 3));
        player.reset();
        EXPECT_FALSE(movie.source->HasOpenStreams());
    }
}

TEST(PlayerEngineTest, PlaybackEstimateIsUnknownUntilSomethingWasMeasured) {
    Fixture f;
    int percent = 0;
    // The call succeeds on an open player even with nothing measured, and -1 then stands for
    // unknown. Reading and showing a single still is enough for a figure, and ResetAverages goes
    // back to unknown.
    ASSERT_TRUE(f.player.EstimatePlaybackPercent(percent));
    EXPECT_EQ(percent, -1);
    f.player.Seek(3);
    ASSERT_TRUE(f.sink.WaitForFrame(3));
    ASSERT_TRUE(f.player.EstimatePlaybackPercent(percent));
    // Reading and drawing a tiny frame takes well under a frame's time.
    EXPECT_EQ(percent, 100);
    f.player.ResetAverages();
    ASSERT_TRUE(f.player.EstimatePlaybackPercent(percent));
    EXPECT_EQ(percent, -1);

    // A player with no movie returns false, unlike an open one with no measurements, which returns
    // true and -1.
    HXPlayer closed(nullptr, nullptr);
    EXPECT_FALSE(closed.EstimatePlaybackPercent(percent));
}

} // namespace
