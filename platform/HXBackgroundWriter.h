// Writes whole files on a thread of its own, one write at a time, each through
// HXWriteFileReplacing (beside the target, flushed, renamed over it), so that the thread that
// asks never waits for the disk. A write may be any job that says whether it reached the disk.
#pragma once

#include <functional>
#include <future>
#include <string>

class HXBackgroundWriter {
public:
    HXBackgroundWriter() = default;
    // Waits for the write under way.
    ~HXBackgroundWriter();
    HXBackgroundWriter(const HXBackgroundWriter&) = delete;
    HXBackgroundWriter& operator=(const HXBackgroundWriter&) = delete;
    HXBackgroundWriter(HXBackgroundWriter&&) = default;
    HXBackgroundWriter& operator=(HXBackgroundWriter&&) = default;

    // Starts writing `bytes` as the new content of `path`; false (nothing started) while the
    // previous write is under way. The writer keeps its own copy of both.
    bool Start(std::string path, std::string bytes);
    // The same for a job of the caller's (several files that belong together); it runs on the
    // writer's thread and owns what it captures.
    bool Run(std::function<bool()> job);
    // True while a write runs.
    bool Busy() const;
    // Waits for the write under way; whether the last write reached the disk (true when none
    // was made).
    bool Wait();

private:
    std::future<bool> m_writing;
    bool m_written = true;
};
