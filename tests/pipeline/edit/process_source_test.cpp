// The process source and its filter process, and applying filters through the manager with
// the colour-depth questions.
#include <gtest/gtest.h>

#include "HXApplyFilter.h"
#include "HXFilterRegistry.h"
#include "HXMemorySettings.h"
#include "HXProcessVideoSource.h"
#include "HXServices.h"
#include "HXUserInterface.h"
#include "edit_chain_reader.h"
#include "fake_chain_test.h"
#include "test_edit_filters.h"

namespace {

// A fake whose key frames come every five frames.
class SparseKeySource : public FakeVideoSource {
public:
    using FakeVideoSource::FakeVideoSource;
    // Rounds down to a multiple of five: 7 gives 5, 5 gives 5 and 4 gives 0. A read out of
    // sequence therefore has earlier frames to catch up on.
    bool GetKeyFrame(int32_t frame, int32_t& key) override {
        key = frame - frame % 5;
        return true;
    }
};

class ApplyFilterTest : public FakeChainTest {
protected:
    // Records the opened index, which tests compare with after a refusal or an undo. It also hides
    // the base class's Open overloads, so a test that opens another kind of source has to name
    // FakeChainTest::Open.
    void Open(const FakeMovie& movie, bool sparseKeys = false) {
        opened = sparseKeys ? FakeChainTest::Open(std::make_unique<SparseKeySource>(
                                  &manager, manager.NextId(), movie))
                            : FakeChainTest::Open(movie);
    }
    // The filter reports into the fixture's `counters`, so its calls can still be counted after
    // ApplyFilter has taken it over. A preferredBits of 8 or 24 that differs from the movie's
    // depth leads to a conversion question.
    std::unique_ptr<HXEditFilter> Adder(uint32_t kind = MRP_FILTER_VIDEO, int add = 1,
                                        uint16_t preferredBits = 0, bool everyFrame = false) {
        return std::make_unique<AddConstantFilter>(counters, kind, add, preferredBits, everyFrame);
    }
    // Depth conversions come from `registry`, questions go to `asking`.
    bool ApplyWith(HXFilterRegistry& registry, HXUserInterface& asking,
                   std::unique_ptr<HXEditFilter> filter, int32_t first = 0, int32_t last = -1) {
        const HXServices services{asking, filterDialogs, clipboard, settings, registry};
        const HXOutcome outcome = ApplyFilter(manager, services, std::move(filter), first, last);
        // A false return covers both a failure and the user backing out; this is set on every call
        // to tell the two apart.
        cancelled = outcome == HXOutcome::Cancelled;
        return outcome == HXOutcome::Done;
    }
    bool ApplyWith(HXFilterRegistry& registry, std::unique_ptr<HXEditFilter> filter,
                   int32_t first = 0, int32_t last = -1) {
        return ApplyWith(registry, ui, std::move(filter), first, last);
    }
    bool Apply(std::unique_ptr<HXEditFilter> filter, int32_t first = 0, int32_t last = -1) {
        return ApplyWith(noFilters, std::move(filter), first, last);
    }

    HXFilterDialogs filterDialogs;
    HXMemoryClipboard clipboard;
    HXMemorySettings settings;
    // Left empty, so a depth conversion needed by Apply finds no filter to do it.
    HXFilterRegistry noFilters;
    int opened = -1;
    AddFilterCounters counters;
    bool cancelled = false;
};

TEST_F(ApplyFilterTest, SegmentFilterLeavesTheRestReadFromThePreviousSource) {
    Open({.frames = 30, .bitCount = 24});
    ASSERT_TRUE(Apply(Adder(), 10, 19));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frames, 30);
    EditChainReader reader(manager);
    ASSERT_TRUE(reader.AllOpen());
    EXPECT_EQ(reader.Values(0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Neither applying the filter nor reading frames 0..9 ran it, since those come straight from
    // the previous source. Frames 10 and 19 then go through it and read 11 and 20, while frame 20
    // is past the segment and stays 20, so the count ends at 2.
    EXPECT_EQ(counters.filterCalls, 0);
    EXPECT_EQ(reader.Value(0, 10), 11);
    EXPECT_EQ(reader.Value(0, 19), 20);
    EXPECT_EQ(reader.Value(0, 20), 20);
    EXPECT_EQ(counters.filterCalls, 2);
    const auto* entry = manager.GetScriptEntryAt(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->first, 10);
    EXPECT_EQ(entry->last, 19);
    EXPECT_EQ(entry->mask, kMaskVideo);
    std::string text;
    ASSERT_TRUE(manager.GetUndoDescription(text));
    EXPECT_EQ(text, "Add One");
}

TEST_F(ApplyFilterTest, WholeMovieFilterOnSoundOnly) {
    Open({.frames = 5, .bitCount = 24, .sound = true});
    // Adds 3 to sound alone: sound frame 2 reads 5 while video frame 2 still reads 2. The entry's
    // mask follows from the filter's kind.
    ASSERT_TRUE(Apply(Adder(MRP_FILTER_SOUND, 3)));
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 2), 2);
    EXPECT_EQ(reader.Value(1, 2), 5);
    EXPECT_EQ(manager.GetScriptEntryAt(1)->mask, kMaskSound);
}

