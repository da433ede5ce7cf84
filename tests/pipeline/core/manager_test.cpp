// The source manager: history, processing script, change control and current-source helpers.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "fake_video_source.h"

namespace {

// Runs the source manager against a recording document, a scripted user interface and fake
// sources, all owned by one fixture. Add only puts a source into the manager's array; Open and
// Operation also record a history entry for it, which makes it the current source. History tests
// therefore call Open for a base entry, stack operations on it, and compare the current index,
// positions and descriptions after undo, redo, revert or deletion. The change-control tests use
// the document's stop hook to close streams, or leave them open, and then read what the interface
// recorded.
class RecordingDocument final : public HXManagerDocument {
public:
    void StopPlayback() override {
        ++stops;
        // Invoking an empty std::function throws std::bad_function_call, and tests that only count
        // stops leave the hook unset.
        if (onStop) {
            onStop();
        }
    }
    void UpdateViews(void* sender, int64_t hint, void* data) override {
        lastSender = sender;
        lastHint = hint;
        lastData = data;
        ++updates;
    }

    std::function<void()> onStop;
    int stops = 0;
    int updates = 0;
    // Kept for comparing addresses only; the recorder never dereferences what it was handed.
    void* lastSender = nullptr;
    int64_t lastHint = 0;
    void* lastData = nullptr;
};

class Manager : public ::testing::Test {
protected:
    FakeVideoSource& Add(const FakeMovie& movie = {}) {
        auto source = std::make_unique<FakeVideoSource>(&manager, manager.NextId(), movie);
        // The reference is taken before the move, because the unique_ptr is null afterwards. It
        // stays valid since ownership moves to the manager while the object itself stays where it
        // is.
        FakeVideoSource& ref = *source;
        lastIndex = manager.AddSource(std::move(source));
        return ref;
    }
    // A new source on top, recorded as an operation over (first, last).
    FakeVideoSource& Operation(std::string_view description = {}, int32_t first = 0,
                               int32_t last = -1, uint32_t mask = kMaskVideo) {
        FakeVideoSource& source = Add();
        // Add must run first, as it sets lastIndex. The false says that this entry continues the
        // current base, whereas Open passes true and so starts one.
        EXPECT_TRUE(manager.AddActiveEntry(lastIndex, description, false, first, last, mask));
        return source;
    }
    FakeVideoSource& Open(const FakeMovie& movie = {}) {
        FakeVideoSource& source = Add(movie);
        EXPECT_TRUE(manager.AddActiveEntry(lastIndex, "Load: movie", true, 0, -1, kMaskBoth));
        return source;
    }
    std::string UndoText() const {
        std::string text;
        EXPECT_TRUE(manager.GetUndoDescription(text));
        return text;
    }

