/*
 * Runs a producer thread that fills frames through m_reader and queues them for the writer. The
 * writer calls Start, takes frames with Next and returns them with Recycle, from where ReadAll
 * reuses them. One mutex guards the queue, the free list, the byte count and both flags; m_changed
 * wakes either side.
 */
#include "HXExportReadAhead.h"

#include <algorithm>
#include <system_error>

HXExportReadAhead::HXExportReadAhead(Reader reader, Limits limits)
    : m_reader(std::move(reader)), m_limits(limits) {
    m_limits.frames = std::max<std::size_t>(m_limits.frames, 1);
}

HXExportReadAhead::~HXExportReadAhead() {
    Stop();
}

bool HXExportReadAhead::Start(int32_t first, int32_t last) {
    if (m_thread.joinable()) {
        return false;
    }
    try {
        m_thread = std::thread([this, first, last] { ReadAll(first, last); });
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

void HXExportReadAhead::ReadAll(int32_t first, int32_t last) {
    for (int32_t f = first; f <= last; ++f) {
        std::unique_ptr<HXExportFrame> frame;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || HasRoomLocked(); });
            if (m_stopping) {
                break;
            }
            if (!m_free.empty()) {
                frame = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (!frame) {
            frame = std::make_unique<HXExportFrame>();
        }
        frame->Reset(f);
        // Reading runs without the lock, so the writer can take and recycle frames meanwhile.
        m_reader(f, *frame);
        const bool read = frame->GetStatus() == HXExportFrame::Status::Read;
        {
            std::lock_guard lock(m_mutex);
            m_queuedBytes += frame->KeptBytes();
            // A frame that failed is queued as well, so the writer learns its number and status in
            // order.
            m_queue.push_back(std::move(frame));
        }
        m_changed.notify_all();
        if (!read) {
            break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Every way out of the loop ends here; without the flag Next would wait forever on an
        // empty queue.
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
    // Taking a frame may have made room for the reading thread.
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
        // The queue is cleared only after the join, since the thread may still push the frame it
        // is reading.
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
}