TEST_F(ApplyFilterTest, FilterOfAKindTheMovieLacksIsRefused) {
    Open({.frames = 5, .bitCount = 24});
    EXPECT_FALSE(Apply(Adder(MRP_FILTER_SOUND)));
    EXPECT_EQ(manager.GetCurrentIndex(), opened);
}

TEST_F(ApplyFilterTest, SkippedFramesAreNotFilteredUnlessTheFilterNeedsEveryFrame) {
    Open({.frames = 20, .bitCount = 24}, true);
    ASSERT_TRUE(Apply(Adder()));
    {
        EditChainReader reader(manager);
        // A skipped read delivers no buffer, and a filter that does not need every frame is not
        // run for it.
        EXPECT_EQ(reader.Read(0, 7, true), nullptr);
        EXPECT_EQ(counters.filterCalls, 0);
        // Out of sequence: read from the key frame, but only the wanted frame is filtered.
        EXPECT_EQ(reader.Value(0, 7), 8);
        EXPECT_EQ(counters.filterCalls, 1);
        // In sequence: only the next frame is read.
        const int reads = fake->reads;
        EXPECT_EQ(reader.Value(0, 8), 9);
        EXPECT_EQ(fake->reads, reads + 1);
    }
    ASSERT_TRUE(manager.Undo());
    // Starts the counts below from zero. It is assigned in place because the filters are handed
    // this very object.
    counters = {};
    ASSERT_TRUE(Apply(Adder(MRP_FILTER_VIDEO, 1, 0, true)));
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 7), 8);
    EXPECT_EQ(counters.filterCalls, 3); // frames 5, 6 and 7
    // Skipping does not spare a filter that needs every frame: frame 8 is still read and filtered,
    // which makes the fourth call, and its buffer is handed out.
    EXPECT_NE(reader.Read(0, 8, true), nullptr);
    EXPECT_EQ(counters.filterCalls, 4);
}

TEST_F(ApplyFilterTest, FiltersOpenAndCloseWithTheStream) {
    Open({.frames = 5, .bitCount = 24});
    ASSERT_TRUE(Apply(Adder()));
    {
        EditChainReader reader(manager);
        EXPECT_EQ(counters.opens, 1);
        EXPECT_TRUE(manager.GetCurrentSource()->HasOpenStreams());
        // The idle event is unset while a stream is open and set again once the reader has closed
        // it. Closing also reaches down to the fake, whose open count returns to 0.
        EXPECT_FALSE(manager.GetCurrentSource()->GetIdleEvent().IsSet());
    }
    EXPECT_EQ(counters.closes, 1);
    EXPECT_TRUE(manager.GetCurrentSource()->GetIdleEvent().IsSet());
    EXPECT_EQ(fake->GetOpenCount(0), 0);
}

TEST_F(ApplyFilterTest, DeletingAMiddleEntryRepointsTheNextProcessSource) {
    Open({.frames = 5, .bitCount = 24});
    ASSERT_TRUE(Apply(Adder(MRP_FILTER_VIDEO, 1)));
    // The two adders use different amounts so that the sum tells which ran: 2 + 1 + 10 = 13 with
    // both, and 2 + 10 = 12 once entry 1 is gone and this source reads from the opened movie.
    ASSERT_TRUE(Apply(Adder(MRP_FILTER_VIDEO, 10)));
    {
        EditChainReader reader(manager);
        EXPECT_EQ(reader.Value(0, 2), 13);
    }
    ASSERT_TRUE(manager.CanDeleteScriptEntry(1));
    ASSERT_TRUE(manager.DeleteScriptEntry(1));
    auto* second = dynamic_cast<HXProcessVideoSource*>(manager.GetCurrentSource());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetInput(), opened);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 2), 12);
}

