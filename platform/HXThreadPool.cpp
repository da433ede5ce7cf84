/*
 * Runs a job's numbered pieces on the calling thread and on workers that wait for a shared queue.
 * Run queues a job and then works on it through Share, as the workers do, each thread claiming the
 * next index from an atomic counter. A thread-local flag makes nested jobs run inline, and
 * m_resize keeps the set of workers fixed while a job runs.
 */
#include "HXThreadPool.h"

#include <algorithm>
#include <atomic>

namespace {

// Set on the pool's workers and inside a job's pieces: a job started there runs inline.
thread_local bool t_insideJob = false;

unsigned Resolve(unsigned threads) {
    if (threads != 0) {
        return threads;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// Held by shared_ptr because a worker may still look at the counters after Run has returned. The
// piece pointer refers to Run's argument and is used only for a claimed index below count.
struct HXThreadPool::Job {
    const std::function<void(std::size_t)>* piece = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
};

HXThreadPool::HXThreadPool(unsigned threads) {
    StartWorkers(Resolve(threads));
}

HXThreadPool::~HXThreadPool() {
    StopWorkers();
}

unsigned HXThreadPool::Threads() const {
    return m_threads.load();
}

void HXThreadPool::SetThreads(unsigned threads) {
    // Waits for every Run to release its shared hold, so this must not be called from inside a
    // piece.
    std::unique_lock lock(m_resize);
    const unsigned wanted = Resolve(threads);
    if (wanted == m_threads) {
        return;
    }
    StopWorkers();
    StartWorkers(wanted);
}

void HXThreadPool::StartWorkers(unsigned threads) {
    m_threads = threads;
    m_stopping = false;
    // Starts at 1 because the caller is a thread of the job too: 4 threads mean 3 workers.
    for (unsigned i = 1; i < threads; ++i) {
        m_workers.emplace_back([this] { Work(); });
    }
}

void HXThreadPool::StopWorkers() {
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between its
        // test and its sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void HXThreadPool::Share(Job& job) {
    const bool outer = !t_insideJob;
    t_insideJob = true;
    for (std::size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
        (*job.piece)(i);
        if (job.done.fetch_add(1) + 1 == job.count) {
            // Run tests done under this mutex, so taking it here prevents a notification lost just
            // before Run sleeps.
            std::lock_guard lock(job.mutex);
            job.finished.notify_all();
        }
    }
    if (outer) {
        t_insideJob = false;
    }
}

void HXThreadPool::Work() {
    t_insideJob = true;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            // The job stays at the front so that other workers can join it; it is popped once its
            // indices are used up.
            job = m_jobs.front();
            // Every piece is claimed once a job's counter passes its end: nothing left here.
            if (job->next.load() >= job->count) {
                m_jobs.pop_front();
                continue;
            }
        }
        Share(*job);
    }
}

void HXThreadPool::Run(std::size_t count, const std::function<void(std::size_t)>& piece) {
    if (count == 0) {
        return;
    }
    std::shared_lock resizing(m_resize, std::defer_lock);
    // A nested call relies on the outer Run's hold; a second lock on the same thread could
    // deadlock with a waiting SetThreads.
    if (!t_insideJob) {
        resizing.lock();
    }
    if (count == 1 || t_insideJob || m_threads <= 1) {
        const bool outer = !t_insideJob;
        t_insideJob = true;
        for (std::size_t i = 0; i < count; ++i) {
            piece(i);
        }
        if (outer) {
            t_insideJob = false;
        }
        return;
    }
    auto job = std::make_shared<Job>();
    job->piece = &piece;
    job->count = count;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
    }
    m_wake.notify_all();
    Share(*job);
    std::unique_lock lock(job->mutex);
    // Workers may still be inside pieces they claimed, and those use the caller's function.
    job->finished.wait(lock, [&] { return job->done.load() == count; });
}

HXThreadPool& HXThreadPool::Shared() {
    static HXThreadPool pool;
    return pool;
}

HXRowBands HXBandsFor(int rows, int minRows, const HXThreadPool& pool) {
    HXRowBands bands;
    bands.rows = std::max(rows, 0);
    const int byRows = bands.rows / std::max(minRows, 1);
    // Inside a piece a job runs on the calling thread alone: one band spares the copies that
    // bands computed side by side need.
    const int threads = t_insideJob ? 1 : static_cast<int>(pool.Threads());
    // 1080 rows with minRows 64 and 8 threads give min(16, 8) = 8 bands; 100 rows give 1. Zero
    // rows still give one empty band.
    bands.count = std::clamp(std::min(byRows, threads), 1, std::max(bands.rows, 1));
    return bands;
}

void HXRunRowBands(int rows, int minRows, const std::function<void(int first, int last)>& body) {
    HXThreadPool& pool = HXThreadPool::Shared();
    const HXRowBands bands = HXBandsFor(rows, minRows, pool);
    if (bands.count == 1) {
        body(0, bands.rows);
        return;
    }
    // Ten rows in 3 bands run as 0-3, 3-6 and 6-10, each end being the next start.
    pool.Run(static_cast<std::size_t>(bands.count),
             [&](std::size_t band) { body(bands.First(band), bands.Last(band)); });
}