    RecordingDocument document;
    HXScriptedUserInterface ui;
    // Declared after document and ui because members are built in order and destroyed in reverse,
    // so both exist for as long as the manager that was given them.
    HXVideoSourceManager manager{ui, &document};
    int lastIndex = -1;
};

TEST_F(Manager, StartsEmptyAndForwardsNothingForMissingSources) {
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_EQ(manager.GetCurrentSource(), nullptr);
    EXPECT_EQ(manager.GetSource(0), nullptr);
    EXPECT_EQ(manager.GetCurrentMovieInfo(), nullptr);
    EXPECT_EQ(manager.FindVideoInfo(), nullptr);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_FALSE(manager.Undo());
    EXPECT_FALSE(manager.Redo());
    EXPECT_FALSE(manager.Revert("Revert"));
    // A null source is refused with -1 and takes no slot, so index 0 is still missing in the loop
    // below.
    EXPECT_EQ(manager.AddSource(nullptr), -1);

    // The 7 here and the text below are marker values: the checks after the loop show that a
    // failed call leaves its output arguments as they were.
    int32_t frame = 7;
    HXStreamBuffers out{};
    std::string text = "unchanged";
    // One index below the range, the first one past an empty array, and one further out.
    for (int index : {-1, 0, 3}) {
        EXPECT_FALSE(manager.HasOpenStreams(index));
        EXPECT_EQ(manager.GetStreamInfo(index, 0), nullptr);
        EXPECT_EQ(manager.CopyStreamInfo(index, 0), nullptr);
        EXPECT_FALSE(manager.OpenStream(index, 0, nullptr));
        EXPECT_FALSE(manager.CloseStream(index, 0, nullptr));
        EXPECT_FALSE(manager.ReadFrame(index, HXWantedStreams{}, out, 0, -1, false));
        EXPECT_FALSE(manager.GetKeyFrame(index, 3, frame));
        EXPECT_FALSE(manager.GetFirstFrame(index, 0, frame));
        EXPECT_FALSE(manager.GetLastFrame(index, 0, frame));
        EXPECT_FALSE(manager.HasOptions(index, 0, -1, kMaskBoth));
        EXPECT_FALSE(manager.HasAbout(index, 0, -1, kMaskBoth));
        EXPECT_FALSE(manager.ModifyOptions(index, nullptr, 0, -1, kMaskBoth));
        EXPECT_FALSE(manager.ShowAbout(index, nullptr, 0, -1, kMaskBoth));
        EXPECT_FALSE(manager.Refresh(index));
        EXPECT_EQ(manager.GetMovieInfo(index), nullptr);
        manager.Describe(index, 0, -1, kMaskBoth, text);
    }
    EXPECT_EQ(frame, 7);
    EXPECT_EQ(text, "unchanged");
    // An entry must name a source of the array, or the current index would dangle.
    EXPECT_FALSE(manager.AddActiveEntry(0, "Load", true, 0, -1, kMaskBoth));
    EXPECT_EQ(manager.GetEntryCount(), 0);
}

TEST_F(Manager, ForwardersReachTheSourceAtTheIndex) {
    Add();
    // The length differs from the default of 10 frames, so a forwarder that reached source 0 would
    // be noticed. Frames count from zero, which makes 29 the last of 30. No history entry is
    // recorded here: access by index does not need one.
    FakeVideoSource& second = Add(FakeMovie{.frames = 30});
    EXPECT_EQ(lastIndex, 1);
    EXPECT_EQ(manager.GetSource(1), &second);
    EXPECT_EQ(manager.GetSource(2), nullptr);
    EXPECT_EQ(manager.GetMovieInfo(1), second.GetMovieInfo());
    int32_t last = 0;
    ASSERT_TRUE(manager.GetLastFrame(1, 0, last));
    EXPECT_EQ(last, 29);
    ASSERT_TRUE(manager.OpenStream(1, 0, nullptr));
    EXPECT_TRUE(manager.HasOpenStreams(1));
    EXPECT_FALSE(manager.HasOpenStreams(0));
    HXStreamBuffers out{};
    ASSERT_TRUE(manager.ReadFrame(1, HXWantedStreams{manager.GetStreamInfo(1, 0), nullptr}, out, 9,
                                  -1, false));
    // The fake puts the frame number into the first pixel byte, so 9 proves that the requested
    // frame arrived through the manager.
    EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->GetBits()[0], 9);
    EXPECT_TRUE(manager.CloseStream(1, 0, nullptr));
    EXPECT_TRUE(manager.Refresh(1));
    EXPECT_EQ(second.refreshes, 1);
}

TEST_F(Manager, UndoAndRedoStepAlongTheHistory) {
    Open();
    EXPECT_FALSE(manager.CanUndo()) << "the opened file is never undone";
    EXPECT_FALSE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), 0);

    Operation("Delete");
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    ASSERT_TRUE(manager.CanUndo());
    EXPECT_EQ(UndoText(), "Delete");
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_FALSE(manager.CanUndo());
    ASSERT_TRUE(manager.CanRedo());
    std::string redo;
    ASSERT_TRUE(manager.GetRedoDescription(redo));
    EXPECT_EQ(redo, "Delete");

    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_FALSE(manager.Redo());
    EXPECT_FALSE(manager.GetRedoDescription(redo));
    EXPECT_EQ(manager.GetEntryCount(), 2);
    // Sources stay in the array whatever the history does.
    EXPECT_EQ(manager.GetSourceCount(), 2);
}

TEST_F(Manager, OnlyOneStepCanBeRedoneAndANewOperationDropsIt) {
    Open();
    Operation("Crop");
    Operation("Reverse");
    ASSERT_TRUE(manager.Undo());
    // The second undo overwrites the redo slot: it held Reverse and now holds Crop. The current
    // index has gone 2, 1, 0, and the one redo below can only bring it back to 1.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_FALSE(manager.CanRedo()) << "the slot held only the last undone entry";

    ASSERT_TRUE(manager.Undo());
    EXPECT_TRUE(manager.CanRedo());
    // The undone Crop entry gives up its place, so PingPong becomes script entry 1 and follows
    // directly on the opened file.
    Operation("PingPong");
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_EQ(UndoText(), "PingPong");
    EXPECT_EQ(manager.GetScriptEntryAt(1)->previous, 0);
}

