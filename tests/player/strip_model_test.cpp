// The strip's model reading a movie through its player on a thread of its own: what it makes,
// how it stays within its memory, and that it lets go of the movie when told, while the
// player plays and seeks beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "HXPlayer.h"
#include "HXPlayerStripReader.h"
#include "HXStripModel.h"
#include "player_test_movie.h"

namespace {

std::vector<HXStripModel::Slot> EvenSlots(int32_t frames, int32_t count) {
    std::vector<HXStripModel::Slot> slots;
    for (int32_t i = 0; i < count; ++i) {
        slots.push_back({frames * i / count, frames * (i + 1) / count - 1});
    }
    return slots;
}

struct StripFixture {
    explicit StripFixture(int32_t frames,
                          std::size_t pictureBytes = HXStripModel::kDefaultPictureBytes)
        : movie(Shape(frames)), model(
                                    reader, [this] { ++notes; }, pictureBytes) {
        player.Open(&movie.manager);
    }
    ~StripFixture() {
        model.Suspend();
        player.Close();
    }
    static PlayerTestShape Shape(int32_t frames) {
        PlayerTestShape shape;
        shape.frames = frames;
        return shape;
    }
    PlayerTestMovie movie;
    RecordingSink sink;
    HXPlayer player{&sink, nullptr};
    HXPlayerStripReader reader{player};
    std::atomic<int> notes{0};
    HXStripModel model;
};

TEST(StripModel, MakesAPictureForEverySlotAndTheSoundOfEveryFrame) {
    StripFixture f(120);
    f.model.Reset(120, true);
    f.model.SetSlots(EvenSlots(120, 10), 8, 4);
    ASSERT_TRUE(Eventually([&] { return f.model.IsIdle(); }));
    EXPECT_GT(f.notes.load(), 0);
    for (const HXStripModel::Slot& slot : EvenSlots(120, 10)) {
        HXStripPicture picture;
        ASSERT_TRUE(f.model.GetPicture(slot, picture)) << slot.first;
        EXPECT_EQ(picture.width, 8);
        EXPECT_EQ(picture.height, 4);
        EXPECT_GE(picture.frame, slot.first);
        EXPECT_LE(picture.frame, slot.last);
    }
    // The test movie's sound at frame f is the 8-bit sample f: (f - 128) / 128.
    for (int32_t frame : {0, 64, 119}) {
        HXSoundLevel level;
        ASSERT_TRUE(f.model.GetLevel(int64_t{frame} * HXStripModel::kBinsPerFrame,
                                     int64_t{frame + 1} * HXStripModel::kBinsPerFrame, level));
        EXPECT_FLOAT_EQ(level.Peak(), static_cast<float>(128 - frame) / 128.0F) << frame;
    }
    // Suspended, it has closed the movie's streams.
    f.model.Suspend();
    f.player.Stop(true, true);
    EXPECT_FALSE(f.movie.source->HasOpenStreams());
}

TEST(StripModel, KeepsItsPicturesWithinTheBoundDroppingTheFarthestFirst) {
    const std::size_t bound = 6 * (sizeof(HXStripPicture) + 8 * 4 * 3);
    StripFixture f(400, bound);
    f.model.Reset(400, false);
    for (int32_t from : {0, 100, 200, 300}) {
        std::vector<HXStripModel::Slot> slots;
        for (int32_t frame = from; frame < from + 4; ++frame) {
            slots.push_back({frame, frame});
        }
        f.model.SetSlots(slots, 8, 4);
        ASSERT_TRUE(Eventually([&] { return f.model.IsIdle(); }));
        EXPECT_LE(f.model.PictureBytes(), bound);
        HXStripPicture picture;
        EXPECT_TRUE(f.model.GetPicture(slots.back(), picture));
    }
    HXStripPicture first;
    EXPECT_FALSE(f.model.GetPicture({0, 0}, first));
}

TEST(StripModel, ReadsBesideAPlayerThatPlaysAndSeeksAndStopsWhenTold) {
    StripFixture f(300);
    f.model.Reset(300, true);
    f.model.SetSlots(EvenSlots(300, 30), 8, 4);
    for (int round = 0; round < 5; ++round) {
        f.player.Seek(round * 50);
        f.player.Play(1, 2);
        f.model.SetSlots(EvenSlots(300, 30 + round), 8, 4);
        f.player.Stop(true, false);
        f.player.Seek(round * 50 + 7);
    }
    f.player.Stop(true, true);
    ASSERT_TRUE(Eventually([&] { return f.model.IsIdle(); }));
    // A new movie in the model (as after an edit) forgets everything made before.
    f.model.Suspend();
    f.model.Reset(300, true);
    HXStripPicture picture;
    ASSERT_TRUE(Eventually([&] { return f.model.IsIdle(); }));
    EXPECT_TRUE(f.model.GetPicture({0, 299}, picture));
}

} // namespace
