// The edit source, its frame map and the manager's cut-and-splice recipes, read through.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <thread>

#include "HXEditVideoSource.h"
#include "HXReverseVideoSource.h"
#include "HXThreadStacks.h"
#include "HXUserInterface.h"
#include "edit_chain_reader.h"
#include "fake_chain_test.h"

namespace {

// Both ends are included, so Range(5, 9) gives 5, 6, 7, 8, 9; a `to` below `from` gives an empty
// list.
std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int v = from; v <= to; ++v) {
        values.push_back(v);
    }
    return values;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> Reversed(std::vector<int> values) {
    std::reverse(values.begin(), values.end());
    return values;
}

class EditRecipes : public FakeChainTest {
protected:
    // Asks the manager at each call, so after an edit or an undo it describes the source that is
    // then current. A movie has to be open, since the pointer is dereferenced here.
    const MRPMOVIEINFO& Movie() const { return *manager.GetCurrentMovieInfo(); }
};

TEST(FrameMap, LaterEntriesWinAndEmptyRangesMapNothing) {
    HXFrameMap map;
    // With nothing mapped the bounds are the neutral values of a minimum and a maximum, so an
    // empty map spans no frame.
    EXPECT_EQ(map.MinFirst(), 0x7FFFFFFF);
    EXPECT_EQ(map.MaxLast(), -1);
    // The fields are first, last, offset, source and stream: a frame inside first..last is looked
    // up as frame + offset in that source's stream.
    map.Add({0, 9, 0, 1, 0});
    map.Add({5, 6, 100, 2, 1});
    // Last lies before first, so the range is empty: it must neither answer for frame 19 nor pull
    // MaxLast up from 9 to 19.
    map.Add({20, 19, 0, 3, 0});
    int32_t source = 0, stream = 0, frame = 0;
    // Frame 5 lies in both of the first two ranges and the later one wins, giving 5 + 100 = 105 in
    // source 2. Frame 7 is past that range's end and falls back to source 1.
    ASSERT_TRUE(map.Find(5, source, stream, frame));
    EXPECT_EQ(source, 2);
    EXPECT_EQ(stream, 1);
    EXPECT_EQ(frame, 105);
    ASSERT_TRUE(map.Find(7, source, stream, frame));
    EXPECT_EQ(source, 1);
    EXPECT_FALSE(map.Find(10, source, stream, frame));
    EXPECT_FALSE(map.Find(19, source, stream, frame));
    EXPECT_EQ(map.MinFirst(), 0);
    EXPECT_EQ(map.MaxLast(), 9);

    HXFrameMap overflowing;
    // Frame 1 plus this offset does not fit in an int32_t, so the lookup has to fail rather than
    // return a wrapped negative frame.
    overflowing.Add({0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0});
    EXPECT_FALSE(overflowing.Find(1, source, stream, frame));
}

TEST_F(EditRecipes, DeleteMiddleFramesOfBothStreams) {
    Open({.frames = 100, .sound = true});
    // Both ends of the range go, so ten frames are cut and 90 stay. Frames before 10 keep their
    // number and later ones are read from ten further on: 10 reads 20, and the last, 89, reads 99.
    ASSERT_TRUE(manager.Delete(10, 19, kMaskBoth, "Delete"));
    EXPECT_EQ(Movie().frames, 90);
    EXPECT_EQ(Movie().streams, 2);
    EXPECT_EQ(Movie().frameDuration, 66666u);
    EditChainReader reader(manager);
    ASSERT_TRUE(reader.AllOpen());
    EXPECT_EQ(reader.Value(0, 9), 9);
    EXPECT_EQ(reader.Value(0, 10), 20);
    EXPECT_EQ(reader.Value(1, 10), 20);
    EXPECT_EQ(reader.Value(0, 89), 99);
    EXPECT_EQ(reader.Value(0, 90), std::nullopt);
    // Entry 0 is the opened movie, so the delete is entry 1. Its range stays in the frame numbers
    // from before the cut.
    const HXVideoSourceManager::ActiveEntry* entry = manager.GetScriptEntryAt(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, 10);
    EXPECT_EQ(entry->last, 19);
    EXPECT_EQ(entry->mask, kMaskBoth);
}

