// A pipe made for a test, and a watch over it: code that should refuse the pipe may not wait
// on it. Should something still be waiting on the pipe a few seconds into the action, the
// watch opens the pipe for writing, which lets that reader go on (to an empty file) instead of
// hanging the test, and the action counts as having waited.
#pragma once

#include <filesystem>
#include <functional>

class FifoWatch {
public:
    // Makes the pipe; Made() says whether that worked.
    explicit FifoWatch(std::filesystem::path path);
    ~FifoWatch();
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return m_made; }
    const std::filesystem::path& Path() const { return m_path; }
    // Runs `action` under the watch; false when something waited on the pipe meanwhile.
    bool RunsWithoutWaiting(const std::function<void()>& action) const;

private:
    std::filesystem::path m_path;
    bool m_made = false;
};