TEST_F(ApplyFilterTest, EightBitMovieAndTrueColourFilterAsksAndNoLeavesItUnchanged) {
    Open({.frames = 5, .bitCount = 8});
    // Queued first, because the scripted interface needs the answer when the question comes up
    // inside Apply.
    ui.answers.push_back(HXAnswer::No);
    EXPECT_FALSE(Apply(Adder(MRP_FILTER_VIDEO, 1, 24)));
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Add One can only be applied to 16.8M colour movies.\n\nDo you wish to convert the "
              "whole movie to 16.8M colour?");
    EXPECT_EQ(ui.messages[0].buttons, HXButtons::YesNo);
    EXPECT_EQ(manager.GetCurrentIndex(), opened);
    EXPECT_EQ(manager.GetEntryCount(), 1);
}

TEST_F(ApplyFilterTest, ConversionsFailCleanlyWithoutFiltersToMakeThem) {
    Open({.frames = 5, .bitCount = 8});
    ui.answers.push_back(HXAnswer::Yes);
    EXPECT_FALSE(Apply(Adder(MRP_FILTER_VIDEO, 1, 24)));
    // The user agreed and it was the conversion that could not be made, so this is a failure and
    // not a cancellation.
    EXPECT_FALSE(cancelled);

    // A registry without a colour reducer: the 8-bit conversion is offered but fails.
    HXFilterRegistry registry;
    ui.answers.push_back(HXAnswer::Yes);
    EXPECT_FALSE(ApplyWith(registry, Adder(MRP_FILTER_VIDEO, 1, 24)));
    ui.answers.push_back(HXAnswer::Yes);
    Open({.frames = 5, .bitCount = 24});
    const int current = manager.GetCurrentIndex();
    // The depths are now the other way round, a 24-bit movie and an 8-bit filter, so the question
    // is about 256 colours.
    EXPECT_FALSE(ApplyWith(registry, Adder(MRP_FILTER_VIDEO, 1, 8)));
    EXPECT_FALSE(cancelled);
    EXPECT_NE(ui.messages.back().text.find("256 colour movies"), std::string::npos);
    EXPECT_EQ(manager.GetCurrentIndex(), current);
}

TEST_F(ApplyFilterTest, YesConvertsTheWholeMovieToTrueColourFirst) {
    Open({.frames = 5, .bitCount = 8});
    HXFilterRegistry registry;
    // Adds 0, so the values show the second filter alone: frame 3 reads 3 + 0 + 1 = 4.
    auto converter = std::make_unique<AddConstantFilter>(counters, MRP_FILTER_VIDEO, 0, 8);
    converter->MakeTrueColourConverter();
    ASSERT_TRUE(registry.AddEditFilter(std::move(converter)));
    ui.answers.push_back(HXAnswer::Yes);
    ASSERT_TRUE(ApplyWith(registry, Adder(MRP_FILTER_VIDEO, 1, 24)));
    const MRPSTREAMINFO* info = manager.GetCurrentStreamInfo(0);
    EXPECT_EQ(StreamInfoImageHeader(info)->biBitCount, 24);
    {
        EditChainReader reader(manager);
        EXPECT_EQ(reader.Value(0, 3), 4);
    }
    // One undo takes back the conversion together with the filter.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), opened);
}

// A colour reducer that, like the plug-ins, shows no options dialog without a parent window.
class ParentCheckingReducer : public AddConstantFilter {
public:
    // Keeps references to the test's counters and window variable, and Clone passes the same ones
    // on. The test gives the filter away to the registry, so it learns of the window through that
    // variable, whichever copy was asked.
    ParentCheckingReducer(AddFilterCounters& counters, HXWindow& parent)
        : AddConstantFilter(counters, MRP_FILTER_VIDEO, 0, 24), m_counters(counters),
          m_parent(parent) {}
    bool GetCaps(int32_t code, bool& value) override {
        // Writes `value` for whatever code is asked about, false for codes other than these two,
        // so the caller's variable is not left as it was.
        value = code == MRP_CAP_TO_8_BIT || code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
        return true;
    }
    bool ModifyOptions(HXWindow parent) override {
        m_parent = parent;
        // Refuses without a parent, which the test below would see as a cancelled outcome.
        return parent != nullptr;
    }
    std::unique_ptr<HXEditFilter> Clone() override {
        return std::make_unique<ParentCheckingReducer>(m_counters, m_parent);
    }

private:
    AddFilterCounters& m_counters;
    HXWindow& m_parent;
};

