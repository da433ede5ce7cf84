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
    HXThreadPool& pool = HXThreadPool::Shared();
    std::vector<std::unique_ptr<HXExportFrame>> fetched;
    std::vector<std::unique_ptr<HXExportFrame>> finishing;
    int32_t next = first;
    bool fetching = true;
    // Fetches up to a batch of frames in order; stops at the end or at a frame not read.
    const auto fetch = [&] {
        for (std::size_t n = 0; fetching && n < m_limits.batch && next <= last; ++n, ++next) {
            std::unique_ptr<HXExportFrame> frame = TakeFree();
            frame->Reset(next);
            m_reader(next, *frame);
            fetching = frame->GetStatus() == HXExportFrame::Status::Read;
            fetched.push_back(std::move(frame));
        }
    };
    fetch();
    while (!finishing.empty() || !fetched.empty()) {
        finishing.swap(fetched);
        fetched.clear();
        if (!WaitForRoom()) {
            break;
        }
        // Piece 0 fetches the next batch while the others finish this one.
        const bool more = fetching && next <= last;
        const std::size_t offset = more ? 1 : 0;
        pool.Run(finishing.size() + offset, [&](std::size_t piece) {
            if (piece < offset) {
                fetch();
                return;
            }
            HXExportFrame& frame = *finishing[piece - offset];
            if (frame.GetStatus() == HXExportFrame::Status::Read) {
                m_finish(frame.Frame(), frame);
            }
        });
        bool queued = true;
        for (std::unique_ptr<HXExportFrame>& frame : finishing) {
            if (queued) {
                queued = Queue(std::move(frame));
            }
        }
        finishing.clear();
        if (!queued) {
            break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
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
