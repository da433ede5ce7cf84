// Runs the encoders and the muxer on a thread of their own, so that the host reads and
// converts the next frames while the last ones are encoded. Jobs run one at a time in the
// order given; a few may wait, so a slow encoder holds the host back instead of piling up
// frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace hxmovie {

class HXEncodeQueue {
public:
    using Job = std::function<bool()>;

    // At most `depth` jobs wait; 0 runs every job at once on the caller's thread.
    explicit HXEncodeQueue(std::size_t depth);
    ~HXEncodeQueue();
    HXEncodeQueue(const HXEncodeQueue&) = delete;
    HXEncodeQueue& operator=(const HXEncodeQueue&) = delete;

    // False once any job has failed; the jobs after a failure are dropped.
    bool Push(Job job);
    // Waits until every job has run and stops the thread; true when none failed.
    bool Finish();
    bool Failed() const { return m_failed.load(); }

private:
    void Work();

    std::size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread; // last: starts once everything it uses exists
};

} // namespace hxmovie
