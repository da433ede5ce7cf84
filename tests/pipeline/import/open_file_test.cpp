/*
 * Opens scripted one-frame movies through HXVideoSourceManager and checks which source ends up
 * current and what script entry is left. A movie without a rate gets a second source on top of the
 * import source, one with a rate is used directly, and a failed open leaves the manager empty. The
 * log is declared ahead of the manager, so it outlives the reader that counts into it.
 */
#include <gtest/gtest.h>

#include "HXUserInterface.h"

#include "HXImportVideoSource.h"
#include "HXVideoSourceManager.h"
#include "fake_movie_reader.h"

namespace {

std::unique_ptr<FakeMovieReader> Still(FakeMovieReader::Log& log, uint32_t duration) {
    auto reader = std::make_unique<FakeMovieReader>(log);
    reader->AddVideo(1);
    reader->movie.frames = 1;
    reader->movie.frameDuration = duration;
    return reader;
}

TEST(OpenFileTest, AFileWithoutARateOpensAtFifteenFramesPerSecond) {
    FakeMovieReader::Log log;
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    ASSERT_TRUE(manager.OpenFile(Still(log, MRP_NO_FRAME_RATE), "Load: still.bmp", false));
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    ASSERT_NE(movie, nullptr);
    // Frame durations are in microseconds: 1000000 / 15 = 66666, with the fraction cut off.
    EXPECT_EQ(movie->frameDuration, 66666u);
    EXPECT_EQ(movie->frames, 1);
    EXPECT_EQ(FramesPerSecondText(movie->frameDuration), "15.0");
    EXPECT_EQ(manager.GetEntryCount(), 1);
    EXPECT_FALSE(manager.CanUndo());
    HXVideoSourceManager::ActiveEntry entry;
    ASSERT_TRUE(manager.GetScriptEntry(0, entry));
    EXPECT_EQ(entry.description, "Load: still.bmp");
    EXPECT_EQ(entry.startsBase, 1u);
    EXPECT_EQ(entry.first, 0);
    EXPECT_EQ(entry.last, -1);
    // The import source stays the first source; the current one reads through it.
    EXPECT_NE(manager.GetCurrentIndex(), 0);
    EXPECT_NE(dynamic_cast<HXImportVideoSource*>(manager.GetSource(0)), nullptr);
}

TEST(OpenFileTest, AFileWithARateIsTheCurrentSourceItself) {
    FakeMovieReader::Log log;
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    ASSERT_TRUE(manager.OpenFile(Still(log, 40000), "Load: movie.avi", true));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(manager.GetCurrentMovieInfo()->frameDuration, 40000u);
    // OpenFile was called with true as its last argument, and that shows here.
    EXPECT_TRUE(manager.IsRenderedSource());
}

TEST(OpenFileTest, AFileThatCannotBeReadAddsNoEntry) {
    FakeMovieReader::Log log;
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    auto reader = Still(log, 40000);
    reader->failOpen = true;
    EXPECT_FALSE(manager.OpenFile(std::move(reader), "Load: broken.avi", false));
    // A null reader is refused like an unreadable one, and after both refusals the manager still
    // has no entry and no current source.
    EXPECT_FALSE(manager.OpenFile(nullptr, "Load: nothing", false));
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_EQ(manager.GetCurrentSource(), nullptr);
    // The reader was released with the source made over it.
    EXPECT_EQ(log.releases, log.acquires);
}

} // namespace
