/*
 * Hands jobs from the pushing thread to one worker through a bounded deque. One mutex guards the
 * deque and the stop flag, and one condition variable signals every change in either direction.
 * The first failure sets a flag that refuses later pushes.
 */
#include "encode_queue.h"

namespace hxmovie {

HXEncodeQueue::HXEncodeQueue(std::size_t depth) : m_depth(depth) {
    if (m_depth > 0) {
        m_thread = std::thread([this] { Work(); });
    }
}

HXEncodeQueue::~HXEncodeQueue() {
    Finish();
}

bool HXEncodeQueue::Push(Job job) {
    if (m_failed.load()) {
        return false;
    }
    if (m_depth == 0) {
        if (!job()) {
            m_failed.store(true);
        }
        return !m_failed.load();
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.size() < m_depth || m_failed.load(); });
    if (m_failed.load()) {
        return false;
    }
    m_jobs.push_back(std::move(job));
    m_changed.notify_all();
    return true;
}

void HXEncodeQueue::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            return; // stopping with nothing left
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The place is free once the job is taken, so with a depth of 2 two jobs can wait while a
        // third runs.
        m_changed.notify_all();
        lock.unlock();
        const bool done = !m_failed.load() && job();
        lock.lock();
        if (!done) {
            m_failed.store(true);
            m_jobs.clear();
        }
        m_changed.notify_all();
    }
}

bool HXEncodeQueue::Finish() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex, so the worker cannot miss it between testing its condition and
            // going to sleep.
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    return !m_failed.load();
}

} // namespace hxmovie
