// The export's read-ahead: the reading thread stays within the queue's bounds in frames and in
// bytes, hands the frames over in order, stops after a frame it could not read, and Stop ends
// it at once. Read in two steps, the fetches run one at a time in frame order and each frame
// fetched is finished once, on the pool, and handed over in order all the same, also when
// frames finish out of order or one that cannot be finished is overtaken by later ones.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HXExportReadAhead.h"
#include "HXPackedBitmap.h"
#include "HXThreadPool.h"

namespace {

// A 24-bit frame of about `bytes` bytes.
MRPBITMAPINFOHEADER FrameHeader(uint32_t bytes) {
    MRPBITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 256;
    header.biHeight = static_cast<int32_t>(bytes / (256 * 3));
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = MRP_BI_RGB;
    return header;
}

// Keeps into `into` a frame whose bytes all hold the frame's number.
void KeepNumbered(const MRPBITMAPINFOHEADER& header, int32_t frame, HXExportFrame& into) {
    HXPackedBitmap bitmap(&header);
    std::memset(bitmap.GetBits(), frame & 0xFF, bitmap.GetImageSize());
    EXPECT_TRUE(into.Keep(0, bitmap));
}

// The frame's record holds its number, as KeepNumbered left it.
void ExpectNumbered(const HXExportFrame& frame) {
    const auto* record = frame.Records(1)[0];
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(record->header)[record->data], frame.Frame() & 0xFF);
}

TEST(ExportReadAheadTest, ReadsAheadNoFurtherThanItsBoundsAndInOrder) {
    constexpr uint32_t kFrameBytes = 1u << 20;
    const struct {
        std::size_t frames;
        std::size_t bytes;
        int32_t mostAhead; // frames read but not yet taken
    } cases[] = {
        {2, std::size_t{1} << 30, 2},
        {8, kFrameBytes * 5 / 2, 3}, // a frame is queued while fewer bytes than the bound are
        {8, 1, 1},                   // one frame always goes through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const MRPBITMAPINFOHEADER header = FrameHeader(kFrameBytes);
        std::atomic<int32_t> taken{0};
        std::atomic<int32_t> mostAhead{0};
        HXExportReadAhead ahead(
            [&](int32_t frame, HXExportFrame& into) {
                const int32_t now = frame - taken.load() + 1;
                mostAhead = std::max(mostAhead.load(), now);
                KeepNumbered(header, frame, into);
            },
            {c.frames, c.bytes});
        ASSERT_TRUE(ahead.Start(0, 29));
        for (int32_t f = 0; f < 30; ++f) {
            // A slow writer: the reader has all the time it wants to run ahead.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::unique_ptr<HXExportFrame> frame = ahead.Next();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->Frame(), f);
            ExpectNumbered(*frame);
            taken = f + 1;
            ahead.Recycle(std::move(frame));
        }
        EXPECT_EQ(ahead.Next(), nullptr);
        EXPECT_LE(mostAhead.load(), c.mostAhead + 1); // the frame being read counts too
    }
}

TEST(ExportReadAheadTest, StopsAfterAFrameItCouldNotReadAndWhenStopped) {
    std::atomic<int32_t> lastRead{-1};
    HXExportReadAhead failing(
        [&](int32_t frame, HXExportFrame& into) {
            lastRead = frame;
            if (frame == 5) {
                into.SetStatus(HXExportFrame::Status::Unreadable);
            }
        },
        {});
    ASSERT_TRUE(failing.Start(0, 99));
    for (int32_t f = 0; f <= 5; ++f) {
        std::unique_ptr<HXExportFrame> frame = failing.Next();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetStatus(),
                  f == 5 ? HXExportFrame::Status::Unreadable : HXExportFrame::Status::Read);
    }
    EXPECT_EQ(failing.Next(), nullptr);
    EXPECT_EQ(lastRead.load(), 5);

    std::atomic<int32_t> reads{0};
    HXExportReadAhead stopped([&](int32_t, HXExportFrame&) { ++reads; }, {3, std::size_t{1} << 20});
    ASSERT_TRUE(stopped.Start(0, 1000000));
    ASSERT_NE(stopped.Next(), nullptr);
    stopped.Stop();
    const int32_t after = reads.load();
    EXPECT_LE(after, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reads.load(), after);
}