TEST_F(Manager, EmptyDescriptionsComeFromTheSource) {
    Open();
    FakeVideoSource& filter = Operation("", 3, 8, kMaskVideo);
    // Set after the entry was recorded and still found in the undo text, so an empty description
    // is asked from the source at the time of the call. The entry's own range and mask are passed
    // along, which gives 3..8 and mask 1.
    filter.description = "Resize";
    EXPECT_EQ(UndoText(), "Resize 3..8 mask 1");
    ASSERT_TRUE(manager.Undo());
    std::string redo;
    ASSERT_TRUE(manager.GetRedoDescription(redo));
    EXPECT_EQ(redo, "Resize 3..8 mask 1");
}

TEST_F(Manager, RevertStartsANewBaseAndUndoingItRestoresTheScript) {
    Open();
    Operation("Crop");
    Operation("Reverse");
    EXPECT_EQ(manager.GetBasePosition(), 0);
    EXPECT_EQ(manager.GetScriptLength(), 3);

    // The three entries sit at positions 0 to 2 and stay there. The revert is appended at position
    // 3 and becomes the base, so the script, counted from the base, has length 1. No source is
    // added: the new entry points back at source 0.
    ASSERT_TRUE(manager.Revert("Revert movie"));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(manager.GetBasePosition(), 3);
    EXPECT_EQ(manager.GetScriptLength(), 1);
    HXVideoSourceManager::ActiveEntry entry;
    ASSERT_TRUE(manager.GetScriptEntry(0, entry));
    EXPECT_EQ(entry.description, "Revert movie");
    EXPECT_EQ(entry.startsBase, 1u);
    // This link is what undo follows: it leads back to source 2, the one that was current before
    // the revert.
    EXPECT_EQ(entry.previous, 2);
    EXPECT_FALSE(manager.GetScriptEntry(1, entry));

    // Undoing an entry that started a base has to move the base back as well. Otherwise the index
    // would return to 2 while the script still began at position 3.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    EXPECT_EQ(manager.GetBasePosition(), 0);
    EXPECT_EQ(manager.GetScriptLength(), 3);
    ASSERT_TRUE(manager.GetScriptEntry(2, entry));
    EXPECT_EQ(entry.description, "Reverse");

    // Redoing the revert starts the base at its position again.
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(manager.GetBasePosition(), 3);
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
}

TEST_F(Manager, ScriptEntriesAreCountedFromTheBase) {
    Open();
    Operation("Crop", 2, 5, kMaskBoth);
    HXVideoSourceManager::ActiveEntry entry;
    ASSERT_TRUE(manager.GetScriptEntry(1, entry));
    EXPECT_EQ(entry.source, 1);
    EXPECT_EQ(entry.previous, 0);
    EXPECT_EQ(entry.first, 2);
    EXPECT_EQ(entry.last, 5);
    EXPECT_EQ(entry.mask, kMaskBoth);
    EXPECT_EQ(entry.basePosition, 0);
    EXPECT_FALSE(manager.GetScriptEntry(2, entry));
    EXPECT_FALSE(manager.GetScriptEntry(-1, entry));
    EXPECT_EQ(manager.GetScriptEntryAt(2), nullptr);
    EXPECT_EQ(manager.GetScriptEntryAt(-1), nullptr);
    ASSERT_NE(manager.GetScriptEntryAt(0), nullptr);
    EXPECT_EQ(manager.GetScriptEntryAt(0)->startsBase, 1u);

    std::string text;
    // Fills text with a description for a different range first, so the next check can only pass
    // if ScriptDescribe replaces it with the entry's own 2..5 and mask 5.
    manager.GetSource(1)->Describe(0, 0, 0, text);
    ASSERT_TRUE(manager.ScriptDescribe(1, text));
    EXPECT_EQ(text, "Fake 2..5 mask 5");
    EXPECT_FALSE(manager.ScriptDescribe(2, text));
    EXPECT_FALSE(manager.ScriptHasOptions(1));
    // Changed after the entry was recorded, which shows that the script asks the source each time
    // and keeps no answer of its own.
    static_cast<FakeVideoSource*>(manager.GetSource(1))->hasOptions = true;
    EXPECT_TRUE(manager.ScriptHasOptions(1));
    EXPECT_FALSE(manager.ScriptHasOptions(7));
    EXPECT_FALSE(manager.ScriptHasAbout(1));
    EXPECT_FALSE(manager.ScriptShowAbout(9, nullptr));
}

