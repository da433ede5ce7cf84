#include "HXExportReadAhead.h"

#include <algorithm>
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
                ReadInSteps(first, last);
            } else {
                ReadAll(first, last);
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Call with m_mutex held. The next frame's size is not known yet, so the byte limit can be passed
// by one frame: with a limit of 100 and 90 queued, a frame of 50 is still read.
bool HXExportReadAhead::HasRoomLocked() const {
    // An empty queue always takes a frame, however large: the writer waits for it.
    return m_queue.empty() || (m_queue.size() < m_limits.frames && m_queuedBytes < m_limits.bytes);
}

std::unique_ptr<HXExportFrame> HXExportReadAhead::TakeFree() {
    std::lock_guard lock(m_mutex);
    return TakeFreeLocked();
}

std::unique_ptr<HXExportFrame> HXExportReadAhead::TakeFreeLocked() {
    if (m_free.empty()) {
        return std::make_unique<HXExportFrame>();
    }
    std::unique_ptr<HXExportFrame> frame = std::move(m_free.back());
    m_free.pop_back();
    return frame;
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

void HXExportReadAhead::ReadInSteps(int32_t first, int32_t last) {
    {
        std::lock_guard lock(m_mutex);
        m_nextToFetch = first;
        m_lastToFetch = last;
        m_nextToQueue = first;
    }
    // The finishing pieces run as one job started from a thread of their own, which takes
    // part in it; this thread fetches outside any job, so that it never holds the pool while
    // it takes a source's lock.
    const std::size_t finishers = std::max(HXThreadPool::Shared().Threads(), 1u) - 1;
    std::thread finishing;
    if (finishers > 0) {
        try {
            finishing = std::thread([this, finishers] {
                HXThreadPool::Shared().Run(finishers, [this](std::size_t) { ReadPart(false, 0); });
            });
        } catch (const std::system_error&) {
            // Without it this thread finishes every frame itself, one after the other.
        }
    }
    ReadPart(true, finishing.joinable() ? finishers : 0);
    if (finishing.joinable()) {
        finishing.join();
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool HXExportReadAhead::PartOverLocked() const {
    const bool fetchingOver = m_fetchEnded || m_nextToFetch > m_lastToFetch;
    return m_stopping || m_readingEnded || (fetchingOver && m_fetched.empty());
}

bool HXExportReadAhead::MayFetchLocked(bool fetching, std::size_t finishers) const {
    // The fetching thread keeps a frame waiting for each finishing one, so that they have
    // work while it finishes a frame of its own.
    return fetching && !m_fetchEnded && m_nextToFetch <= m_lastToFetch &&
           m_inFlight < m_limits.batch && HasRoomLocked() &&
           m_fetched.size() < std::max<std::size_t>(finishers, 1);
}

void HXExportReadAhead::ReadPart(bool fetching, std::size_t finishers) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] {
            return PartOverLocked() || !m_fetched.empty() || MayFetchLocked(fetching, finishers);
        });
        if (PartOverLocked()) {
            return;
        }
        if (!MayFetchLocked(fetching, finishers)) {
            FinishOneLocked(lock, fetching);
            continue;
        }
        const int32_t f = m_nextToFetch++;
        ++m_inFlight;
        std::unique_ptr<HXExportFrame> frame = TakeFreeLocked();
        lock.unlock();
        frame->Reset(f);
        m_reader(f, *frame);
        lock.lock();
        // Nothing is fetched past a frame that could not be.
        m_fetchEnded = m_fetchEnded || frame->GetStatus() != HXExportFrame::Status::Read;
        m_fetched.push_back(std::move(frame));
        m_work.notify_all();
    }
}

bool HXExportReadAhead::FinishOneLocked(std::unique_lock<std::mutex>& lock, bool alone) {
    if (m_fetched.empty()) {
        return false;
    }
    std::unique_ptr<HXExportFrame> frame = std::move(m_fetched.front());
    m_fetched.pop_front();
    // A frame fewer is waiting: the fetching thread may go on.
    m_work.notify_all();
    if (!m_readingEnded && frame->GetStatus() == HXExportFrame::Status::Read) {
        lock.unlock();
        if (alone) {
            // As a job's only piece: its kernels stay on this thread, which keeps the threads
            // at work within the pool's count.
            HXThreadPool::Shared().Run(1, [&](std::size_t) { m_finish(frame->Frame(), *frame); });
        } else {
            m_finish(frame->Frame(), *frame);
        }
        lock.lock();
        // Nothing more is fetched once a frame could not be finished.
        if (frame->GetStatus() != HXExportFrame::Status::Read) {
            m_fetchEnded = true;
            m_work.notify_all();
        }
    }
    QueueInOrderLocked(std::move(frame));
    return true;
}

void HXExportReadAhead::QueueInOrderLocked(std::unique_ptr<HXExportFrame> frame) {
    if (m_readingEnded) {
        m_free.push_back(std::move(frame));
        return;
    }
    m_finishedEarly.emplace(frame->Frame(), std::move(frame));
    bool queued = false;
    for (auto next = m_finishedEarly.begin();
         !m_readingEnded && next != m_finishedEarly.end() && next->first == m_nextToQueue;
         next = m_finishedEarly.begin()) {
        std::unique_ptr<HXExportFrame> ready = std::move(next->second);
        m_finishedEarly.erase(next);
        --m_inFlight;
        ++m_nextToQueue;
        m_readingEnded = ready->GetStatus() != HXExportFrame::Status::Read;
        m_queuedBytes += ready->KeptBytes();
        m_queue.push_back(std::move(ready));
        queued = true;
    }
    if (m_readingEnded) {
        // Frames finished past the one that was not read are never handed out.
        for (auto& [number, early] : m_finishedEarly) {
            m_free.push_back(std::move(early));
        }
        m_finishedEarly.clear();
    }
    if (queued) {
        m_work.notify_all();
        m_changed.notify_all();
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
    m_work.notify_all();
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
    m_work.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
    m_fetched.clear();
    m_finishedEarly.clear();
}
