/*
 * Checks that a pool runs each piece of a job exactly once, and that rows are split into bands
 * without gaps or overlaps. Run is given a count and a function taking the piece's index, and the
 * results are read only after it returns. The jobs come from the test's own thread, from several
 * threads at once and from inside other pieces. HXBandsFor takes its limit from the pool, so its
 * cases vary the thread count along with the rows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HXThreadPool.h"

namespace {

TEST(ThreadPoolTest, RunsEveryPieceOnceAtAnySize) {
    for (const unsigned threads : {1u, 2u, 5u}) {
        HXThreadPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        for (const std::size_t count :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            std::vector<std::atomic<int>> runs(count);
            // Each piece counts in its own slot, so a skipped piece shows as 0 and a repeated one
            // as 2.
            pool.Run(count, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(runs[i].load(), 1)
                    << threads << " threads, piece " << i << " of " << count;
            }
        }
    }
}

TEST(ThreadPoolTest, NestedJobsAndJobsFromSeveralThreadsFinish) {
    HXThreadPool pool(4);
    std::atomic<int> total{0};
    const auto outer = [&] {
        for (int round = 0; round < 20; ++round) {
            // The inner Run is called from a piece of the same pool, so a round finishes only if
            // waiting pieces cannot starve the inner jobs. One round adds 8 * 8 = 64.
            pool.Run(8, [&](std::size_t) { pool.Run(8, [&](std::size_t) { ++total; }); });
        }
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back(outer);
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(total.load(), 3 * 20 * 8 * 8);
}

TEST(ThreadPoolTest, ResizingKeepsItWorkingAndZeroMeansEveryCore) {
    HXThreadPool pool(2);
    pool.SetThreads(0);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    EXPECT_EQ(pool.Threads(), std::max(1u, std::thread::hardware_concurrency()));
    pool.SetThreads(3);
    std::atomic<int> runs{0};
    pool.Run(50, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs.load(), 50);
}

TEST(ThreadPoolTest, BandsCoverEveryRowOnceAndKeepSmallFramesWhole) {
    struct Case {
        int rows;
        int minRows;
        unsigned threads;
        int bands;
    };
    // Bands are rows / minRows rounded down, held between 1 and the thread count: 1080 / 16 = 67
    // becomes 16, 100 / 16 gives 6, and 15 / 16 = 0 becomes 1.
    const Case cases[] = {
        {1080, 16, 16, 16}, {100, 16, 16, 6}, {15, 16, 8, 1}, {7, 1, 8, 7}, {0, 16, 4, 1},
    };
    for (const Case& c : cases) {
        HXThreadPool pool(c.threads);
        const HXRowBands bands = HXBandsFor(c.rows, c.minRows, pool);
        EXPECT_EQ(bands.count, c.bands) << c.rows << " rows";
        int next = 0;
        for (int band = 0; band < bands.count; ++band) {
            // Last is one past the band's final row, so each band must start exactly where the one
            // before ended.
            EXPECT_EQ(bands.First(static_cast<std::size_t>(band)), next);
            next = bands.Last(static_cast<std::size_t>(band));
        }
        EXPECT_EQ(next, c.rows);
    }
    // A job started inside a piece runs on that thread alone: one band.
    HXThreadPool pool(8);
    std::vector<int> inside(4, 0);
    pool.Run(inside.size(),
             [&](std::size_t piece) { inside[piece] = HXBandsFor(1080, 16, pool).count; });
    EXPECT_EQ(inside, std::vector<int>(4, 1));
}

} // namespace