// The undo and redo texts come from the entry each recipe adds, so the recipe must name it.
TEST_F(EditRecipes, EveryRecipeNamesItsEntry) {
    using Recipe = bool (HXVideoSourceManager::*)(int32_t, int32_t, uint32_t, std::string_view);
    // Pointers to member functions let one loop run recipes that share a signature. A range of 0
    // to -1 stands for the whole movie.
    const struct {
        Recipe recipe;
        int32_t first;
        int32_t last;
        std::string_view description;
    } cases[] = {
        {&HXVideoSourceManager::Delete, 2, 4, "Cut"},
        {&HXVideoSourceManager::Crop, 2, 4, "Crop"},
        {&HXVideoSourceManager::Reverse, 2, 4, "Reverse"},
        {&HXVideoSourceManager::Reverse, 0, -1, "Reverse"},
        {&HXVideoSourceManager::PingPong, 0, -1, "PingPong"},
    };
    Open({.frames = 10, .sound = true});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description));
        ASSERT_TRUE((manager.*c.recipe)(c.first, c.last, kMaskBoth, c.description));
        const auto* entry = manager.GetScriptEntryAt(manager.GetEntryCount() - 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->description, c.description);
        std::string undo;
        ASSERT_TRUE(manager.GetUndoDescription(undo));
        EXPECT_EQ(undo, c.description);
        // Puts the same ten-frame movie back for the next case and turns the entry's undo text
        // into the redo text.
        ASSERT_TRUE(manager.Undo());
        std::string redo;
        ASSERT_TRUE(manager.GetRedoDescription(redo));
        EXPECT_EQ(redo, c.description);
    }
}

TEST_F(EditRecipes, DeletingAllVideoDropsTheStreamAndKeepsSound) {
    Open({.frames = 20, .sound = true});
    // Sound is outside the mask and still runs for 20 frames, so the movie keeps its length. With
    // video gone, sound moves from stream 1 to stream 0, which is why the values are read from
    // there.
    ASSERT_TRUE(manager.Delete(0, 19, kMaskVideo, "Delete"));
    ASSERT_EQ(Movie().streams, 1);
    EXPECT_EQ(manager.GetCurrentStreamInfo(0)->kind, MRP_STREAM_SOUND);
    EXPECT_EQ(Movie().frames, 20);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Values(0, 20), Range(0, 19));
}

TEST_F(EditRecipes, DeletingEverythingIsRefused) {
    Open({.frames = 20});
    const int before = manager.GetCurrentIndex();
    EXPECT_FALSE(manager.Delete(0, 19, kMaskBoth, "Delete"));
    EXPECT_EQ(manager.GetCurrentIndex(), before);
}

TEST_F(EditRecipes, CropBothStreamsAndOnlyOne) {
    Open({.frames = 100, .sound = true});
    ASSERT_TRUE(manager.Crop(10, 19, kMaskBoth, "Crop"));
    EXPECT_EQ(Movie().frames, 10);
    {
        EditChainReader reader(manager);
        EXPECT_EQ(reader.Values(0, 10), Range(10, 19));
        EXPECT_EQ(reader.Values(1, 10), Range(10, 19));
    }
    ASSERT_TRUE(manager.Undo());
    // Only video selected: sound keeps its whole length, video only the selection in place.
    ASSERT_TRUE(manager.Crop(10, 19, kMaskVideo, "Crop"));
    EXPECT_EQ(Movie().frames, 100);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 9), std::nullopt);
    EXPECT_EQ(reader.Value(0, 10), 10);
    EXPECT_EQ(reader.Value(0, 20), std::nullopt);
    EXPECT_EQ(reader.Values(1, 100), Range(0, 99));
}

