// Reads the frames of an export on a thread of its own, ahead of the writer, into a queue
// bounded in frames and in bytes. A chain is read one frame at a time and in order (sources
// hand out buffers they reuse, and some carry state from one frame to the next), and the
// effects' kernels share each frame out over the thread pool. A chain that allows concurrent
// reads is read in two steps instead: the reading thread fetches a batch of frames in order,
// and a finishing thread has the batch before it finished on the pool meanwhile. The reading
// thread counts against the pool's threads: a batch is finished on one thread fewer. The
// finish takes no source's lock, so holding the pool while it runs cannot invert the order
// in which a source's reader takes its lock and then the pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
        std::size_t frames = 3;                   // at least 1
        std::size_t bytes = std::size_t{1} << 28; // a single larger frame still goes through
        std::size_t batch = 4;                    // frames finished at once; at least 1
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
    void ReadInBatches(int32_t first, int32_t last);
    void FinishBatches();
    void FinishBatch(std::vector<std::unique_ptr<HXExportFrame>>& batch);
    // A frame to read into, from the recycled ones when there are any.
    std::unique_ptr<HXExportFrame> TakeFree();
    // Waits for room in the queue; false when stopping.
    bool WaitForRoom();
    // Queues a read frame; false once a frame that was not read has gone in.
    bool Queue(std::unique_ptr<HXExportFrame> frame);
    bool HasRoomLocked() const;

    Reader m_reader;
    Reader m_finish;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<HXExportFrame>> m_queue;
    std::vector<std::unique_ptr<HXExportFrame>> m_free;
    std::size_t m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_finished = false;
    // The batch fetched and not yet taken by the finishing thread, and whether more come.
    std::vector<std::unique_ptr<HXExportFrame>> m_handoff;
    bool m_handoffEnded = false;
    bool m_readingEnded = false; // a frame that was not read has been queued
    std::thread m_thread;        // last: it starts once everything it uses exists
};
