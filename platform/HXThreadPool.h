// A small pool of worker threads for per-frame work: a job is a count of independent pieces
// that the pool's threads and the calling thread share out among themselves.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

class HXThreadPool {
public:
    // `threads` counts the caller too: 1 runs everything on the calling thread; 0 means one
    // per core.
    explicit HXThreadPool(unsigned threads = 0);
    ~HXThreadPool();
    HXThreadPool(const HXThreadPool&) = delete;
    HXThreadPool& operator=(const HXThreadPool&) = delete;

    // The number of threads a job may run on, the caller included.
    unsigned Threads() const;
    // Changes the thread count; waits for running jobs first.
    void SetThreads(unsigned threads);

    // Runs piece(0) .. piece(count - 1), each once, and returns when all have finished. Any
    // thread may call it, also from inside a piece (a nested job runs on the calling thread,
    // so pieces never wait for one another). Pieces must not throw.
    void Run(std::size_t count, const std::function<void(std::size_t)>& piece);

    // The pool of the process, bounded by the user's thread setting.
    static HXThreadPool& Shared();

private:
    struct Job;

    void StartWorkers(unsigned threads);
    void StopWorkers();
    void Work();
    static void Share(Job& job);

    mutable std::shared_mutex m_resize; // held shared by every running job
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    std::atomic<unsigned> m_threads{1};
};

// Frame rows cut into bands for the pool: at most one band per thread, none shorter than
// `minRows` (a band's edges cost a kernel extra rows), so small frames stay in one band;
// one band inside a pool job's piece, where a job runs on the calling thread.
struct HXRowBands {
    int rows = 0;
    int count = 1;

    int First(std::size_t band) const {
        return static_cast<int>(static_cast<long long>(rows) * static_cast<long long>(band) /
                                count);
    }
    int Last(std::size_t band) const { return First(band + 1); } // one past
};
HXRowBands HXBandsFor(int rows, int minRows, const HXThreadPool& pool);

// Runs body(first, last) over the bands of `rows` rows on the shared pool.
void HXRunRowBands(int rows, int minRows, const std::function<void(int first, int last)>& body);