class WindowedUserInterface : public HXScriptedUserInterface {
public:
    void* GetDialogParent() override { return window; }
    void* window = nullptr;
};

TEST_F(ApplyFilterTest, ReductionTo256ColoursShowsItsOptionsOverTheDialogParent) {
    WindowedUserInterface windowed;
    // Serves just as an address to compare with.
    int mainWindow = 0;
    windowed.window = &mainWindow;
    Open({.frames = 5, .bitCount = 24});
    HXWindow shownOver = nullptr;
    HXFilterRegistry registry;
    ASSERT_TRUE(
        registry.AddEditFilter(std::make_unique<ParentCheckingReducer>(counters, shownOver)));
    windowed.answers.push_back(HXAnswer::Yes);
    // The stand-in reduces nothing, so whether the filter then applies is not asked here.
    ApplyWith(registry, windowed, Adder(MRP_FILTER_VIDEO, 1, 8));
    EXPECT_EQ(shownOver, &mainWindow);
    EXPECT_FALSE(cancelled) << "the reducer's options were refused";
}

TEST_F(ApplyFilterTest, PartOfAnEightBitMovieAsksWhatToDo) {
    Open({.frames = 20, .bitCount = 8});
    ui.answers.push_back(HXAnswer::Cancel);
    // The filter's depth matches the movie's, so the question is about the range 5..9 alone.
    EXPECT_FALSE(Apply(Adder(MRP_FILTER_VIDEO, 1, 8), 5, 9));
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "This filter cannot be applied to part of a 256 colour movie.");
    EXPECT_EQ(ui.messages[0].buttons, HXButtons::YesNoCancel);

    ui.answers.push_back(HXAnswer::Yes);
    ASSERT_TRUE(Apply(Adder(MRP_FILTER_VIDEO, 1, 8), 5, 9));
    // Yes widens the range to the whole movie, stored as 0 to -1, so frame 0, outside the 5..9
    // asked for, is filtered too and reads 1.
    EXPECT_EQ(manager.GetScriptEntryAt(1)->first, 0);
    EXPECT_EQ(manager.GetScriptEntryAt(1)->last, -1);
    EditChainReader reader(manager);
    EXPECT_EQ(reader.Value(0, 0), 1);
}

TEST_F(ApplyFilterTest, SilentCheck) {
    Open({.frames = 20, .bitCount = 8});
    AddConstantFilter eight(counters, MRP_FILTER_VIDEO, 1, 8);
    AddConstantFilter trueColour(counters, MRP_FILTER_VIDEO, 1, 24);
    AddConstantFilter sound(counters, MRP_FILTER_SOUND);
    // The last argument says that just a part of the movie is meant. On this 8-bit movie an 8-bit
    // filter raises no question for the whole but does for a part, and a 24-bit filter would need
    // a conversion. Sound has no colour depth, so a part is fine.
    EXPECT_TRUE(CanApplyFilterSilently(manager, eight, false));
    EXPECT_FALSE(CanApplyFilterSilently(manager, eight, true));
    EXPECT_FALSE(CanApplyFilterSilently(manager, trueColour, false));
    EXPECT_TRUE(CanApplyFilterSilently(manager, sound, true));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ApplyFilterTest, FiltersAreAcquiredAndReleasedWithTheirSource) {
    Open({.frames = 5, .bitCount = 24});
    {
        // Built directly and not added to the manager, so the end of the block destroys it, and
        // that is what releases the filter.
        HXProcessVideoSource process(&manager, 70, opened);
        ASSERT_TRUE(process.SetFilter(Adder()));
        EXPECT_EQ(counters.acquires, 1);
        EXPECT_EQ(counters.releases, 0);
    }
    EXPECT_EQ(counters.releases, 1);
    // A filter whose library does not load is left out: frames pass through unchanged.
    counters.acquireWorks = false;
    HXProcessVideoSource process(&manager, 71, opened);
    ASSERT_TRUE(process.SetFilter(Adder()));
    EXPECT_EQ(process.GetFilterProcess().FilterCount(MRP_FILTER_VIDEO), 0);
    // Still 1 from the first source: a filter that could not be acquired must not be released
    // either. SetFilter succeeds all the same.
    EXPECT_EQ(counters.releases, 1);
    ASSERT_TRUE(process.OpenStream(0, process.GetStreamInfo(0)));
    HXWantedStreams wanted{process.GetStreamInfo(0), nullptr};
    HXStreamBuffers out{};
    ASSERT_TRUE(process.ReadFrame(wanted, out, 3, -1, false));
    EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->GetBits()[0], 3);
    EXPECT_TRUE(process.CloseStream(0, nullptr));
}