TEST_F(Manager, ChangedScriptOptionsRefreshTheCurrentSource) {
    Open();
    FakeVideoSource& filter = Operation();
    // With a second operation on top, the source whose options change is not the current one. The
    // refresh has to go to the top, whose output depends on the steps below it.
    FakeVideoSource& top = Operation();
    EXPECT_FALSE(manager.ScriptModifyOptions(1, nullptr)) << "the user changed nothing";
    EXPECT_EQ(filter.modifyCalls, 1);
    EXPECT_EQ(top.refreshes, 0);
    filter.optionsChange = true;
    EXPECT_TRUE(manager.ScriptModifyOptions(1, nullptr));
    EXPECT_EQ(top.refreshes, 1);
    EXPECT_EQ(filter.refreshes, 0);
    EXPECT_FALSE(manager.ScriptModifyOptions(5, nullptr));
}

TEST_F(Manager, DeletingTheLastScriptEntryGoesBackBeforeIt) {
    FakeVideoSource& opened = Open();
    Operation("Crop");
    Operation("Volume");
    // Nothing has been allowed on the fakes, and the same defaults block a middle entry. The last
    // entry needs no such agreement because no later step takes its input from it.
    ASSERT_TRUE(manager.CanDeleteScriptEntry(2));
    ASSERT_TRUE(manager.DeleteScriptEntry(2));
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_EQ(manager.GetEntryCount(), 2);
    EXPECT_FALSE(manager.CanRedo()) << "a deleted entry cannot be brought back";
    // Refreshed exactly once, because it has just become the current source.
    EXPECT_EQ(static_cast<FakeVideoSource*>(manager.GetSource(1))->refreshes, 1);
    EXPECT_EQ(UndoText(), "Crop");
    EXPECT_EQ(opened.refreshes, 0);
}

TEST_F(Manager, DeletingAMiddleEntryNeedsBothSourcesToAgree) {
    Open();
    FakeVideoSource& middle = Operation("Blur");
    FakeVideoSource& next = Operation("Sharpen");

    EXPECT_FALSE(manager.CanDeleteScriptEntry(1));
    middle.canBeRemoved = true;
    EXPECT_FALSE(manager.CanDeleteScriptEntry(1)) << "the next entry cannot change its input";
    EXPECT_FALSE(manager.DeleteScriptEntry(1));
    EXPECT_EQ(manager.GetEntryCount(), 3);
    // Still the fake's marker value, which is no valid index: a refused deletion must not have
    // tried to change the input.
    EXPECT_EQ(next.lastInput, -100);

    next.canChangeInput = true;
    // Separates permission from success. Both sources agree, but the switch itself fails, and the
    // entry must then stay in the script or the next step would read from a source that the
    // history no longer names.
    next.setInputWorks = false;
    EXPECT_TRUE(manager.CanDeleteScriptEntry(1));
    EXPECT_FALSE(manager.DeleteScriptEntry(1));
    EXPECT_EQ(manager.GetEntryCount(), 3);

    next.setInputWorks = true;
    ASSERT_TRUE(manager.DeleteScriptEntry(1));
    // The next step now reads from source 0, the input of the deleted step.
    EXPECT_EQ(next.lastInput, 0);
    EXPECT_EQ(manager.GetEntryCount(), 2);
    // The index stays 2 although only two entries remain, because deleting an entry takes no
    // source out of the array and so renumbers none.
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    EXPECT_EQ(next.refreshes, 1);
    EXPECT_EQ(UndoText(), "Sharpen");
    // Undoing the remaining entry goes to the opened file, not to the deleted step.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
}

