#include "HXExportReadAhead.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "HXThreadPool.h"

HXExportReadAhead::HXExportReadAhead(Reader reader, Limits limits)
    : m_reader(std::move(reader)), m_limits(limits) {
    m_limits.frames = std::max<std::size_t>(m_limits.frames, 1);
    m_limits.batch = std::max<std::size_t>(m_limits.batch, 1);
}

HXExportReadAhead::HXExportReadAhead(Reader fetch, Reader finish, Limits limits)
    : HXExportReadAhead(std::move(fetch), limits) {
    m_finish = std::move(finish);
}

HXExportReadAhead::~HXExportReadAhead() {
    Stop();
}

bool HXExportReadAhead::Start(int32_t first, int32_t last) {
    if (m_thread.joinable()) {
        return false;
    }
    try {
        m_thread = std::thread([this, first, last] {
            if (m_finish) {
                ReadInBatches(first, last);
            } else {
                ReadAll(first, last);
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool HXExportReadAhead::HasRoomLocked() const {
    // An empty queue always takes a frame, however large: the writer waits for it.
    return m_queue.empty() || (m_queue.size() < m_limits.frames && m_queuedBytes < m_limits.bytes);
}

std::unique_ptr<HXExportFrame> HXExportReadAhead::TakeFree() {
    std::unique_ptr<HXExportFrame> frame;
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            frame = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    return frame ? std::move(frame) : std::make_unique<HXExportFrame>();
}

bool HXExportReadAhead::WaitForRoom() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || HasRoomLocked(); });
    return !m_stopping;
}

bool HXExportReadAhead::Queue(std::unique_ptr<HXExportFrame> frame) {
    const bool read = frame->GetStatus() == HXExportFrame::Status::Read;
    {
        std::lock_guard lock(m_mutex);
        m_queuedBytes += frame->KeptBytes();
        m_queue.push_back(std::move(frame));
    }
    m_changed.notify_all();
    return read;
}

void HXExportReadAhead::ReadAll(int32_t first, int32_t last) {
    for (int32_t f = first; f <= last && WaitForRoom(); ++f) {
        std::unique_ptr<HXExportFrame> frame = TakeFree();
        frame->Reset(f);
        m_reader(f, *frame);
        if (!Queue(std::move(frame))) {
            break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

void HXExportReadAhead::ReadInBatches(int32_t first, int32_t last) {
    std::thread finisher;
    try {
        finisher = std::thread([this] { FinishBatches(); });
    } catch (const std::system_error&) {
        // Without a second thread each batch is finished where it was fetched.
    }
    bool fetching = true;
    for (int32_t next = first; fetching && next <= last && WaitForRoom();) {
        std::vector<std::unique_ptr<HXExportFrame>> batch;
        for (; fetching && batch.size() < m_limits.batch && next <= last; ++next) {
            std::unique_ptr<HXExportFrame> frame = TakeFree();
            frame->Reset(next);
            m_reader(next, *frame);
            fetching = frame->GetStatus() == HXExportFrame::Status::Read;
            batch.push_back(std::move(frame));
        }
        if (!finisher.joinable()) {
            FinishBatch(batch);
            std::lock_guard lock(m_mutex);
            fetching = fetching && !m_readingEnded;
            continue;
        }
        std::unique_lock lock(m_mutex);
        m_handoff = std::move(batch);
        m_changed.notify_all();
        // The next batch is fetched once this one is being finished: two batches at most
        // are on their way besides the queue.
        m_changed.wait(lock, [this] { return m_stopping || m_handoff.empty(); });
        fetching = fetching && !m_stopping && !m_readingEnded;
    }
    if (finisher.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_handoffEnded = true;
        }
        m_changed.notify_all();
        finisher.join();
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

void HXExportReadAhead::FinishBatches() {
    for (;;) {
        std::vector<std::unique_ptr<HXExportFrame>> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock,
                           [this] { return m_stopping || m_handoffEnded || !m_handoff.empty(); });
            if (m_handoff.empty()) {
                return;
            }
            batch.swap(m_handoff);
        }
        m_changed.notify_all();
        FinishBatch(batch);
    }
}

void HXExportReadAhead::FinishBatch(std::vector<std::unique_ptr<HXExportFrame>>& batch) {
    {
        // Nothing goes in after a frame that was not read, however far the fetches went.
        std::lock_guard lock(m_mutex);
        if (m_readingEnded) {
            return;
        }
    }
    HXThreadPool& pool = HXThreadPool::Shared();
    const std::size_t threads = std::max(pool.Threads(), 2u) - 1;
    std::atomic<std::size_t> claimed{0};
    pool.Run(std::min(batch.size(), threads), [&](std::size_t) {
        for (std::size_t i = claimed++; i < batch.size(); i = claimed++) {
            HXExportFrame& frame = *batch[i];
            if (frame.GetStatus() == HXExportFrame::Status::Read) {
                m_finish(frame.Frame(), frame);
            }
        }
    });
    for (std::unique_ptr<HXExportFrame>& frame : batch) {
        if (!Queue(std::move(frame))) {
            std::lock_guard lock(m_mutex);
            m_readingEnded = true;
            break;
        }
    }
}

std::unique_ptr<HXExportFrame> HXExportReadAhead::Next() {
    std::unique_ptr<HXExportFrame> frame;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_finished; });
        if (m_queue.empty()) {
            return nullptr;
        }
        frame = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= std::min(m_queuedBytes, frame->KeptBytes());
    }
    m_changed.notify_all();
    return frame;
}

void HXExportReadAhead::Recycle(std::unique_ptr<HXExportFrame> frame) {
    if (!frame) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(frame));
}

void HXExportReadAhead::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
}
