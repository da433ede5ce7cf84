// Reads the frames of an export ahead of the writer into a queue bounded in frames and in
// bytes. A chain is read one frame at a time and in order, on a thread of its own (sources
// hand out buffers they reuse, and some carry state from one frame to the next), and the
// effects' kernels share each frame out over the thread pool. A chain that allows concurrent
// reads is read in two steps instead: the reading thread fetches the frames in order, and the
// pool's threads finish each fetched frame as soon as one of them is free, the frames going
// into the queue in order. The reading thread counts against the pool's threads: frames are
// finished on one pool thread fewer, and the reading thread finishes frames itself whenever
// it is as far ahead as it may go. The finish takes no source's lock, so holding the pool
// while it runs cannot invert the order in which a source's reader takes its lock and then
// the pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "HXExportFrame.h"

class HXExportReadAhead {
public:
    // Fills `into` (already Reset to the frame) with copies of the frame's records and sets
    // its status; it runs on the reading thread.
    using Reader = std::function<void(int32_t frame, HXExportFrame& into)>;

    struct Limits {
        std::size_t frames = 3;                   // queued; at least 1
        std::size_t bytes = std::size_t{1} << 28; // a single larger frame still goes through
        // In two steps, frames fetched and not yet queued; at least 1. A frame finished while
        // the queue is full still goes in, so the queue holds at most this many more.
        std::size_t batch = 4;
    };

    HXExportReadAhead(Reader reader, Limits limits);
    // The two-step reading: `fetch` runs in frame order, one frame at a time; `finish` runs
    // for several frames at once, each after its own fetch, and only for frames still Read.
    HXExportReadAhead(Reader fetch, Reader finish, Limits limits);
    // Stops the reading thread and waits for it.
    ~HXExportReadAhead();
    HXExportReadAhead(const HXExportReadAhead&) = delete;
    HXExportReadAhead& operator=(const HXExportReadAhead&) = delete;

    // Starts reading frames first..last; false when no thread could be started.
    bool Start(int32_t first, int32_t last);
    // The next frame in order, waiting for it; null after the last one or once a frame that
    // was not read has been handed out (reading stops there).
    std::unique_ptr<HXExportFrame> Next();
    // Gives a written frame's storage back for a frame still to be read.
    void Recycle(std::unique_ptr<HXExportFrame> frame);
    // Ends the reading early and waits for the thread; frames still queued are dropped.
    void Stop();

private:
    void ReadAll(int32_t first, int32_t last);
    void ReadInSteps(int32_t first, int32_t last);
    // One thread's part of a two-step read: the reading thread's (`fetching`), which also
    // finishes frames when it is far enough ahead, or a pool thread's, which only finishes.
    void ReadPart(bool fetching, std::size_t finishers);
    bool PartOverLocked() const;
    bool MayFetchLocked(bool fetching, std::size_t finishers) const;
    // Finishes the oldest frame fetched and hands it on; false when there was none. `alone`:
    // outside the pool, with the kernels kept on this thread.
    bool FinishOneLocked(std::unique_lock<std::mutex>& lock, bool alone);
    // Queues `frame` and every frame finished early that follows it, in frame order.
    void QueueInOrderLocked(std::unique_ptr<HXExportFrame> frame);
    // A frame to read into, from the recycled ones when there are any.
    std::unique_ptr<HXExportFrame> TakeFree();
    std::unique_ptr<HXExportFrame> TakeFreeLocked();
    // Waits for room in the queue; false when stopping.
    bool WaitForRoom();
    // Queues a read frame; false once a frame that was not read has gone in.
    bool Queue(std::unique_ptr<HXExportFrame> frame);
    bool HasRoomLocked() const;

    Reader m_reader;
    Reader m_finish;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_changed; // the writer's and the one-step reader's
    std::condition_variable m_work;    // the two-step readers'
    std::deque<std::unique_ptr<HXExportFrame>> m_queue;
    std::vector<std::unique_ptr<HXExportFrame>> m_free;
    std::size_t m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_finished = false;
    // The two-step reading: the next frame to fetch and the last, frames fetched and not yet
    // taken to be finished, frames finished before one in front of
    // them (waiting here in frame order), how many frames are fetched and not yet queued, the
    // next frame to queue, and whether no more frames are fetched.
    int32_t m_nextToFetch = 0;
    int32_t m_lastToFetch = -1;
    std::deque<std::unique_ptr<HXExportFrame>> m_fetched;
    std::map<int32_t, std::unique_ptr<HXExportFrame>> m_finishedEarly;
    std::size_t m_inFlight = 0;
    int32_t m_nextToQueue = 0;
    bool m_fetchEnded = false;
    bool m_readingEnded = false; // a frame that was not read has been queued
    std::thread m_thread;        // last: it starts once everything it uses exists
};