TEST_F(Manager, TheBaseEntryAndMissingEntriesAreNotDeleted) {
    Open();
    EXPECT_FALSE(manager.CanDeleteScriptEntry(0)) << "empty script";
    EXPECT_FALSE(manager.DeleteScriptEntry(0));
    Operation("Crop");
    // Together with the next line this gives the agreement that would allow a middle entry to go,
    // so the refusal can only come from the rule that protects the base.
    static_cast<FakeVideoSource*>(manager.GetSource(0))->canBeRemoved = true;
    static_cast<FakeVideoSource*>(manager.GetSource(1))->canChangeInput = true;
    EXPECT_FALSE(manager.CanDeleteScriptEntry(0));
    EXPECT_FALSE(manager.DeleteScriptEntry(0));
    EXPECT_FALSE(manager.CanDeleteScriptEntry(2));
    EXPECT_FALSE(manager.CanDeleteScriptEntry(-1));
    EXPECT_EQ(manager.GetEntryCount(), 2);

    // After a revert the entries before the new base are out of the script's reach.
    ASSERT_TRUE(manager.Revert("Revert"));
    EXPECT_FALSE(manager.CanDeleteScriptEntry(1));
    EXPECT_FALSE(manager.DeleteScriptEntry(0));
    EXPECT_EQ(manager.GetEntryCount(), 3);
}

TEST_F(Manager, CurrentSourceHelpersLookAtStreamsInOrder) {
    Open(FakeMovie{.video = false, .sound = true});
    EXPECT_EQ(manager.FindVideoInfo(), nullptr);
    EXPECT_TRUE(manager.HasSound());
    // Starts as true so that the false expected for the 24-bit movie further down must have been
    // written by the call.
    bool is8Bit = true;
    EXPECT_FALSE(manager.GetVideoDepth(is8Bit));
    MRPBITMAPINFOHEADER header{};
    EXPECT_FALSE(manager.GetVideoHeader(header));
    std::array<MRPRGBQUAD, 256> colours{};
    uint32_t count = 256;
    EXPECT_FALSE(manager.GetPalette(colours, count));

    // The sound of source 0 no longer counts once this source is current, as the helpers look at
    // the current source only.
    Add(FakeMovie{.bitCount = 24, .width = 6, .height = 3});
    manager.AddActiveEntry(lastIndex, "Convert", false, 0, -1, kMaskVideo);
    EXPECT_FALSE(manager.HasSound());
    ASSERT_NE(manager.FindVideoInfo(), nullptr);
    ASSERT_TRUE(manager.GetVideoDepth(is8Bit));
    EXPECT_FALSE(is8Bit);
    ASSERT_TRUE(manager.GetVideoHeader(header));
    EXPECT_EQ(header.biWidth, 6);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_FALSE(manager.GetPalette(colours, count)) << "no 8-bit video stream";
    EXPECT_EQ(manager.GetCurrentStreamInfo(0), manager.FindVideoInfo());
    EXPECT_EQ(manager.GetCurrentStreamInfo(1), nullptr);
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frames, 10);
    EXPECT_FALSE(manager.IsRenderedSource());
}

TEST_F(Manager, PaletteCopiesAtMostWhatWasAskedAndWhatExists) {
    Open();
    // Added without a history entry, so source 0 with its full table stays current for the call
    // without an index at the end.
    Add(FakeMovie{.coloursUsed = 16});
    const int sixteen = lastIndex;
    struct Case {
        int source;
        uint32_t asked;
        std::size_t room;
        uint32_t copied;
    };
    const Case cases[] = {
        {0, 16, 256, 16},   // 16 of a full table
        {0, 300, 256, 256}, // never more than the table
        {0, 256, 10, 10},   // never more than the caller's room
        {sixteen, 256, 256, 16}, {0, 0, 256, 0},
    };
    for (const Case& c : cases) {
        std::array<MRPRGBQUAD, 256> colours{};
        // Count goes in as the number asked for and comes back as the number copied, which is the
        // smallest of the request, the room and the table. Asking for 256 with room for 10 returns
        // 10.
        uint32_t count = c.asked;
        ASSERT_TRUE(manager.GetPalette(c.source, std::span(colours).first(c.room), count));
        EXPECT_EQ(count, c.copied) << c.source << " asked " << c.asked;
        // With nothing copied, copied - 1 would wrap around to a huge unsigned index.
        if (c.copied > 0) {
            // The fake gives entry i a red value of i, so the last copied entry identifies itself.
            // For 16 copied entries, entry 15 holds 15 and entry 16 must still be 0.
            EXPECT_EQ(colours[c.copied - 1].rgbRed, c.copied - 1);
        }
        if (c.copied < 256) {
            EXPECT_EQ(colours[c.copied].rgbRed, 0);
        }
    }
    uint32_t count = 16;
    std::array<MRPRGBQUAD, 16> current{};
    ASSERT_TRUE(manager.GetPalette(current, count));
    EXPECT_EQ(count, 16u);
    EXPECT_FALSE(manager.GetPalette(9, current, count));
}