TEST_F(ApplyFilterTest, ProcessSourceOptionsAndRemoval) {
    Open({.frames = 5, .bitCount = 24});
    ASSERT_TRUE(Apply(Adder()));
    HXVideoSource* source = manager.GetCurrentSource();
    EXPECT_TRUE(source->HasOptions(0, -1, kMaskVideo));
    EXPECT_TRUE(source->CanBeRemoved(0, -1));
    EXPECT_TRUE(source->CanChangeInput(0, -1, kMaskVideo));
    // An internal source hides its options but still describes itself by its filter.
    static_cast<HXProcessVideoSource*>(source)->SetInternal(true);
    EXPECT_FALSE(source->HasOptions(0, -1, kMaskVideo));
    std::string text;
    source->Describe(0, -1, kMaskVideo, text);
    EXPECT_EQ(text, "Add One");
}

// An adder that may run for several frames at once.
class ConcurrentAdder : public AddConstantFilter {
public:
    using AddConstantFilter::AddConstantFilter;
    bool CanFilterConcurrently() const override { return true; }
    // Has to build a ConcurrentAdder, because a plain AddConstantFilter copy would lose the
    // override above. The amount and depth are not passed on, so a copy has the defaults, the ones
    // the test below uses.
    std::unique_ptr<HXEditFilter> Clone() override {
        return std::make_unique<ConcurrentAdder>(Counters(), MRP_FILTER_VIDEO);
    }
};

// A frame read in steps through a long chain of filters goes through a few buffers that the
// filters take in turn, not a buffer for each filter.
TEST_F(ApplyFilterTest, AFrameReadInStepsThroughManyFiltersHoldsAFewBuffers) {
    FakeChainTest::Open(std::make_unique<FakeBottomSource>(
        &manager, manager.NextId(), FakeMovie{.frames = 10, .bitCount = 24}));
    constexpr int kFilters = 40;
    for (int i = 0; i < kFilters; ++i) {
        ASSERT_TRUE(Apply(std::make_unique<ConcurrentAdder>(counters, MRP_FILTER_VIDEO)));
    }
    const int current = manager.GetCurrentIndex();
    ASSERT_TRUE(manager.OpenStream(current, 0, manager.GetStreamInfo(current, 0)));
    ASSERT_TRUE(manager.CanReadConcurrently(current));
    HXFrameScratch scratch;
    for (const int32_t frame : {3, 7}) { // the second frame reuses the first one's buffers
        SCOPED_TRACE(frame);
        HXWantedStreams wanted{manager.GetStreamInfo(current, 0), nullptr};
        HXStreamBuffers out{};
        // The same read runs twice: the first pass keeps what the bottom delivers in the scratch,
        // the second runs the filters on it. Both must name the same frame, with BeginProcess
        // between them.
        scratch.BeginFetch();
        ASSERT_TRUE(manager.ReadFrameConcurrently(current, wanted, out, frame, scratch));
        scratch.BeginProcess();
        out = {};
        ASSERT_TRUE(manager.ReadFrameConcurrently(current, wanted, out, frame, scratch));
        ASSERT_NE(out[0], nullptr);
        // Forty adders of 1 turn frame 3 into 43 and frame 7 into 47.
        EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->GetBits()[0], frame + kFilters);
        // A filter needs its input and its output at once and then gives the input back, so two
        // buffers can carry all 40 stages.
        EXPECT_LE(scratch.StageBufferCount(), 2u);
    }
    // Two frames through 40 filters make 80 calls, so the fetch passes ran none of them.
    EXPECT_EQ(counters.filterCalls, 2 * kFilters);
    EXPECT_TRUE(manager.CloseStream(current, 0, manager.GetStreamInfo(current, 0)));
}

} // namespace