TEST_F(EditRecipes, ReverseSegmentAndWholeMovie) {
    Open({.frames = 20, .sound = true});
    ASSERT_TRUE(manager.Reverse(0, 9, kMaskBoth, "Reverse"));
    EXPECT_EQ(Movie().frames, 20);
    {
        EditChainReader reader(manager);
        const auto expected = Join(Reversed(Range(0, 9)), Range(10, 19));
        EXPECT_EQ(reader.Values(0, 20), expected);
        EXPECT_EQ(reader.Values(1, 20), expected);
    }
    // Own frame 0 comes from reverse-source frame 0.
    auto* edit = dynamic_cast<HXEditVideoSource*>(manager.GetCurrentSource());
    ASSERT_NE(edit, nullptr);
    // Starting at -1 shows that Find really wrote the 0. The edit source maps its frames straight
    // across; the mirroring happens in the reverse source, whose frame 0 is input frame 9.
    int32_t source = 0, stream = 0, frame = -1;
    ASSERT_TRUE(edit->Find(0, 0, source, stream, frame));
    EXPECT_EQ(frame, 0);
    EXPECT_NE(dynamic_cast<HXReverseVideoSource*>(manager.GetSource(source)), nullptr);

    ASSERT_TRUE(manager.Undo());
    // A whole-movie reverse needs no splicing, so the reverse source itself becomes the current
    // one, with no edit source above it.
    ASSERT_TRUE(manager.Reverse(0, -1, kMaskVideo, "Reverse"));
    EXPECT_NE(dynamic_cast<HXReverseVideoSource*>(manager.GetCurrentSource()), nullptr);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Values(0, 20), Reversed(Range(0, 19)));
    // The sound was not in the mask and keeps its order.
    EXPECT_EQ(reader.Values(1, 20), Range(0, 19));
}

TEST_F(EditRecipes, ReverseSourcePlaysRangeBackwardsWithReversedSound) {
    Open({.frames = 20, .sound = true, .samplesPerFrame = 4});
    // Reverses five input frames starting at 5, so own frame f reads input frame 9 - f: 0 gives 9
    // and 4 gives 5.
    HXReverseVideoSource reverse(&manager, 99, manager.GetCurrentIndex(), kMaskBoth, 5, 5);
    ASSERT_TRUE(reverse.IsValid());
    EXPECT_EQ(reverse.GetMovieInfo()->frames, 5);
    std::vector<int> frames;
    for (int f = 0; f < 5; ++f) {
        frames.push_back(reverse.InputFrame(0, f));
    }
    EXPECT_EQ(frames, (std::vector<int>{9, 8, 7, 6, 5}));
    ASSERT_TRUE(reverse.OpenStream(1, reverse.GetStreamInfo(1)));
    // Slot 0 is null, so video is not asked for and opening stream 1 was enough.
    HXWantedStreams wanted{nullptr, reverse.GetStreamInfo(1)};
    HXStreamBuffers out{};
    ASSERT_TRUE(reverse.ReadFrame(wanted, out, 0, -1, false));
    auto* sound = static_cast<HXSoundBuffer*>(out[1]);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetData()[0], 9);
    EXPECT_FALSE(reverse.ReadFrame(wanted, out, 5, -1, false));
    EXPECT_TRUE(reverse.CloseStream(1, nullptr));
    EXPECT_FALSE(reverse.CloseStream(1, nullptr));
}

TEST_F(EditRecipes, PingPongMirrorsTheSelection) {
    Open({.frames = 20, .sound = true});
    // The mirrored copy goes in right after the selection: 0..9, then 9..5, then 10..19, which
    // makes 20 + 5 = 25 frames. The turning frame 9 is shown twice.
    ASSERT_TRUE(manager.PingPong(5, 9, kMaskBoth, "PingPong"));
    EXPECT_EQ(Movie().frames, 25);
    EditChainReader reader(manager);
    const auto expected = Join(Join(Range(0, 9), Reversed(Range(5, 9))), Range(10, 19));
    EXPECT_EQ(reader.Values(0, 25), expected);
    EXPECT_EQ(reader.Values(1, 25), expected);
}

TEST_F(EditRecipes, PingPongWithoutSelectionDoublesTheMovie) {
    Open({.frames = 6});
    ASSERT_TRUE(manager.PingPong(0, -1, kMaskBoth, "PingPong"));
    EXPECT_EQ(Movie().frames, 12);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Values(0, 12), Join(Range(0, 5), Reversed(Range(0, 5))));
}

TEST_F(EditRecipes, UndoAndRedoOfAnEdit) {
    const int opened = Open({.frames = 20});
    // There is no sound to hold the length, so cutting video alone shortens the movie from 20 to
    // 15.
    ASSERT_TRUE(manager.Delete(0, 4, kMaskVideo, "Delete"));
    EXPECT_EQ(Movie().frames, 15);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), opened);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(Movie().frames, 15);
}