TEST(ExportReadAheadTest, TwoStepsFetchInOrderAndFinishEachFrameOnceOnThePool) {
    const unsigned saved = HXThreadPool::Shared().Threads();
    HXThreadPool::Shared().SetThreads(4);
    const MRPBITMAPINFOHEADER header = FrameHeader(1u << 16);
    constexpr int32_t kLast = 40;
    const struct {
        const char* name;
        int32_t unfetchable; // -1: none
        int32_t unfinished;  // -1: none
        int32_t handedOut;   // frames handed over before the end
    } cases[] = {
        {"every frame", -1, -1, kLast + 1},
        {"a frame not fetched", 13, -1, 14},
        {"a frame not finished", -1, 6, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int32_t> nextFetch{0};
        std::atomic<bool> fetching{false};
        std::atomic<int32_t> finishes{0};
        std::atomic<int32_t> finishedUnfetchable{0};
        HXExportReadAhead ahead(
            [&](int32_t frame, HXExportFrame& into) {
                EXPECT_FALSE(fetching.exchange(true)) << "two fetches at once";
                EXPECT_EQ(frame, nextFetch.load());
                nextFetch = frame + 1;
                if (frame == c.unfetchable) {
                    into.SetStatus(HXExportFrame::Status::Unreadable);
                }
                fetching = false;
            },
            [&](int32_t frame, HXExportFrame& into) {
                ++finishes;
                if (frame == c.unfetchable) {
                    ++finishedUnfetchable;
                }
                if (frame == c.unfinished) {
                    into.SetStatus(HXExportFrame::Status::Unwritable);
                    return;
                }
                KeepNumbered(header, frame, into);
            },
            {4, std::size_t{1} << 30, 4});
        ASSERT_TRUE(ahead.Start(0, kLast));
        int32_t handedOut = 0;
        while (std::unique_ptr<HXExportFrame> frame = ahead.Next()) {
            EXPECT_EQ(frame->Frame(), handedOut);
            if (frame->GetStatus() == HXExportFrame::Status::Read) {
                ExpectNumbered(*frame);
            }
            ++handedOut;
            ahead.Recycle(std::move(frame));
        }
        EXPECT_EQ(handedOut, c.handedOut);
        EXPECT_EQ(finishedUnfetchable.load(), 0);
        ahead.Stop();
        // Frames fetched past a failed one are never finished twice, nor read past the end.
        EXPECT_LE(finishes.load(), nextFetch.load());
        EXPECT_LE(nextFetch.load(), kLast + 1);
    }
    HXThreadPool::Shared().SetThreads(saved);
}

// Counts the threads at work in a fetch or a finish, and the most there were at once.
class AtWork {
public:
    class Scope {
    public:
        explicit Scope(AtWork& work) : m_work(work) {
            const int now = ++m_work.m_now;
            for (int most = m_work.m_most.load(); now > most;) {
                m_work.m_most.compare_exchange_weak(most, now);
            }
        }
        ~Scope() { --m_work.m_now; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AtWork& m_work;
    };
    int Most() const { return m_most.load(); }

private:
    std::atomic<int> m_now{0};
    std::atomic<int> m_most{0};
};

TEST(ExportReadAheadTest, TwoStepsHandOverInOrderFramesThatFinishOutOfOrder) {
    constexpr unsigned kThreads = 4;
    const unsigned saved = HXThreadPool::Shared().Threads();
    HXThreadPool::Shared().SetThreads(kThreads);
    const MRPBITMAPINFOHEADER header = FrameHeader(1u << 16);
    constexpr int32_t kLast = 30;
    constexpr std::size_t kBatch = 4;
    const struct {
        const char* name;
        int32_t unfinished; // -1: none; else a slow frame that cannot be finished
        int32_t handedOut;
    } cases[] = {
        {"every frame", -1, kLast + 1},
        {"a slow frame that cannot be finished", 9, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtWork atWork;
        std::atomic<int32_t> fetched{0};
        std::mutex orderMutex;
        std::vector<int32_t> finishOrder;
        HXExportReadAhead ahead(
            [&](int32_t frame, HXExportFrame&) {
                const AtWork::Scope scope(atWork);
                fetched = frame + 1;
            },
            [&](int32_t frame, HXExportFrame& into) {
                const AtWork::Scope scope(atWork);
                // Every fourth frame is slow, so that the frames after it finish first.
                if (frame % 4 == 1 || frame == c.unfinished) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                }
                if (frame == c.unfinished) {
                    into.SetStatus(HXExportFrame::Status::Unwritable);
                } else {
                    KeepNumbered(header, frame, into);
                }
                const std::lock_guard lock(orderMutex);
                finishOrder.push_back(frame);
            },
            {4, std::size_t{1} << 30, kBatch});
        ASSERT_TRUE(ahead.Start(0, kLast));
        int32_t handedOut = 0;
        while (std::unique_ptr<HXExportFrame> frame = ahead.Next()) {
            ASSERT_EQ(frame->Frame(), handedOut);
            const bool unfinished = frame->Frame() == c.unfinished;
            EXPECT_EQ(frame->GetStatus(),
                      unfinished ? HXExportFrame::Status::Unwritable : HXExportFrame::Status::Read);
            if (!unfinished) {
                ExpectNumbered(*frame);
            }
            ++handedOut;
            ahead.Recycle(std::move(frame));
        }
        ahead.Stop();
        EXPECT_EQ(handedOut, c.handedOut);
        {
            const std::lock_guard lock(orderMutex);
            EXPECT_FALSE(std::is_sorted(finishOrder.begin(), finishOrder.end()))
                << "no frame was overtaken: the case shows nothing";
        }
        // Past a frame that cannot be finished, no more than the frames on their way.
        if (c.unfinished >= 0) {
            EXPECT_LE(fetched.load(), c.unfinished + static_cast<int32_t>(kBatch));
        }
        EXPECT_GE(atWork.Most(), 2);
        EXPECT_LE(atWork.Most(), static_cast<int>(kThreads));
    }
    HXThreadPool::Shared().SetThreads(saved);
}

} // namespace
