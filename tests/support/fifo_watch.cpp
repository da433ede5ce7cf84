#include "fifo_watch.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Longer than any refusal takes, even under the sanitizers.
constexpr auto kPatience = std::chrono::seconds(5);

} // namespace

FifoWatch::FifoWatch(std::filesystem::path path) : m_path(std::move(path)) {
    m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
}

FifoWatch::~FifoWatch() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

bool FifoWatch::RunsWithoutWaiting(const std::function<void()>& action) const {
    std::atomic<bool> done{false};
    std::atomic<bool> waited{false};
    std::thread watch([&] {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < deadline) {
                continue;
            }
            // Opening a pipe for writing without waiting works only while a reader has it
            // open; closing it again gives that reader the end of the file.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                waited = true;
                ::close(fd);
            }
        }
    });
    action();
    done = true;
    watch.join();
    return !waited;
}