TEST_F(Manager, PrepareForChangeWithNothingOpenShowsTheWaitCursorOnly) {
    EXPECT_TRUE(manager.PrepareForChange()) << "no movie yet";
    Open();
    EXPECT_TRUE(manager.PrepareForChange());
    EXPECT_EQ(document.stops, 0);
    // One wait for each of the two calls. The depth of 0 shows that each was also ended.
    EXPECT_EQ(ui.waitCount, 2);
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Manager, PrepareForChangeStopsPlaybackAndWaitsForTheStreamsToClose) {
    FakeVideoSource& movie = Open();
    ASSERT_TRUE(manager.OpenStream(0, 0, nullptr));
    // Closes the stream inside StopPlayback itself, so the source is already idle when the call
    // returns to the manager.
    document.onStop = [&] { movie.CloseStream(0, nullptr); };
    EXPECT_TRUE(manager.PrepareForChange());
    EXPECT_EQ(document.stops, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Manager, PrepareForChangeWaitsForAPlayerThatClosesLater) {
    FakeVideoSource& movie = Open();
    ASSERT_TRUE(manager.OpenStream(0, 0, nullptr));
    // An upper limit, far above the player's 30 ms, so that a slow machine does not fail the test.
    // The wait ends when the stream closes, not when the limit is reached.
    manager.SetIdleWaitMilliseconds(5000);
    std::thread player;
    document.onStop = [&] {
        player = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            movie.CloseStream(0, nullptr);
        });
    };
    EXPECT_TRUE(manager.PrepareForChange());
    // Must come before player goes out of scope, since destroying a joinable std::thread
    // terminates the program. The thread also uses movie and must finish before the fixture is
    // torn down.
    player.join();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Manager, PrepareForChangeFailsWithAMessageWhenAStreamStaysOpen) {
    EXPECT_EQ(manager.GetIdleWaitMilliseconds(), 10000u);
    Open();
    Operation("Crop");
    ASSERT_TRUE(manager.OpenStream(1, 0, nullptr));
    // Shortened from the default of 10000 so that the failing wait ends quickly. The elapsed time
    // is checked as well, to show that the manager did wait before giving up.
    manager.SetIdleWaitMilliseconds(20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager.PrepareForChange());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(document.stops, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Couldn't close streams!");
    EXPECT_EQ(ui.messages[0].icon, HXMessageIcon::Exclamation);
    EXPECT_EQ(ui.waitDepth, 0) << "the cursor is restored before the message";

    // Only the current source matters: streams of an older source do not block.
    ASSERT_TRUE(manager.Undo());
    EXPECT_TRUE(manager.PrepareForChange());
    // And an operation whose preparation fails changes nothing.
    ASSERT_TRUE(manager.Redo());
    document.onStop = nullptr;
    FakeVideoSource& top = *static_cast<FakeVideoSource*>(manager.GetCurrentSource());
    // If the options were reached, this would report a change and cause a refresh. A false result
    // with no refresh shows that preparation failed first.
    top.optionsChange = true;
    EXPECT_FALSE(manager.ScriptModifyOptions(1, nullptr));
    EXPECT_EQ(top.refreshes, 0);
    manager.CloseStream(1, 0, nullptr);
}

TEST_F(Manager, NotifyDocumentPassesTheUpdateThrough) {
    // Only the addresses matter: two distinct locals make swapped arguments visible.
    int sender = 0;
    int data = 0;
    manager.NotifyDocument(&sender, 42, &data);
    EXPECT_EQ(document.updates, 1);
    EXPECT_EQ(document.lastSender, &sender);
    EXPECT_EQ(document.lastHint, 42);
    EXPECT_EQ(document.lastData, &data);

    HXScriptedUserInterface orphanUi;
    HXVideoSourceManager orphan{orphanUi};
    orphan.NotifyDocument(nullptr, 1, nullptr); // no document: nothing happens
    EXPECT_TRUE(orphan.PrepareForChange());
}

TEST_F(Manager, IdsComeFromTheCounter) {
    EXPECT_EQ(manager.PeekId(), 0);
    EXPECT_EQ(manager.NextId(), 0);
    // Peeking did not use up the 0 above; only NextId moves the counter on.
    EXPECT_EQ(manager.PeekId(), 1);
    EXPECT_EQ(manager.NextId(), 1);
}

} // namespace
