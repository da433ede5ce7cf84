#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "HXPlayer.h"
#include "player_test_movie.h"

namespace {

struct SegmentFixture {
    SegmentFixture(int32_t first, int32_t last) : movie(Shape()) {
        host.first = first;
        host.last = last;
        player.Open(&movie.manager);
        player.SetSegmentOnly(true);
    }
    static PlayerTestShape Shape() {
        PlayerTestShape shape;
        shape.frames = 40;
        // Long enough that no frame comes late and gets skipped on a busy machine.
        shape.frameDuration = 50000;
        return shape;
    }
    bool StoppedAt(int32_t frame) const {
        bool playing = true;
        bool forward = true;
        int speed = 0;
        player.GetPlayState(playing, forward, speed);
        return !playing && !player.IsPlaying() && player.GetCurrentFrame() == frame;
    }
    PlayerTestMovie movie;
    RecordingSink sink;
    TestHost host;
    HXPlayer player{&sink, &host};
};

// Forwards from inside the segment: looping shows the end and goes on at the start; without
// loop play stops on the end with it shown. Backwards the same the other way.
TEST(PlayerSegmentTest, TheSegmentsEndsLoopOrStop) {
    struct Case {
        int direction;
        int32_t from;
        int32_t limit;
        int32_t restart;
    };
    const std::array<Case, 2> cases{{{1, 10, 20, 10}, {0, 20, 10, 20}}};
    for (const Case& c : cases) {
        {
            SegmentFixture f(10, 20);
            f.player.SetLoop(true);
            f.player.Seek(c.from);
            ASSERT_TRUE(f.sink.WaitForFrame(c.from));
            f.sink.Clear();
            ASSERT_TRUE(f.player.Play(c.direction, 1));
            // The limit is shown, then play carries on from the other end.
            ASSERT_TRUE(f.sink.WaitForFrame(c.limit));
            ASSERT_TRUE(Eventually([&] {
                const auto frames = f.sink.Frames();
                const auto at = std::find(frames.begin(), frames.end(), c.limit);
                return at != frames.end() && std::find(at, frames.end(), c.restart) != frames.end();
            }));
            EXPECT_TRUE(f.player.IsPlaying());
            f.player.Stop(false, true);
            for (const int32_t frame : f.sink.Frames()) {
                EXPECT_GE(frame, 10);
                EXPECT_LE(frame, 20);
            }
        }
        {
            SegmentFixture f(10, 20);
            f.player.Seek(c.from);
            ASSERT_TRUE(f.sink.WaitForFrame(c.from));
            ASSERT_TRUE(f.player.Play(c.direction, 1));
            ASSERT_TRUE(Eventually([&] { return f.StoppedAt(c.limit); }));
            EXPECT_EQ(f.sink.Frames().back(), c.limit);
        }
    }
}

TEST(PlayerSegmentTest, ASegmentOfOneFrameStopsEvenWhenLooping) {
    SegmentFixture f(7, 7);
    f.player.SetLoop(true);
    EXPECT_EQ(f.player.GetCurrentFrame(), 7); // moved into the segment
    ASSERT_TRUE(f.player.Play(1, 1));
    ASSERT_TRUE(Eventually([&] { return f.StoppedAt(7); }));
}

TEST(PlayerSegmentTest, SegmentOnlyWhilePlayingOutsideMovesToTheNearestEnd) {
    PlayerTestShape shape;
    shape.frames = 2000;
    PlayerTestMovie movie(shape);
    RecordingSink sink;
    TestHost host;
    host.first = 1500;
    host.last = 1600;
    HXPlayer player(&sink, &host);
    player.Open(&movie.manager);
    ASSERT_TRUE(player.Play(1, 1));
    ASSERT_TRUE(sink.WaitForFrameFrom(3));
    player.SetSegmentOnly(true);
    ASSERT_TRUE(sink.WaitForFrameFrom(1501));
    EXPECT_TRUE(player.IsPlaying());
    player.Stop(false, true);
    const auto frames = sink.Frames();
    const auto at = std::find_if(frames.begin(), frames.end(), [](int32_t x) { return x >= 1500; });
    ASSERT_NE(at, frames.end());
    EXPECT_TRUE(std::all_of(at, frames.end(), [](int32_t x) { return x >= 1500 && x <= 1600; }));

    // Without a selection the segment is the whole movie again.
    host.last = -1;
    player.RefreshSegment();
    player.Seek(10);
    ASSERT_TRUE(sink.WaitForFrame(10));
}

} // namespace