TEST_F(EditRecipes, SegmentsOfDifferentDepthsDoNotRebuild) {
    Open({.frames = 5, .bitCount = 8});
    const int eight = manager.GetCurrentIndex();
    const int twentyFour = manager.AddSource(
        std::make_unique<FakeVideoSource>(&manager, manager.NextId(), FakeMovie{.bitCount = 24}));
    HXEditVideoSource edit(&manager, 50);
    ASSERT_TRUE(edit.AddSegment(0, 0, 0, 4, 0, eight));
    // The offset of -5 would put own frames 5..9 on input frames 0..4. What is refused is the
    // 24-bit format, since the first segment made this stream 8-bit.
    EXPECT_FALSE(edit.AddSegment(0, 0, 5, 9, -5, twentyFour));
    // Stream slots fill in order.
    HXEditVideoSource gap(&manager, 51);
    EXPECT_FALSE(gap.AddSegment(1, 0, 0, 4, 0, eight));
}

TEST_F(EditRecipes, EditSourceDescribesInDecodedForm) {
    Open({.frames = 5, .independentFrames = 0});
    auto* header = StreamInfoImageHeader(const_cast<MRPSTREAMINFO*>(fake->GetStreamInfo(0)));
    // Set before the segment is added, so that the edit source has a compressed input with
    // dependent frames to describe. Its own description has to be of decoded, independent frames.
    header->biCompression = MRP_BI_RLE8;
    HXEditVideoSource edit(&manager, 50, 40000);
    ASSERT_TRUE(edit.AddSegment(0, 0, 0, 4, 0, manager.GetCurrentIndex()));
    const MRPSTREAMINFO* info = edit.GetStreamInfo(0);
    EXPECT_EQ(info->independentFrames, 1u);
    EXPECT_EQ(StreamInfoImageHeader(info)->biCompression, MRP_BI_RGB);
    EXPECT_EQ(StreamInfoImageHeader(info)->biSizeImage, 0u);
    EXPECT_EQ(edit.GetMovieInfo()->frameDuration, 40000u);
    int32_t key = -1;
    EXPECT_TRUE(edit.GetKeyFrame(3, key));
    EXPECT_EQ(key, 3);
}

TEST_F(EditRecipes, DescribeAndOptionsGoToTheCoveringSource) {
    Open({.frames = 20, .sound = true});
    fake->description = "Inner";
    fake->hasOptions = true;
    ASSERT_TRUE(manager.Delete(0, 4, kMaskBoth, "Delete"));
    std::string text;
    // Own frames 2..3 are input frames 7..8 after the cut, yet the covering source is asked with
    // the caller's own range, as the expected text shows. Frames 500..600 lie past the 15 that are
    // left, so no source covers them.
    manager.Describe(manager.GetCurrentIndex(), 2, 3, kMaskVideo, text);
    EXPECT_EQ(text, "Inner 2..3 mask 1");
    EXPECT_TRUE(manager.HasOptions(manager.GetCurrentIndex(), 2, 3, kMaskVideo));
    EXPECT_FALSE(manager.HasOptions(manager.GetCurrentIndex(), 500, 600, kMaskVideo));
}

// Every delete splices its input in twice, so a chain of deletes has twice as many paths to its
// bottom as the one before it: the decision must ask each source once, not once per path.
TEST_F(EditRecipes, AChainOfDeletesIsDecidedOnceForEachSource) {
    auto bottom = std::make_unique<FakeBottomSource>(&manager, manager.NextId(),
                                                     FakeMovie{.frames = 100, .bitCount = 24});
    // Open takes the source over and leaves `bottom` empty, so its counter is reached through this
    // pointer.
    FakeBottomSource* counted = bottom.get();
    Open(std::move(bottom));
    constexpr int kDeletes = 20;
    for (int i = 0; i < kDeletes; ++i) {
        // Frame 50 is cut from the already shortened movie each time, so the twenty cuts take
        // original frames 50..69 and own frame 50 ends up reading 70.
        ASSERT_TRUE(manager.Delete(50, 50, kMaskBoth, "Delete"));
    }
    EXPECT_EQ(Movie().frames, 100 - kDeletes);
    EditChainReader reader(manager);
    ASSERT_TRUE(reader.AllOpen());
    EXPECT_TRUE(manager.CanReadConcurrently(manager.GetCurrentIndex()));
    // Twenty deletes that use their input twice give up to 2^20 paths, about a million, yet the
    // bottom is asked once.
    EXPECT_EQ(counted->bottomAsks, 1);
    EXPECT_EQ(reader.Value(0, 50), 50 + kDeletes);

    // Asked to stop, the decision ends at once without reaching the chain's sources.
    counted->bottomAsks = 0;
    EXPECT_FALSE(manager.CanReadConcurrently(manager.GetCurrentIndex(), [] { return true; }));
    EXPECT_EQ(counted->bottomAsks, 0);
}

// A frame is read down the chain recursively: a chain as deep as the manager allows is read,
// on this thread and on another started as the programs start theirs, and an entry past it
// is refused with a message, never by running out of stack. A new base is still taken.
TEST_F(EditRecipes, AChainAsDeepAsAllowedIsReadAndAnEntryPastItIsRefused) {
    // A thread's stack size is fixed when it starts, so this comes before the std::thread below.
    ASSERT_TRUE(HXEnsureThreadStacks(HXVideoSourceManager::kChainStackBytes));
    constexpr int kDepth = HXVideoSourceManager::kMaxChainDepth;
    // The loop below cuts kDepth - 1 frames, the opened movie being the first link itself. That
    // leaves 11 frames, enough to read frames 3 and 4.
    Open({.frames = kDepth + 10, .bitCount = 24});
    for (int depth = 1; depth < kDepth; ++depth) {
        ASSERT_TRUE(manager.Delete(0, 0, kMaskBoth, "Delete")) << depth;
    }
    EXPECT_EQ(manager.GetChainDepth(manager.GetCurrentIndex()), kDepth);
    EXPECT_TRUE(ui.messages.empty());
    const int entries = manager.GetEntryCount();
    EXPECT_FALSE(manager.Delete(0, 0, kMaskBoth, "Delete"));
    EXPECT_FALSE(manager.Reverse(0, -1, kMaskBoth, "Reverse"));
    EXPECT_EQ(manager.GetEntryCount(), entries);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, HXVideoSourceManager::kHistoryTooDeep);

    {
        EditChainReader reader(manager);
        ASSERT_TRUE(reader.AllOpen());
        // The cuts each took frame 0, so own frame n reads original frame n + kDepth - 1.
        EXPECT_EQ(reader.Value(0, 3), (kDepth - 1 + 3) & 0xFF); // fake frames carry n mod 256
    }
    std::optional<int> read;
    // The lambda just records its value, and join() comes before the check, so two threads do not
    // touch `read` at once. A failed read leaves it empty and the comparison fails.
    std::thread([&] {
        EditChainReader reader(manager);
        read = reader.Value(0, 4);
    }).join();
    EXPECT_EQ(read, (kDepth - 1 + 4) & 0xFF);

    // A new base starts a chain of its own instead of lengthening this one, so it is allowed at
    // full depth; once it is open, deletes work again.
    EXPECT_TRUE(manager.PrepareForChange(HXVideoSourceManager::ChainGrowth::NewBase));
    Open({.frames = 10});
    EXPECT_EQ(manager.GetChainDepth(manager.GetCurrentIndex()), 1);
    EXPECT_TRUE(manager.Delete(0, 0, kMaskBoth, "Delete"));
}

TEST_F(EditRecipes, OpeningOpensEverySegmentSourceAndClosingClosesThem) {
    Open({.frames = 10});
    const int first = manager.GetCurrentIndex();
    HXEditVideoSource edit(&manager, 60);
    ASSERT_TRUE(edit.AddSegment(0, 0, 0, 4, 0, first));
    ASSERT_TRUE(edit.AddSegment(0, 0, 5, 9, 0, first));
    ASSERT_TRUE(edit.OpenStream(0, edit.GetStreamInfo(0)));
    // Both segments use the same input stream and each opens it once, so the count is 2 and
    // closing has to undo both.
    EXPECT_EQ(fake->GetOpenCount(0), 2);
    EXPECT_TRUE(edit.CloseStream(0, nullptr));
    EXPECT_EQ(fake->GetOpenCount(0), 0);
    EXPECT_FALSE(edit.CloseStream(0, nullptr));
    EXPECT_FALSE(edit.OpenStream(1, nullptr));
}

} // namespace
